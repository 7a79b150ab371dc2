/*
 * Starts child processes with posix_spawn, collects their exit codes and finds the running
 * executable. WaitForProcess needs the id that StartProcess stores through its pid argument.
 */
#include "platform/os/pfProcess.h"

#include "platform/os/pfUtf8.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace pf {

bool StartProcess(const std::u16string& path, const std::vector<std::u16string>& arguments, std::string& error,
                  int* pid)
{
    const std::string file = Utf16ToUtf8(path);
    if (file.empty() || file[0] != '/') {
        error = "not an absolute path: '" + file + "'";
        return false;
    }
    std::vector<std::string> texts;
    texts.push_back(file);
    for (const std::u16string& argument : arguments)
        texts.push_back(Utf16ToUtf8(argument));
    // Filled only once texts is complete, since a growing vector may move its strings and leave
    // these pointers dangling.
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t child = -1;
    const int rc = posix_spawn(&child, file.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        error = "cannot start '" + file + "': " + std::strerror(rc);
        return false;
    }
    if (pid)
        *pid = child;
    return true;
}

int WaitForProcess(int pid)
{
    int status = 0;
    // A signal handler can interrupt the wait; only then is it repeated.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::u16string GetExecutablePath()
{
    std::string buffer(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts silently, so a completely filled buffer counts as too short.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return {};
    buffer.resize(static_cast<size_t>(length));
    return Utf8ToUtf16(buffer);
}

} // namespace pf
