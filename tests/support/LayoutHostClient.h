#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

// The layout host (tests/support/LayoutHost) started as a child with its stdin and
// stdout in our hands: commands go in, its lines come back. Its output is read all the
// time on a thread of its own: a fast host prints a line for every frame, and a full
// pipe would stop it in the middle of what a test does. Ended when this goes.
class LayoutHostClient {
public:
    LayoutHostClient() = default;
    ~LayoutHostClient();
    LayoutHostClient(const LayoutHostClient&) = delete;
    LayoutHostClient& operator=(const LayoutHostClient&) = delete;

    // Starts the host program in the folder (its data root) with the arguments.
    bool Start(const std::string& program, const std::vector<std::string>& args, const std::string& folder);
    void Send(const std::string& line);
    // The next line starting with the prefix, waited for up to the time; earlier lines
    // are kept. Empty when none came.
    std::string WaitFor(const std::string& prefix, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // The "event" lines read so far, taken off.
    std::vector<std::string> TakeEvents();
    // Sends "quit" and waits for the exit code (-1 when it had to be killed).
    int Quit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    void ReadAll();
    void StopReading();

    int pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    bool ended_ = false;   // the host closed its output
    std::vector<std::string> lines_;
    size_t eventsTaken_ = 0;
    size_t searched_ = 0;
};

} // namespace test
