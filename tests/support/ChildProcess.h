#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace test {

// A peer program started by a test, ended (SIGTERM, then waited for) when this goes.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program (a full path) with its output thrown away.
    bool Start(const std::vector<std::string>& args);
    void Stop();
    bool Running() const { return pid_ > 0; }

    // Waits, up to the time, until something accepts TCP connections on the loopback port.
    static bool WaitAccepting(uint16_t port, int milliseconds);

private:
    int pid_ = -1;
};

// A scratch folder under the system's temporary folder; removed with its content.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace test
