/*
 * Turns SIGTERM and SIGINT into an orderly end through a pipe: the handler only writes the
 * signal's number, since few calls are allowed inside one, and a detached thread does the asking,
 * waiting and forced exit.
 */
#include "game/main/end_on_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace vk {

namespace {

int wakeFds[2] = {-1, -1};

void OnSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = write(wakeFds[1], &byte, 1);
}

} // namespace

void EndOnSignal(std::chrono::milliseconds grace, std::function<bool()> askToEnd)
{
    if (pipe2(wakeFds, O_CLOEXEC) != 0)
        return;
    std::thread([grace, askToEnd = std::move(askToEnd)] {
        unsigned char number = 0;
        while (read(wakeFds[0], &number, 1) != 1) {
        }
        if (!askToEnd || !askToEnd())
            _exit(128 + number);
        pollfd second{wakeFds[0], POLLIN, 0};
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(grace).count();
        // A second signal makes the pipe readable and ends the wait early; the exit code for
        // SIGTERM is 128 + 15 = 143.
        poll(&second, 1, static_cast<int>(ms));
        _exit(128 + number);
    }).detach();
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace vk
