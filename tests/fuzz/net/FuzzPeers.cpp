/*
 * Runs small UDP and TCP servers on loopback that reply with a settable run of bytes, whatever the
 * client sent. Start binds port 0 so that the system picks a free one, and Run notes that port
 * before the loop's thread begins. Each loop copies the answer under the mutex for every reply, so
 * a new answer counts from the next copy on. The destructor sets the stop flag, which the loops
 * check between bounded waits, and joins the thread before closing its socket.
 */
#include "tests/fuzz/net/FuzzPeers.h"

#include "engine/net/zoNetSettings.h"
#include "platform/net/pfSocket.h"

#include <cstdlib>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fuzz {

bool UseOwnNetwork()
{
    // Moves only the calling thread; threads it starts later inherit the new network, so this must
    // come before the peers start. On failure the old network stays in use.
    if (::unshare(CLONE_NEWNET) != 0)
        return false;
    // A new network has its loopback down.
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        std::abort();
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The flags are read first so that setting the two bits keeps the others.
    const bool up = ::ioctl(s, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP | IFF_RUNNING, ::ioctl(s, SIOCSIFFLAGS, &request) == 0);
    ::close(s);
    if (!up)
        std::abort();   // without loopback the peers cannot be reached
    return true;
}

Peer::~Peer()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    pf::net::Close(socket_);
}

void Peer::SetAnswer(const std::vector<uint8_t>& answer)
{
    std::lock_guard lock(mutex_);
    answer_ = answer;
}

std::vector<uint8_t> Peer::Answer()
{
    std::lock_guard lock(mutex_);
    return answer_;
}

void Peer::Run(void (Peer::*loop)())
{
    port_ = pf::net::LocalPort(socket_);
    if (port_ == 0)
        std::abort();
    thread_ = std::thread(loop, this);
}

void UdpPeer::Start()
{
    socket_ = pf::net::OpenUdp();
    if (socket_ == pf::net::kInvalidSocket || !pf::net::BindLoopback(socket_, 0))
        std::abort();
    Run(static_cast<void (Peer::*)()>(&UdpPeer::Loop));
}

void UdpPeer::Loop()
{
    uint8_t query[2048];
    while (!stop_) {
        if (!pf::net::WaitReadable(socket_, 20))
            continue;
        pf::net::SocketAddress from;
        if (pf::net::ReceiveFrom(socket_, query, sizeof query, from) < 0)
            continue;
        const std::vector<uint8_t> answer = Answer();
        (void)pf::net::SendTo(socket_, answer.data(), answer.size(), from);
        ++served_;
    }
}

void TcpPeer::Start()
{
    socket_ = pf::net::OpenTcp();
    if (socket_ == pf::net::kInvalidSocket || !pf::net::BindLoopback(socket_, 0) || !pf::net::Listen(socket_, 16))
        std::abort();
    Run(static_cast<void (Peer::*)()>(&TcpPeer::Loop));
}

void TcpPeer::Loop()
{
    char buffer[4096];
    while (!stop_) {
        if (!pf::net::WaitReadable(socket_, 20))
            continue;
        const pf::net::Socket peer = pf::net::Accept(socket_);
        if (peer == pf::net::kInvalidSocket)
            continue;
        // A client that stays silent for 500 ms is answered all the same.
        if (pf::net::WaitReadable(peer, 500))
            (void)pf::net::Receive(peer, buffer, sizeof buffer);
        const std::vector<uint8_t> answer = Answer();
        size_t sent = 0;
        while (sent < answer.size()) {
            // Send may take only part of the bytes, so the rest is offered again.
            const int64_t n = pf::net::Send(peer, answer.data() + sent, answer.size() - sent);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        ::shutdown(peer, SHUT_WR);
        // Reads what the client still sends, since closing with unread data can reset the
        // connection and lose the answer.
        for (int i = 0; i < 100 && pf::net::WaitReadable(peer, 10); ++i)
            if (pf::net::Receive(peer, buffer, sizeof buffer) <= 0)
                break;
        pf::net::Close(peer);
        ++served_;
    }
}

std::vector<uint8_t> StandardDiscoveryAnswer(uint16_t port)
{
    const std::string number = std::to_string(port);
    const std::u16string text = u"I'm " + zo::GetProgramName() + u" server\r\n\r\nFuzz table\r\n\r\n" +
                                std::u16string(number.begin(), number.end());
    std::vector<uint8_t> bytes;
    // Low byte first: 'I' (0x0049) becomes 49 00, and two zero bytes end the text.
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

} // namespace fuzz
