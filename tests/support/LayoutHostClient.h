#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace test {

// The layout host (tests/support/LayoutHost) started as a child with its stdin and
// stdout in our hands: commands go in, its lines come back. Ended when this goes.
class LayoutHostClient {
public:
    LayoutHostClient() = default;
    ~LayoutHostClient();
    LayoutHostClient(const LayoutHostClient&) = delete;
    LayoutHostClient& operator=(const LayoutHostClient&) = delete;

    // Starts the host program in the folder (its data root) with the arguments.
    bool Start(const std::string& program, const std::vector<std::string>& args, const std::string& folder);
    void Send(const std::string& line);
    // The next line starting with the prefix, read up to the time; earlier lines are kept
    // (Lines). Empty when none came.
    std::string WaitFor(const std::string& prefix, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Every line read so far.
    const std::vector<std::string>& Lines() const { return lines_; }
    // The "event" lines read so far, taken off; reads what is there first.
    std::vector<std::string> TakeEvents();
    // Sends "quit" and waits for the exit code (-1 when it had to be killed).
    int Quit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    bool ReadSome(int milliseconds);

    int pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
    size_t eventsTaken_ = 0;
    size_t searched_ = 0;
};

} // namespace test
