#include "tests/support/XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <vector>

extern char** environ;

namespace test {

XvfbDisplay::XvfbDisplay(int width, int height, XFonts fonts, bool bare)
{
    const char* program = "/usr/bin/Xvfb";
    if (access(program, X_OK) != 0) {
        error_ = "Xvfb is not installed";
        return;
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error_ = "cannot make a pipe";
        return;
    }
    // Xvfb picks a free display itself and writes its number to the descriptor.
    std::vector<std::string> args = {program, "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"};
    if (!bare)
        args.push_back("-noreset");
    if (fonts == XFonts::BuiltInOnly)
        args.insert(args.end(), {"-fp", "built-ins"});
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // Not the test's own output: a test that dies would otherwise leave the server
    // holding the runner's pipe, and the runner waiting for its time limit.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        error_ = "cannot start Xvfb";
        return;
    }
    pid_ = pid;
    std::string number;
    pollfd watch{pipeFds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&watch, 1, 10000) > 0) {
        char chunk[16];
        const ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        number.append(chunk, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
        number.pop_back();
    if (number.empty()) {
        error_ = "Xvfb did not come up";
        return;
    }
    name_ = ":" + number;
}

void XvfbDisplay::Kill()
{
    if (pid_ <= 0)
        return;
    const pid_t killed = pid_;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    // A killed server leaves its lock and socket behind. Two servers starting at once can
    // both take a stale lock's number, and the later one's socket then stands in for the
    // earlier's: a test's program would draw on another test's server and lose it when
    // that test ends. So clean up as the server would have, while the lock is still ours.
    if (name_.size() < 2)
        return;
    const std::string number = name_.substr(1);
    const std::string lock = "/tmp/.X" + number + "-lock";
    std::ifstream in(lock);
    long holder = 0;
    if (in >> holder && holder == killed) {
        unlink(("/tmp/.X11-unix/X" + number).c_str());
        unlink(lock.c_str());
    }
}

XvfbDisplay::~XvfbDisplay()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

} // namespace test
