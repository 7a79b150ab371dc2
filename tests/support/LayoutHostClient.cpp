/*
 * Runs the layout host as a child process over two pipes and turns its output into a list of
 * lines. Start forks and launches a reader thread; the reader appends whole lines under the mutex
 * and signals, while WaitFor and TakeEvents walk the same list, each with its own cursor. Lines
 * are not erased, so an event line can be seen by both.
 */
#include "tests/support/LayoutHostClient.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <thread>

namespace test {

LayoutHostClient::~LayoutHostClient()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Reaped before the reader is joined, so the host's own end of the output pipe is closed
        // by then.
        waitpid(pid_, nullptr, 0);
    }
    if (in_ >= 0)
        close(in_);
    StopReading();
}

void LayoutHostClient::StopReading()
{
    // The host is gone; the reader ends at the pipe's end, or at once should something
    // the host started still hold it open.
    stop_ = true;
    // Joined before the descriptor is closed, since the reader polls out_ until it ends. It sees
    // stop_ within one 100 ms poll.
    if (reader_.joinable())
        reader_.join();
    if (out_ >= 0)
        close(out_);
    out_ = -1;
}

bool LayoutHostClient::Start(const std::string& program, const std::vector<std::string>& args,
                             const std::string& folder)
{
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0)
        return false;
    if (pipe(fromChild) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return false;
    }
    // Built before the fork, so the child need not allocate. The pointers borrow from program and
    // args, and execv needs the closing null.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        // The child must not keep the write end of its own stdin, or it would never see that pipe
        // end.
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        // Runs after chdir, so a relative program path is resolved from the folder. Start still
        // returns true if this fails; Quit then reports 127.
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // With the parent's copy of the write end left open, the reader would never get the end of the
    // output.
    close(toChild[0]);
    close(fromChild[1]);
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return false;
    }
    pid_ = pid;
    in_ = toChild[1];
    out_ = fromChild[0];
    // Holds for the whole process: writing to a host that has gone then fails in Send instead of
    // ending the test.
    signal(SIGPIPE, SIG_IGN);
    reader_ = std::thread([this] { ReadAll(); });
    return true;
}

void LayoutHostClient::Send(const std::string& line)
{
    const std::string text = line + "\n";
    if (in_ >= 0 && write(in_, text.data(), text.size()) < 0) {
        close(in_);
        in_ = -1;
    }
}

void LayoutHostClient::ReadAll()
{
    std::string pending;
    char buffer[4096];
    while (!stop_) {
        pollfd fd{out_, POLLIN, 0};
        const int ready = poll(&fd, 1, 100);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        if (ready < 0)
            break;
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // A read can stop inside a line: "fra" and then "me 1\nev" yields "frame 1" and leaves
        // "ev" pending.
        pending.append(buffer, size_t(n));
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            lines_.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        arrived_.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    arrived_.notify_all();
}

std::string LayoutHostClient::WaitFor(const std::string& prefix, std::chrono::milliseconds timeout)
{
    // One deadline for the whole call, so other lines arriving do not extend it.
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        for (; searched_ < lines_.size(); ++searched_)
            if (lines_[searched_].rfind(prefix, 0) == 0)
                return lines_[searched_++];
        if (ended_ || arrived_.wait_until(lock, end) == std::cv_status::timeout) {
            // What came with the last wake-up is still looked at once.
            for (; searched_ < lines_.size(); ++searched_)
                if (lines_[searched_].rfind(prefix, 0) == 0)
                    return lines_[searched_++];
            return {};
        }
    }
}

std::vector<std::string> LayoutHostClient::TakeEvents()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> events;
    for (; eventsTaken_ < lines_.size(); ++eventsTaken_)
        if (lines_[eventsTaken_].rfind("event ", 0) == 0)
            events.push_back(lines_[eventsTaken_]);
    return events;
}

int LayoutHostClient::Quit(std::chrono::milliseconds timeout)
{
    if (pid_ <= 0)
        return -1;
    Send("quit");
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // Forgotten once reaped, so the destructor does not signal a process id that may
            // belong to another process by now.
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return -1;
}

} // namespace test
