/*
 * Plays the server's end of a TCP connection, and answers discovery queries over UDP, on one
 * background thread that accepts, reads, runs the script's callbacks and replies. The test's own
 * threads come in only through the public calls. Two locks divide the shared state: mutex_ covers
 * the greeting and the messages, while sendMutex_ covers what is written to the client and the
 * lifetime of its descriptor. Everything received passes through one buffer, first searched for
 * the greeting and then cut into frames.
 */
#include "tests/support/ScriptedGameServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace test {

// The length counts its own four bytes: a message of 3 bytes starts with 7, 0, 0, 0, and an empty
// one is just 4, 0, 0, 0.
ByteString Frame(const ByteString& message)
{
    const uint32_t length = static_cast<uint32_t>(message.size() + 4);
    ByteString frame;
    frame.reserve(message.size() + 4);
    for (int shift = 0; shift < 32; shift += 8)
        frame.push_back(uint8_t(length >> shift));
    frame.insert(frame.end(), message.begin(), message.end());
    return frame;
}

ByteString Utf16Bytes(const std::u16string& text)
{
    ByteString bytes;
    for (char16_t c : text) {
        bytes.push_back(uint8_t(c & 0xFF));
        bytes.push_back(uint8_t(c >> 8));
    }
    return bytes;
}

ScriptedGameServer::ScriptedGameServer(Script script) : script_(std::move(script))
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back. If any of these
    // steps fails, no thread starts and Port() stays 0.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    // Discovery is optional: without a bound UDP socket UdpPort() stays 0 and the TCP side still
    // runs.
    udp_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in udpAddress{};
    udpAddress.sin_family = AF_INET;
    udpAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    length = sizeof udpAddress;
    if (udp_ >= 0 && bind(udp_, reinterpret_cast<sockaddr*>(&udpAddress), sizeof udpAddress) == 0 &&
        getsockname(udp_, reinterpret_cast<sockaddr*>(&udpAddress), &length) == 0)
        udpPort_ = ntohs(udpAddress.sin_port);
    // Started last, because the thread reads the sockets and port_ without a lock.
    thread_ = std::thread([this] { Run(); });
}

ScriptedGameServer::~ScriptedGameServer()
{
    // The loops look at the flag after each wait of at most 20 ms. The join comes before the
    // closes, so the thread does not poll a descriptor that is already closed.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        close(listener_);
    if (udp_ >= 0)
        close(udp_);
}

