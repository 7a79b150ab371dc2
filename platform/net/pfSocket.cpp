/*
 * Wraps the POSIX socket calls for IPv4 and translates their errors into a few portable kinds.
 * Most calls pass a failure through Fail, which stores the kind for the calling thread and yields
 * the -1 or false that the caller sees. Addresses travel as SocketAddress and are converted to
 * sockaddr_in and back at each system call.
 */
#include "platform/net/pfSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pf::net {

namespace {

// Success does not reset this, so it means something only straight after a failed call. LocalPort,
// WaitReadable and LookupHost do not set it.
thread_local SocketError lastError = SocketError::None;

// Returns -1 always, so "|| Fail() == 0" in the callers records the error and makes the whole
// expression false. EINPROGRESS counts as WouldBlock: a non-blocking Connect that has only begun
// returns false with that kind.
int64_t Fail()
{
    const int code = errno;
    if (code == EAGAIN || code == EWOULDBLOCK || code == EINPROGRESS)
        lastError = SocketError::WouldBlock;
    else if (code == ECONNRESET || code == EPIPE || code == ECONNABORTED)
        lastError = SocketError::ConnectionReset;
    else if (code == ETIMEDOUT)
        lastError = SocketError::TimedOut;
    else
        lastError = SocketError::Other;
    return -1;
}

sockaddr_in ToNative(const SocketAddress& address)
{
    sockaddr_in native{};
    native.sin_family = AF_INET;
    // Both sides hold port and address in network order, so the bytes are copied without swapping.
    // The family bytes of the input are not looked at.
    std::memcpy(&native.sin_port, &address.bytes[2], 2);
    std::memcpy(&native.sin_addr, &address.bytes[4], 4);
    return native;
}

// The last eight bytes stay zero, as in Make, so an address received from the system compares
// equal to one built by hand.
SocketAddress FromNative(const sockaddr_in& native)
{
    SocketAddress address;
    address.bytes[0] = AF_INET & 0xFF;
    address.bytes[1] = (AF_INET >> 8) & 0xFF;
    std::memcpy(&address.bytes[2], &native.sin_port, 2);
    std::memcpy(&address.bytes[4], &native.sin_addr, 4);
    return address;
}

bool SetInt(Socket socket, int level, int option, int value)
{
    return setsockopt(socket, level, option, &value, sizeof value) == 0 || Fail() == 0;
}

// Takes host order because INADDR_ANY and INADDR_LOOPBACK are defined that way; htonl and htons do
// the swap.
bool Bind(Socket socket, uint32_t hostOrderAddress, uint16_t port)
{
    sockaddr_in native{};
    native.sin_family = AF_INET;
    native.sin_addr.s_addr = htonl(hostOrderAddress);
    native.sin_port = htons(port);
    return bind(socket, reinterpret_cast<sockaddr*>(&native), sizeof native) == 0 || Fail() == 0;
}

} // namespace

SocketError LastSocketError() { return lastError; }

SocketAddress SocketAddress::Make(const std::array<uint8_t, 4>& address, uint16_t port)
{
    SocketAddress result;
    result.bytes[0] = AF_INET & 0xFF;
    result.bytes[1] = (AF_INET >> 8) & 0xFF;
    // High byte first: port 8080 is 0x1F90 and is stored as 0x1F, 0x90, which Port() joins again.
    result.bytes[2] = static_cast<uint8_t>(port >> 8);
    result.bytes[3] = static_cast<uint8_t>(port & 0xFF);
    for (size_t i = 0; i < 4; ++i)
        result.bytes[4 + i] = address[i];
    return result;
}

Socket OpenTcp()
{
    const Socket s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return s >= 0 ? s : static_cast<Socket>(Fail());
}

Socket OpenUdp()
{
    const Socket s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    return s >= 0 ? s : static_cast<Socket>(Fail());
}

void Close(Socket socket)
{
    if (socket >= 0)
        close(socket);
}

bool BindAny(Socket socket, uint16_t port) { return Bind(socket, INADDR_ANY, port); }
bool BindLoopback(Socket socket, uint16_t port) { return Bind(socket, INADDR_LOOPBACK, port); }

bool Listen(Socket socket, int backlog) { return listen(socket, backlog) == 0 || Fail() == 0; }

