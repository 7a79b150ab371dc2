/*
 * Takes a client from finding a server to exchanging messages over TCP. Init opens the UDP socket
 * and starts the worker, which fills servers_; Connect takes an index into that list, dials, sends
 * the greeting and suspends the worker. Update then reads the server's answer and, after
 * acceptance, posts what the connection decodes. A set connection_ while IsConnected() is still
 * false means that the answer is pending. A lost or refused connection goes through Reset, which
 * drops it and restarts discovery with an empty list. socketLock_ guards what the worker shares,
 * such as servers_, udp_ and nameText_.
 */
#include "engine/net/zoSocketClient.h"

#include "base/xClock.h"
#include "base/xCommandLine.h"
#include "base/xFormat.h"
#include "base/xStr.h"
#include "engine/frame/zoCheckDirectX.h"
#include "engine/net/zoNetLock.h"
#include "engine/net/zoNetLog.h"
#include "engine/net/zoNetSettings.h"
#include "engine/net/zoSystemMessages.h"
#include "platform/os/pfLittleEndian.h"
#include "script/console/zoConsoleValues.h"

#include <algorithm>

namespace zo {

namespace {

// The handle holds a reference across Post, so a message that Post does not keep is freed on
// return.
void PostNew(Client& client, NetMsg::Message* message)
{
    x::H<NetMsg::Message> keep(message);
    client.Post(message);
}

// Puts the low byte first whatever the machine's own byte order: 'A' becomes 41 00.
std::vector<uint8_t> Utf16Bytes(const std::u16string& text, bool terminator)
{
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    if (terminator) {
        bytes.push_back(0);
        bytes.push_back(0);
    }
    return bytes;
}

} // namespace

SocketClient::SocketClient() = default;

SocketClient::~SocketClient() { Shutdown(); }

std::u16string SocketClient::GreetingText(const std::u16string& nameText)
{
    return u"Client Game : " + GetProgramName() + u", pass=" + nameText + u"#";
}

// ReceiveGreetingAnswer compares the whole text, so both sides must agree on engine brand and
// program name to the letter. The closing # is the mark it reads up to.
std::u16string SocketClient::AcceptanceText()
{
    return GetEngineBrand() + u" Server : Game - " + GetProgramName() + u"#";
}

std::u16string SocketClient::RefusalText() { return GetEngineBrand() + u" Server : Server Is Full#"; }

bool SocketClient::Init(const std::u16string& nameText, bool localNetworkDiscovery)
{
    const NetSettings& settings = GetNetSettings();
    {
        // Set before the worker starts, because DiscoveryThread reads localDiscovery_ once at its
        // beginning and each query carries nameText_.
        x::CriticalSectionLock lock(socketLock_);
        nameText_ = nameText;
        localDiscovery_ = localNetworkDiscovery;
    }
    const pf::net::Socket udp = pf::net::OpenUdp();
    if (udp == pf::net::kInvalidSocket)
        return false;
    if (!pf::net::BindAny(udp, settings.discoveryBindPort) || !pf::net::SetBroadcast(udp, true)) {
        pf::net::Close(udp);
        return false;
    }
    pf::net::SetReceiveTimeout(udp, settings.discoveryReceiveTimeoutMs);
    {
        x::CriticalSectionLock lock(socketLock_);
        // From here udp_ owns the socket; if the worker fails to start, Shutdown closes it.
        udp_ = udp;
    }
    if (!worker_.Start(x::Thread::Normal, &SocketClient::DiscoveryThread, this, true))
        return false;
    x::CriticalSectionLock lock(socketLock_);
    servers_.clear();
    worker_.Resume();
    return true;
}

void SocketClient::GetServers(std::vector<ServerEntry>& out)
{
    x::CriticalSectionLock lock(socketLock_);
    out = servers_;
}

void SocketClient::SuspendWorker()
{
    x::CriticalSectionLock lock(socketLock_);
    // The flag pairs each suspend with one resume, so a repeated call changes nothing. Holding
    // socketLock_ here also means the worker is not inside that lock when it is suspended.
    if (!workerSuspended_ && worker_.IsStarted()) {
        worker_.Suspend();
        workerSuspended_ = true;
    }
}

void SocketClient::ResumeWorker()
{
    x::CriticalSectionLock lock(socketLock_);
    // What was found before the pause may be gone by now, so the list starts over and the worker
    // fills it again.
    servers_.clear();
    if (workerSuspended_) {
        worker_.Resume();
        workerSuspended_ = false;
    }
}

bool SocketClient::ProxyConnect(pf::net::Socket socket, const ServerEntry& entry)
{
    const int port = ConsoleInt(u"net:proxyPort").value_or(0);
    if (port <= 0 || port > 0xFFFF)
        return false;
    std::array<uint8_t, 4> proxy{};
    if (!pf::net::LookupHost(x::ToNarrow(ConsoleText(u"net:proxyAddress").value_or(u"")), proxy))
        return false;
    if (!pf::net::Connect(socket, pf::net::SocketAddress::Make(proxy, static_cast<uint16_t>(port))))
        return false;
    // The request names the server by its four address bytes and entry.port, the TCP port; the
    // port inside entry.address plays no part.
    const std::array<uint8_t, 4> target = entry.address.Address();
    const std::u16string request =
        x::FormatString(u"CONNECT %u.%u.%u.%u:%u HTTP/1.1\r\n\r\n", uint32_t(target[0]), uint32_t(target[1]),
                        uint32_t(target[2]), uint32_t(target[3]), static_cast<uint32_t>(entry.port));
    const std::string narrow = x::ToNarrow(request);
    if (pf::net::Send(socket, narrow.data(), narrow.size()) != static_cast<int64_t>(narrow.size()))
        return false;
    // A proxy that never answers must not hold the program for good.
    pf::net::SetReceiveTimeout(socket, GetNetSettings().proxyAnswerTimeoutMs);
    // The proxy's answer ends with an empty line; nothing of the game's data follows
    // before our greeting, so reading up to it takes nothing that belongs to the server.
    std::string answer;
    while (answer.find("\r\n\r\n") == std::string::npos) {
        char piece[255];
        const int64_t n = pf::net::Receive(socket, piece, sizeof piece);
        // The size is tested before the append, so an answer without an empty line can grow to at
        // most 16384 + 255 bytes before it is given up.
        if (n <= 0 || answer.size() > 16384)
            return false;
        answer.append(piece, static_cast<size_t>(n));
    }
    std::vector<std::u16string> words;
    const std::u16string wide = x::ToWide(answer.c_str());
    x::SplitCommandLine(words, wide.c_str());
    // A status line such as "HTTP/1.1 200 OK" splits at its blanks, which makes words[1] the
    // status code.
    return words.size() >= 2 && x::ToInt(words[1]) == 200;
}

bool SocketClient::Connect(int32_t index)
{
    ServerEntry entry;
    bool local = true;
    {
        // A bad index returns false without a message; failures after this check go through fail,
        // which also posts ClientConnectError.
        x::CriticalSectionLock lock(socketLock_);
        if (index < 0 || static_cast<size_t>(index) >= servers_.size())
            return false;
    }
    pf::net::Socket socket = pf::net::OpenTcp();
    auto fail = [&] {
        pf::net::Close(socket);
        PostNew(*this, new NetMsg::ClientConnectError);
        return false;
    };
    if (socket == pf::net::kInvalidSocket || !pf::net::BindAny(socket, 0))
        return fail();
    {
        x::CriticalSectionLock lock(socketLock_);
        if (static_cast<size_t>(index) >= servers_.size())   // the worker may have changed it
            return fail();
        // Copied out, so that dialling, which can take long, runs without the lock and the worker
        // may change the list meanwhile.
        entry = servers_[static_cast<size_t>(index)];
        local = localDiscovery_;
    }
    const bool proxy = !local && !ConsoleText(u"net:proxyAddress").value_or(u"").empty();
    if (proxy) {
        if (!ProxyConnect(socket, entry))
            return fail();
    } else {
        // Listed and announced ports are only known to be non-zero. Without this check the cast
        // would wrap, and 65616 would dial port 80.
        if (entry.port <= 0 || entry.port > 0xFFFF)
            return fail();
        const pf::net::SocketAddress target =
            pf::net::SocketAddress::Make(entry.address.Address(), static_cast<uint16_t>(entry.port));
        if (!pf::net::Connect(socket, target))
            return fail();
    }
    // Only now, because the connect and the proxy exchange wait for their results. From here on
    // Update polls the socket and must not stall when nothing has arrived.
    pf::net::SetNonBlocking(socket, true);
    pf::net::SetNoDelay(socket, true);
    std::u16string name;
    {
        x::CriticalSectionLock lock(socketLock_);
        name = nameText_;
    }
    const std::vector<uint8_t> greeting = Utf16Bytes(GreetingText(name), false);
    const int64_t sent = pf::net::Send(socket, greeting.data(), greeting.size());
    if (sent == 0 || (sent < 0 && pf::net::LastSocketError() == pf::net::SocketError::ConnectionReset))
        return fail();
    replySize_ = 0;
    // The connection owns the socket from here and closes it when released, so fail must not be
    // used after this point.
    connection_ = new SocketConnection(socket);
    SuspendWorker();
    return true;
}

void SocketClient::Update()
{
    const int64_t now = x::GetTicks();
    // The first call has no earlier time to measure from and ages nothing.
    const float elapsed =
        lastUpdateTicks_ < 0 ? 0.0f : static_cast<float>(x::GetSeconds(lastUpdateTicks_, now));
    lastUpdateTicks_ = now;
    {
        x::CriticalSectionLock lock(socketLock_);
        for (ServerEntry& entry : servers_)
            entry.age += elapsed;
        std::erase_if(servers_, [](const ServerEntry& entry) { return entry.age > kServerLifetime; });
    }
    if (!connection_)
        return;
    if (IsConnected()) {
        MessageList queue;
        const bool alive = connection_->Poll(queue);
        // Messages decoded before a break are posted first, so ConnectionLost comes after
        // everything the server still got through.
        for (const x::H<NetMsg::Message>& message : queue)
            Post(message.GetPtr());
        if (!alive) {
            Reset();
            PostNew(*this, new NetMsg::ConnectionLost);
        }
        return;
    }
    ReceiveGreetingAnswer();
}

void SocketClient::ReceiveGreetingAnswer()
{
    // Looks at whole 16-bit units only. The bytes 00 23 00 01 are two other characters, yet a
    // search at odd offsets would find a # in their middle.
    auto hasHash = [this] {
        for (uint32_t i = 0; i + 1 < replySize_; i += 2)
            if (reply_[i] == '#' && reply_[i + 1] == 0)
                return true;
        return false;
    };
    while (!hasHash()) {
        // Reads stop at 1022 bytes, and since each asks for two at most, none can run past the
        // 1024-byte buffer.
        if (replySize_ >= kReplyBytes - 2) {
            // A full buffer without the end mark can never become an answer.
            NetLog(u"^1SocketClient: the server's greeting answer is too long, connection dropped\n");
            replySize_ = 0;
            Reset();
            PostNew(*this, new NetMsg::ClientConnectError);
            return;
        }
        // Reads one unit at a time, or its missing half: with 5 bytes held it asks for 1, with 6
        // for 2. Nothing behind the # is taken, so frames that follow the acceptance at once stay
        // in the socket for the connection to read.
        const size_t want = (replySize_ % 2 == 1) ? 1 : 2;
        const int64_t n = pf::net::Receive(connection_->GetSocket(), reply_ + replySize_, want);
        if (n == 0 || (n < 0 && pf::net::LastSocketError() == pf::net::SocketError::ConnectionReset)) {
            replySize_ = 0;
            Reset();
            PostNew(*this, new NetMsg::ClientConnectError);
            return;
        }
        if (n < 0)
            return;   // the rest comes in a later frame
        replySize_ += static_cast<uint32_t>(n);
    }
    std::u16string text;
    for (uint32_t i = 0; i + 1 < replySize_; i += 2) {
        const char16_t unit = static_cast<char16_t>(pf::ReadLe16(reply_ + i));
        if (unit == 0)
            break;
        text += unit;
    }
    // Cleared before the comparison, so a text that is neither acceptance nor refusal is forgotten
    // and the next Update collects a new one.
    replySize_ = 0;
    if (text == AcceptanceText()) {
        PostNew(*this, new NetMsg::ClientConnectComplete);
        SetConnected(true);
    } else if (text == RefusalText()) {
        Reset();
        PostNew(*this, new NetMsg::ServerIsFull);
    }
}

void SocketClient::Send(NetMsg::Message* message, uint32_t)
{
    // Until the server has accepted, messages are dropped without notice; the stream carries only
    // the greeting up to then.
    if (!IsConnected() || !connection_ || !message)
        return;
    if (!connection_->SendMessage(*message)) {
        Reset();
        PostNew(*this, new NetMsg::ConnectionLost);
    }
}

void SocketClient::Reset()
{
    Client::Reset();
    // Releasing the last handle closes the socket; after that the worker may look for servers
    // again.
    connection_ = nullptr;
    ResumeWorker();
}

void SocketClient::Shutdown()
{
    // The worker ends at its next wait; every wait it makes is bounded by the receive
    // time-out, so this never hangs on a silent peer.
    worker_.Stop();
    // Taken only after Stop, because the worker needs this lock to finish a sweep.
    x::CriticalSectionLock lock(socketLock_);
    pf::net::Close(udp_);
    udp_ = pf::net::kInvalidSocket;
    SetConnected(false);
    connection_ = nullptr;
}

} // namespace zo
