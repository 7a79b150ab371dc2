/*
 * Accepts one client at a time on a background thread, opens a connection to the server for it and
 * copies bytes between the two until an end closes or the test calls Stall. From then on the same
 * loop only writes the flood to the client and counts what it took. The test's thread steers and
 * watches this through atomics alone; there is no lock.
 */
#include "tests/support/StallingRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace test {

namespace {

constexpr int kSmallBuffer = 4096;
// Stall builds the batch with this count and Relay divides by it to get back the size of one
// frame.
constexpr size_t kFloodBatch = 256;   // frames a turn of the loop offers

int Listen(uint16_t& port)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    // Taken over by the accepted socket.
    const int small = kSmallBuffer;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // On failure the port is left as it was and the caller gets -1, so the relay starts no thread.
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 2) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(s);
        return -1;
    }
    port = ntohs(address.sin_port);
    return s;
}

int ConnectTo(uint16_t port)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return s;
    if (s >= 0)
        close(s);
    return -1;
}

bool SendAll(int s, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = send(s, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The whole frames at the front of the bytes: their length, the rest stays for later.
size_t WholeFrames(const std::vector<uint8_t>& bytes)
{
    size_t at = 0;
    while (bytes.size() - at >= 4) {
        const uint8_t* b = bytes.data() + at;
        const uint32_t length = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        // Of 12 bytes holding a frame of 8 and the start of one of 6, the result is 8. A length
        // below 4 also ends the count, as it would not cover its own field.
        if (length < 4 || bytes.size() - at < length)
            break;
        at += length;
    }
    return at;
}

} // namespace

StallingRelay::StallingRelay(uint16_t serverPort) : serverPort_(serverPort)
{
    listener_ = Listen(port_);
    if (listener_ >= 0)
        thread_ = std::thread([this] { Run(); });
}

StallingRelay::~StallingRelay()
{
    // Both loops test the flag between short waits, so the join ends soon, and the listener is
    // closed only when nothing polls it.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        close(listener_);
}

void StallingRelay::Stall(std::vector<uint8_t> flood)
{
    // Only the first call counts, as the relay's thread may be reading flood_ from then on.
    if (stall_.load())
        return;
    flood_.clear();
    for (size_t i = 0; i < kFloodBatch; ++i)
        flood_.insert(flood_.end(), flood.begin(), flood.end());
    // Set after flood_ is filled: a thread that sees the flag also sees the whole batch.
    stall_ = true;
}

void StallingRelay::Run()
{
    while (!stop_) {
        pollfd wait{listener_, POLLIN, 0};
        if (poll(&wait, 1, 20) <= 0)
            continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const int server = ConnectTo(serverPort_);
        // When the server cannot be reached, the client is simply closed again.
        if (server >= 0)
            Relay(client, server);
        close(client);
        if (server >= 0)
            close(server);
    }
}

void StallingRelay::Relay(int client, int server)
{
    std::vector<uint8_t> fromServer;
    uint8_t buffer[16384];
    size_t flooded = 0;   // bytes of the current batch already out
    while (!stop_) {
        if (stall_.load()) {
            // The client's end alone counts now; the server may drop us as it likes.
            stalled_ = true;
            pollfd w{client, POLLOUT, 0};
            // The short wait keeps stop_ in view while a client that has stopped reading leaves no
            // room to write.
            if (poll(&w, 1, 5) <= 0)
                continue;
            if (w.revents & (POLLERR | POLLHUP)) {
                clientGone_ = true;
                return;
            }
            // Must not block: the rest of the batch may be far more than the connection has room
            // for, and a blocked send would hold up the destructor's join.
            const ssize_t n = send(client, flood_.data() + flooded, flood_.size() - flooded, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0) {
                clientGone_ = true;
                return;
            }
            const size_t frame = flood_.size() / kFloodBatch;
            // Counts frame ends passed, since a send may stop inside a frame. With frames of 10
            // bytes, 25 already out and 18 more taken, it adds 43 / 10 - 25 / 10 = 2. These are
            // frames the socket accepted, not frames the client has read.
            taken_ += (flooded + size_t(n)) / frame - flooded / frame;
            // Wraps to 0 at the end of the batch, so the next send starts on a fresh frame.
            flooded = (flooded + size_t(n)) % flood_.size();
            continue;
        }
        pollfd waits[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (poll(waits, 2, 20) <= 0)
            continue;
        if (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            // The client's bytes go on as they come, without regard to frames.
            if (n <= 0 || !SendAll(server, buffer, size_t(n)))
                return;
        }
        if (waits[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = recv(server, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            fromServer.insert(fromServer.end(), buffer, buffer + n);
            // Whole frames only: a stall then leaves the client at a frame's end.
            const size_t whole = WholeFrames(fromServer);
            if (whole > 0 && !SendAll(client, fromServer.data(), whole))
                return;
            // An unfinished frame stays here until its remaining bytes arrive.
            fromServer.erase(fromServer.begin(), fromServer.begin() + std::ptrdiff_t(whole));
        }
    }
}

} // namespace test
