#pragma once
// A client in a process of its own, to be frozen with SIGSTOP as a stopped game is. It is
// forked while the test still runs on one thread (a fork beside running threads may copy
// a held lock), waits on a pipe for the host's port, sets itself up (connects, logs in),
// says whether that worked, and then lives on as a client does until it is killed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>

namespace dptest {

inline size_t ThreadsOfThisProcess()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

class ForkedPeer {
public:
    // Forks at once unless the process runs more than one thread. In the child, `setUp`
    // runs with the port, then `live` again and again until the child is killed.
    ForkedPeer(std::function<bool(uint16_t port)> setUp, std::function<void()> live)
    {
        if (ThreadsOfThisProcess() != 1 || pipe2(toChild_, O_CLOEXEC) != 0)
            return;
        if (pipe2(fromChild_, O_CLOEXEC) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0)
            RunChild(setUp, live);
        Close(toChild_[0]);
        Close(fromChild_[1]);
    }
    ~ForkedPeer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int* end : {&toChild_[0], &toChild_[1], &fromChild_[0], &fromChild_[1]})
            Close(*end);
    }
    ForkedPeer(const ForkedPeer&) = delete;
    ForkedPeer& operator=(const ForkedPeer&) = delete;

    bool Forked() const { return pid_ > 0; }
    // Sends the port, then waits up to the time for the child's word; whether it is set up.
    bool Ready(uint16_t port, std::chrono::milliseconds within = std::chrono::seconds(60))
    {
        const uint8_t bytes[2] = {static_cast<uint8_t>(port), static_cast<uint8_t>(port >> 8)};
        if (pid_ <= 0 || write(toChild_[1], bytes, 2) != 2)
            return false;
        pollfd ready{fromChild_[0], POLLIN, 0};
        uint8_t word = 0;
        return poll(&ready, 1, static_cast<int>(within.count())) == 1 && read(fromChild_[0], &word, 1) == 1 &&
               word == 'R';
    }
    void Stop() { kill(pid_, SIGSTOP); }
    void Continue() { kill(pid_, SIGCONT); }

private:
    [[noreturn]] void RunChild(const std::function<bool(uint16_t)>& setUp, const std::function<void()>& live)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        Close(toChild_[1]);
        Close(fromChild_[0]);
        uint8_t bytes[2] = {};
        if (read(toChild_[0], bytes, 2) != 2)
            _exit(1);
        const uint8_t word = setUp(static_cast<uint16_t>(bytes[0] | bytes[1] << 8)) ? 'R' : 'F';
        if (write(fromChild_[1], &word, 1) != 1)
            _exit(1);
        for (;;) {
            live();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    static void Close(int& end)
    {
        if (end >= 0)
            close(end);
        end = -1;
    }

    pid_t pid_ = -1;
    int toChild_[2] = {-1, -1};
    int fromChild_[2] = {-1, -1};
};

} // namespace dptest
