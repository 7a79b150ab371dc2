#include "tests/support/LayoutHostClient.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace test {

LayoutHostClient::~LayoutHostClient()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (in_ >= 0)
        close(in_);
    if (out_ >= 0)
        close(out_);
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
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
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
    signal(SIGPIPE, SIG_IGN);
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

bool LayoutHostClient::ReadSome(int milliseconds)
{
    if (out_ < 0)
        return false;
    pollfd fd{out_, POLLIN, 0};
    if (poll(&fd, 1, milliseconds) <= 0)
        return false;
    char buffer[4096];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) {
        close(out_);
        out_ = -1;
        return false;
    }
    pending_.append(buffer, size_t(n));
    for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        lines_.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 1);
    }
    return true;
}

std::string LayoutHostClient::WaitFor(const std::string& prefix, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (; searched_ < lines_.size(); ++searched_)
            if (lines_[searched_].rfind(prefix, 0) == 0)
                return lines_[searched_++];
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || out_ < 0)
            return {};
        ReadSome(int(std::min<long long>(left.count(), 100)));
    }
}

std::vector<std::string> LayoutHostClient::TakeEvents()
{
    while (ReadSome(0)) {
    }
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
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        ReadSome(50);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return -1;
}

} // namespace test