bool ScriptedGameServer::WaitReadable(int socket)
{
    pollfd watch[2] = {{socket, POLLIN, 0}, {udp_, POLLIN, 0}};
    if (poll(watch, udp_ >= 0 ? 2 : 1, 20) <= 0)
        return false;
    // A query is answered even while the TCP socket is quiet, so discovery works both before and
    // during a connection. The result speaks of the TCP socket alone.
    if (udp_ >= 0 && (watch[1].revents & POLLIN))
        AnswerQuery();
    // A hangup or error counts as readable, so that the following recv or accept4 reports it.
    return (watch[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void ScriptedGameServer::AnswerQuery()
{
    uint8_t query[2048];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = recvfrom(udp_, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0)
        return;
    ++queries_;
    // An empty answer from the hook sends nothing, yet the query has been counted.
    ByteString answer;
    if (script_.onQuery) {
        answer = script_.onQuery(ByteString(query, query + n));
    } else {
        answer = Utf16Bytes(u"I'm " + script_.programName + u" server\r\n\r\n" + script_.serverName + u"\r\n\r\n");
        // The port goes out as decimal digits in UTF-16LE, closed by a zero unit: 5000 becomes 35
        // 00 30 00 30 00 30 00, then 00 00.
        for (char c : std::to_string(port_))
            answer.insert(answer.end(), {uint8_t(c), 0});
        answer.insert(answer.end(), {0, 0});
    }
    if (!answer.empty())
        sendto(udp_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
}

void ScriptedGameServer::Run()
{
    while (!stop_) {
        if (!WaitReadable(listener_))
            continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // Answers go out at once, as a game server's would, not after the peer's delayed ack.
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ++connections_;
        // Set before the greeting is read, so Push can already reach a client that has not
        // greeted.
        client_ = client;
        Serve(client);
        {
            // Withdrawing and closing under one lock means Push and CloseClient find either an
            // open descriptor or -1, not a number the system has since given to another socket.
            std::lock_guard lock(sendMutex_);
            client_ = -1;
            close(client);
        }
    }
}

// Callers hold sendMutex_, since one buffer may take several sends and another thread's bytes must
// not fall between them. MSG_NOSIGNAL makes a vanished peer a false result instead of a SIGPIPE
// that ends the test.
bool ScriptedGameServer::SendAll(int client, const ByteString& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Returning ends the connection; the descriptor belongs to Run, which closes it.
void ScriptedGameServer::Serve(int client)
{
    ByteString received;
    bool greeted = false;
    for (;;) {
        const bool ready = WaitReadable(client);
        if (stop_)
            return;
        if (!ready)
            continue;
        uint8_t chunk[65536];
        const ssize_t n = recv(client, chunk, sizeof chunk, 0);
        if (n <= 0)
            return;
        received.insert(received.end(), chunk, chunk + n);
        if (!greeted) {
            size_t end = 0;
            // Steps by whole UTF-16 units, so a 0x23 in a high byte does not match. The search
            // restarts at the front after each read, as the greeting may arrive in pieces.
            for (size_t i = 0; i + 1 < received.size(); i += 2)
                if (received[i] == '#' && received[i + 1] == 0) {
                    end = i + 2;
                    break;
                }
            if (end == 0)
                continue;
            std::u16string text;
            for (size_t i = 0; i < end; i += 2)
                text += char16_t(received[i] | received[i + 1] << 8);
            // The "#" is part of the stored greeting; bytes behind it stay as the start of the
            // first frame.
            received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(end));
            greeted = true;
            {
                // Recorded before the answer is sent, so WaitGreeting may return before the client
                // has it.
                std::lock_guard lock(mutex_);
                greeting_ = text;
                greeted_ = true;
            }
            changed_.notify_all();
            for (const ByteString& piece : script_.answer) {
                std::lock_guard lock(sendMutex_);
                if (!SendAll(client, piece))
                    return;
            }
            if (script_.closeAfterAnswer)
                return;
        }
        // Every complete frame of what arrived; the answers go out together.
        size_t at = 0;
        ByteString replies;
        std::vector<ByteString> done;
        // With 10 bytes here and a first length of 7, one message of 3 bytes comes out and 3 bytes
        // wait for the next read.
        while (received.size() - at >= 4) {
            const uint32_t length = uint32_t(received[at]) | uint32_t(received[at + 1]) << 8 |
                                    uint32_t(received[at + 2]) << 16 | uint32_t(received[at + 3]) << 24;
            if (length < 4 || received.size() - at < length)
                break;
            ByteString message(received.begin() + static_cast<std::ptrdiff_t>(at + 4),
                          received.begin() + static_cast<std::ptrdiff_t>(at + length));
            at += length;
            // Called with no lock held and before the message is recorded: once WaitMessages has
            // seen a message its callback has run, but the reply may still be on its way.
            if (script_.onMessage)
                for (const ByteString& piece : script_.onMessage(message))
                    replies.insert(replies.end(), piece.begin(), piece.end());
            done.push_back(std::move(message));
        }
        received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(at));
        if (!done.empty()) {
            {
                std::lock_guard lock(mutex_);
                for (ByteString& message : done)
                    messages_.push_back(std::move(message));
            }
            changed_.notify_all();
        }
        if (!replies.empty()) {
            std::lock_guard lock(sendMutex_);
            if (!SendAll(client, replies))
                return;
        }
    }
}

bool ScriptedGameServer::Push(const std::vector<ByteString>& chunks)
{
    // Held over all the chunks, so no scripted reply lands between them. After a false some of
    // them may already have gone out.
    std::lock_guard lock(sendMutex_);
    const int client = client_.load();
    if (client < 0)
        return false;
    for (const ByteString& piece : chunks)
        if (!SendAll(client, piece))
            return false;
    return true;
}

void ScriptedGameServer::CloseClient()
{
    std::lock_guard lock(sendMutex_);
    const int client = client_.load();
    // Only shut down, not closed: the server thread wakes, sees the end of the stream and closes
    // the descriptor itself.
    if (client >= 0)
        shutdown(client, SHUT_RDWR);
}

bool ScriptedGameServer::WaitGreeting(int milliseconds)
{
    std::unique_lock lock(mutex_);
    // greeted_ is not reset, so after the first greeting this returns at once for later clients
    // too.
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return greeted_; });
}

bool ScriptedGameServer::WaitMessages(size_t count, int milliseconds)
{
    std::unique_lock lock(mutex_);
    // Messages add up over all connections, so count is a total since the server was made.
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [&] { return messages_.size() >= count; });
}

std::u16string ScriptedGameServer::Greeting()
{
    std::lock_guard lock(mutex_);
    return greeting_;
}

std::vector<ByteString> ScriptedGameServer::Messages()
{
    std::lock_guard lock(mutex_);
    return messages_;
}

size_t ScriptedGameServer::MessageCount()
{
    std::lock_guard lock(mutex_);
    return messages_.size();
}

} // namespace test
