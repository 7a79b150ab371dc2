/*
 * Lets one process per user claim a name and lets later ones ask it to come forward. The claim is
 * a flock on a file in a private folder, and the request travels over a Unix socket beside it.
 * InstanceLock::Acquire has to succeed before RaiseListener::Start is called with the same name,
 * because Start deletes whatever socket file it finds. A process told HeldByOther can call
 * AskInstanceToRaise, which sends the request that the listener's thread answers after running its
 * callback.
 */
#include "platform/os/pfSingleInstance.h"

#include "platform/os/pfUtf8.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace pf {

namespace {

constexpr char kRequest[] = "raise\n";
constexpr char kAnswer[] = "ok\n";

// A folder of the user's alone: owned by the user and closed to everybody else.
bool IsPrivateFolder(const std::string& path)
{
    // lstat does not follow links, so a symbolic link at this path fails the directory test even
    // when its target would pass.
    struct stat info{};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

// Names from the program stay one plain component.
std::string SafeName(std::u16string_view name)
{
    std::string out;
    // The replaced characters are the two that would split or cut the path: "a/b" becomes "a_b",
    // and so shares its files with a program really named "a_b".
    for (char c : Utf16ToUtf8(name))
        out += (c == '/' || c == '\0') ? '_' : c;
    return out.empty() ? std::string("program") : out;
}

// Listener and asker both derive the path here, so they meet only when given the same name. An
// empty result means no private folder, and FillAddress turns it into a failure.
std::string SocketPath(std::u16string_view name)
{
    const std::string folder = InstanceFolder();
    return folder.empty() ? std::string() : folder + SafeName(name) + ".socket";
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must fit with its closing zero, so the longest accepted one is a byte shorter than
    // sun_path; a longer one is refused, since cutting it would name another socket.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

std::string InstanceFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime))
        return std::string(runtime) + "/";
    // Without a runtime folder: one of our own under /tmp, which nobody else may enter.
    const std::string own = "/tmp/velkin-" + std::to_string(getuid());
    // An existing folder is accepted here because an earlier run may have made it; IsPrivateFolder
    // then decides whether it belongs to this user and is closed to others.
    if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(own) ? own + "/" : std::string();
}

std::unique_ptr<InstanceLock> InstanceLock::Acquire(std::u16string_view name, State& state)
{
    // Set first, so that each early return below already reports the right state.
    state = State::Failed;
    const std::string folder = InstanceFolder();
    if (folder.empty())
        return nullptr;
    const std::string path = folder + SafeName(name) + ".lock";
    // The lock belongs to the open file, so a child program inheriting the descriptor would keep
    // it held after this process ends; O_CLOEXEC prevents that.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before close, which may overwrite it. EWOULDBLOCK is flock's answer when
        // another open file holds the lock.
        state = errno == EWOULDBLOCK ? State::HeldByOther : State::Failed;
        close(fd);
        return nullptr;
    }
    state = State::Acquired;
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

// Closing the descriptor releases the lock. The file stays, since after an unlink a newcomer could
// lock a fresh file while another process still holds the old one.
InstanceLock::~InstanceLock() { close(fd_); }

// Shared by the owner and the listening thread. The thread uses a raw pointer to it, so it must
// outlive the thread, which the destructor's join ensures.
struct RaiseListener::State {
    int socket = -1;
    int wake[2] = {-1, -1};
    std::string path;
    std::function<void()> onRaise;
    std::thread thread;

    void Serve()
    {
        for (;;) {
            pollfd fds[2] = {{socket, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // The wake pipe is looked at before the socket, so a stop wins over a waiting
            // connection.
            if (fds[1].revents)
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            const int peer = accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            // A peer that says nothing within a second is dropped, so none can stall us.
            pollfd in{peer, POLLIN, 0};
            // At most 15 bytes are read into 16 zeroed ones, which leaves a closing zero for
            // strncmp.
            char buffer[16] = {};
            ssize_t got = 0;
            if (poll(&in, 1, 1000) > 0)
                got = recv(peer, buffer, sizeof buffer - 1, 0);
            if (got > 0 && std::strncmp(buffer, kRequest, sizeof kRequest - 1) == 0) {
                onRaise();
                // MSG_NOSIGNAL makes a peer that has already hung up an ordinary send error, where
                // SIGPIPE would by default end the process.
                send(peer, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
            }
            close(peer);
        }
    }
};

RaiseListener::RaiseListener(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<RaiseListener> RaiseListener::Start(std::u16string_view name, std::function<void()> onRaise,
                                                    std::string& error)
{
    auto state = std::make_unique<State>();
    state->path = SocketPath(name);
    sockaddr_un address{};
    if (!FillAddress(state->path, address)) {
        error = "no private runtime folder for the socket";
        return nullptr;
    }
    state->socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (state->socket < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    // The lock is ours, so a socket file left there belongs to a run that ended.
    unlink(state->path.c_str());
    // bind fails when the file already exists, hence the unlink before it. The pipe comes last, so
    // a failure in this chain leaves only the socket to close.
    if (bind(state->socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(state->socket, 4) != 0 || pipe2(state->wake, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        close(state->socket);
        return nullptr;
    }
    chmod(state->path.c_str(), 0600);
    // The callback must be in place before the thread starts, as Serve reads it without a lock.
    state->onRaise = std::move(onRaise);
    State* raw = state.get();
    state->thread = std::thread([raw] { raw->Serve(); });
    return std::unique_ptr<RaiseListener>(new RaiseListener(std::move(state)));
}

// The join waits for a callback still running, so this must not be called from onRaise itself: a
// thread cannot join itself.
RaiseListener::~RaiseListener()
{
    const char stop = 1;
    (void)!write(state_->wake[1], &stop, 1);
    state_->thread.join();
    // Only after the join, so Serve never polls a closed or reused descriptor.
    close(state_->socket);
    close(state_->wake[0]);
    close(state_->wake[1]);
    unlink(state_->path.c_str());
}

bool AskInstanceToRaise(std::u16string_view name, int timeoutMilliseconds)
{
    sockaddr_un address{};
    if (!FillAddress(SocketPath(name), address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool answered = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kRequest - 1)) {
        pollfd in{fd, POLLIN, 0};
        char buffer[8] = {};
        // The timeout covers only the wait for the answer, which comes after onRaise has returned.
        // A false result therefore does not prove that the request went unserved.
        if (poll(&in, 1, timeoutMilliseconds) > 0 && recv(fd, buffer, sizeof buffer - 1, 0) > 0)
            answered = std::strncmp(buffer, kAnswer, sizeof kAnswer - 1) == 0;
    }
    close(fd);
    return answered;
}

} // namespace pf
