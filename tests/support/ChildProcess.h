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

// The exit code of a process the test started once it ended (128 + the signal after a
// signal), or -1 when it did not end within the time; then it is killed when killAfter.
int ExitCodeWithin(int pid, int milliseconds, bool killAfter = true);

// Whether something accepts TCP connections on the loopback port right now.
bool AcceptsOnLoopback(uint16_t port);

// What a shell command printed on its standard output, without the trailing blanks and
// line ends; empty when it could not be started.
std::string CommandOutput(const std::string& command);

// A loopback port on which nothing listens (bound, read and closed again).
uint16_t UnusedLoopbackPort();

} // namespace test