Socket Accept(Socket socket, SocketAddress* peer)
{
    sockaddr_in native{};
    socklen_t length = sizeof native;
    // On Linux the accepted socket does not inherit the listener's non-blocking mode.
    // Close-on-exec is set in the same call, leaving no gap in which a child process could inherit
    // the descriptor.
    const Socket s = accept4(socket, reinterpret_cast<sockaddr*>(&native), &length, SOCK_CLOEXEC);
    if (s < 0)
        return static_cast<Socket>(Fail());
    if (peer)
        *peer = FromNative(native);
    return s;
}

uint16_t LocalPort(Socket socket)
{
    sockaddr_in native{};
    socklen_t length = sizeof native;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&native), &length) != 0)
        return 0;
    return ntohs(native.sin_port);
}

bool Connect(Socket socket, const SocketAddress& address)
{
    const sockaddr_in native = ToNative(address);
    for (;;) {
        if (connect(socket, reinterpret_cast<const sockaddr*>(&native), sizeof native) == 0)
            return true;
        if (errno != EINTR)
            return Fail() == 0;
    }
}

bool SetNonBlocking(Socket socket, bool on)
{
    // The present flags are read first so that only O_NONBLOCK changes.
    const int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return Fail() == 0;
    return fcntl(socket, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0 || Fail() == 0;
}

bool SetNoDelay(Socket socket, bool on) { return SetInt(socket, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0); }
bool SetBroadcast(Socket socket, bool on) { return SetInt(socket, SOL_SOCKET, SO_BROADCAST, on ? 1 : 0); }
bool SetSendBuffer(Socket socket, int bytes) { return SetInt(socket, SOL_SOCKET, SO_SNDBUF, bytes); }
bool SetReuseAddress(Socket socket, bool on) { return SetInt(socket, SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0); }

bool SetReceiveTimeout(Socket socket, int32_t milliseconds)
{
    timeval value{};
    // Split because tv_usec must stay below a million: 1500 ms becomes 1 s and 500,000 us. Zero
    // turns the time-out off. A receive that runs out of time fails with EAGAIN, so it is reported
    // as WouldBlock, not TimedOut.
    value.tv_sec = milliseconds / 1000;
    value.tv_usec = (milliseconds % 1000) * 1000;
    return setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) == 0 || Fail() == 0;
}

int64_t Send(Socket socket, const void* data, size_t size)
{
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE, reported as
        // ConnectionReset, where SIGPIPE would end the process by default. The count returned can
        // be less than size.
        const ssize_t n = send(socket, data, size, MSG_NOSIGNAL);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return Fail();
    }
}

int64_t Receive(Socket socket, void* data, size_t size)
{
    for (;;) {
        const ssize_t n = recv(socket, data, size, 0);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return Fail();
    }
}

int64_t SendTo(Socket socket, const void* data, size_t size, const SocketAddress& to)
{
    const sockaddr_in native = ToNative(to);
    const ssize_t n = sendto(socket, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&native), sizeof native);
    return n >= 0 ? n : Fail();
}

int64_t ReceiveFrom(Socket socket, void* data, size_t size, SocketAddress& from)
{
    for (;;) {
        // Set up afresh for each try, since recvfrom overwrites the length. The caller's address
        // is written only on success.
        sockaddr_in native{};
        socklen_t length = sizeof native;
        const ssize_t n = recvfrom(socket, data, size, 0, reinterpret_cast<sockaddr*>(&native), &length);
        if (n >= 0) {
            from = FromNative(native);
            return n;
        }
        if (errno != EINTR)
            return Fail();
    }
}

bool WaitReadable(Socket socket, int32_t milliseconds)
{
    pollfd watch{socket, POLLIN, 0};
    for (;;) {
        const int n = poll(&watch, 1, milliseconds);
        // Also true when poll reports an error or hang-up on the socket; the read that follows
        // then tells which. A negative time waits without limit.
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

bool LookupHost(const std::string& host, std::array<uint8_t, 4>& address)
{
    if (host.empty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    bool ok = false;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            const auto* native = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
            std::memcpy(address.data(), &native->sin_addr, 4);
            ok = true;
            break;
        }
    }
    freeaddrinfo(found);
    return ok;
}

} // namespace pf::net
