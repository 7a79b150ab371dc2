// Random bytes as what the network's peers send. The first byte picks the reader, the
// rest is what the peer says:
//   0  TCP frames of the socket transport, read by its connection (and a payload as the
//      DirectPlay transport decodes it)
//   1  DirectPlay-style wire frames and the fields each kind carries
//   2  a client's frames to a DirectPlay-style host
//   3  a host's answer to a DirectPlay-style client that connects
//   4  a host's answer to the DirectPlay transport's enumeration
//   5  a name or host as the server list carries it, unescaped
//   6  a game server's greeting answer and the frames after it
//   7  a game server's answer to the discovery query
//   8  an HTTP proxy's answer to CONNECT
//   9  the lobby server's HTTP answer with the server list
// The peers are the harness's own, on loopback; the network is the harness's own too
// where the system allows (a name in the server list is then looked up nowhere else).
#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "base/xStr.h"
#include "engine/net/zoCustomDPClient.h"
#include "engine/net/zoNetClient.h"
#include "engine/net/zoNetSettings.h"
#include "engine/net/zoSocketClient.h"
#include "engine/net/zoSocketConnection.h"
#include "engine/net/zoSystemMessages.h"
#include "engine/net/zoUrlEscape.h"
#include "platform/dplay/pfDirectPlay.h"
#include "platform/dplay/pfDirectPlayHost.h"
#include "platform/dplay/pfDirectPlayWire.h"
#include "platform/net/pfSocket.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/net/FuzzPeers.h"
#include "tests/support/ConsoleValuesTable.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace dp = pf::dplay;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

struct World {
    test::ConsoleValuesTable console;
    fuzz::UdpPeer udp;
    fuzz::TcpPeer tcp;
    bool ownNetwork = false;

    World()
    {
        ownNetwork = fuzz::UseOwnNetwork();
        udp.Start();
        tcp.Start();
        zo::RegisterEngineMessages();
        zo::NetSettings& settings = zo::GetNetSettings();
        settings.broadcastAddress = "127.0.0.1";
        settings.discoveryPort = udp.Port();
        settings.discoveryBindPort = 0;
        settings.discoveryIntervalMs = 5;
        settings.discoveryReceiveTimeoutMs = 50;
        settings.proxyAnswerTimeoutMs = 200;
        settings.httpPort = tcp.Port();
        dp::GetTcpSettings().enumRetryIntervalMs = 10;
        dp::GetTcpSettings().responseTimeoutMs = 200;
        console.SetChoice(u"net:provider", 0, u"TCPIP");
        console.SetText(u"net:ipAddress", u"127.0.0.1");
        console.SetText(u"net:port", x::IntToStr(tcp.Port()));
        console.SetText(u"net:serverName", u"noname");
        console.SetText(u"net:lobbyServerAddress", u"127.0.0.1");
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

bool SocketPair(int sockets[2])
{
    return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) == 0;
}

// Writes the bytes into one end of a fresh pair and closes it; answers the other end.
int Feed(const Bytes& bytes)
{
    int sockets[2];
    if (!SocketPair(sockets))
        std::abort();
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(sockets[0], bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    ::close(sockets[0]);
    return sockets[1];
}

void SocketFrames(const Bytes& payload)
{
    const int end = Feed(payload);
    x::H<zo::SocketConnection> connection(new zo::SocketConnection(end));
    zo::MessageList queue;
    for (int i = 0; i < 64 && connection->Poll(queue); ++i) {
    }
    for (const x::H<zo::NetMsg::Message>& message : queue) {
        x::mStream out;
        message->Write(out);
    }
    connection = nullptr;   // closes its socket

    x::H<zo::CustomDPClient> client(new zo::CustomDPClient);
    x::mStream stream(payload.data(), static_cast<uint32_t>(payload.size()), false);
    client->DecodeAndPost(stream);
}

void WireFrames(const Bytes& payload)
{
    const int end = Feed(payload);
    dp::wire::Kind kind{};
    dp::wire::Bytes fields;
    for (int i = 0; i < 64 && dp::wire::ReceiveFrame(end, 100, kind, fields); ++i) {
        size_t at = 0;
        dp::Guid guid;
        dp::HRESULT result = 0;
        dp::ApplicationDesc desc;
        switch (kind) {
        case dp::wire::kEnumQuery:
        case dp::wire::kConnectRequest: (void)dp::wire::DecodeGuid(fields, at, guid); break;
        case dp::wire::kConnectReply: (void)dp::wire::DecodeResult(fields, at, result); break;
        case dp::wire::kEnumResponse:
        case dp::wire::kDescription:
            if (dp::wire::DecodeDescription(fields, at, desc))
                (void)dp::wire::EncodeDescription(desc);
            break;
        default: break;
        }
    }
    ::close(end);
}

// A host of its own for each input: its end joins the threads that served the input, so
// that nothing it does outlives the input.
void HostSide(const Bytes& payload)
{
    dp::ApplicationDesc desc;
    desc.application = ne::kGameApplication;
    desc.sessionName = u"Fuzz table";
    desc.maxPlayers = 4;
    dp::Host host(desc);
    host.onReceive = [](uint32_t, const std::vector<uint8_t>&) {};
    if (!host.Start(0))
        std::abort();   // a harness without its host tests nothing
    const pf::net::Socket socket = pf::net::OpenTcp();
    if (!pf::net::Connect(socket, pf::net::SocketAddress::Make({127, 0, 0, 1}, host.Port())))
        std::abort();
    (void)pf::net::Send(socket, payload.data(), payload.size());
    ::shutdown(socket, SHUT_WR);
    // The host closes when it is done with what it read.
    const auto end = Clock::now() + std::chrono::seconds(3);
    char buffer[4096];
    while (Clock::now() < end && pf::net::WaitReadable(socket, 50)) {
        if (pf::net::Receive(socket, buffer, sizeof buffer) <= 0)
            break;
    }
    pf::net::Close(socket);
}

std::atomic<bool> gEnded{false};

dp::HRESULT Events(void*, uint32_t id, void* message)
{
    if (id == dp::kMsgTerminateSession)
        gEnded = true;
    if (id == dp::kMsgConnectComplete && static_cast<dp::ConnectCompleteMessage*>(message)->result != dp::kOk)
        gEnded = true;
    return dp::kOk;
}

void ClientConnects(const Bytes& payload)
{
    World& world = TheWorld();
    world.tcp.SetAnswer(payload);
    const int served = world.tcp.Served();
    gEnded = false;
    dp::Client client;
    if (client.Initialize(nullptr, &Events, 0) != dp::kOk)
        std::abort();
    dp::Address host;
    host.SetSP(dp::kProviderTcpIp);
    host.AddComponent(u"hostname", std::u16string(u"127.0.0.1"));
    host.AddComponent(u"port", static_cast<uint32_t>(world.tcp.Port()));
    dp::Address device;
    device.SetSP(dp::kProviderTcpIp);
    dp::ApplicationDesc desc;
    desc.application = ne::kGameApplication;
    dp::Handle handle = 0;
    client.Connect(desc, &host, &device, &handle, 0);
    const auto end = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < end && !(gEnded && world.tcp.Served() > served))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    dp::ApplicationDesc current;
    uint32_t size = sizeof current;
    (void)client.GetApplicationDesc(&current, &size, 0);
    client.Close(0);
}

void ClientEnumerates(const Bytes& payload)
{
    World& world = TheWorld();
    world.tcp.SetAnswer(payload);
    const int served = world.tcp.Served();
    x::H<zo::CustomDPClient> client(new zo::CustomDPClient);
    if (!client->Init(ne::kGameApplication, zo::GetNetSettings().nameText, false))
        return;
    const auto end = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < end && world.tcp.Served() < served + 2) {
        client->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    client->Update();
    (void)client->GetServerList().Count();
    client->Close();
}

void Unescape(const Bytes& payload)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < payload.size(); i += 2)
        text += static_cast<char16_t>(payload[i] | payload[i + 1] << 8);
    (void)zo::UrlUnescape(x::ToWide(std::string(payload.begin(), payload.end()).c_str()));
    // Units above 0xFF escape to more than two digits, which nothing unescapes.
    std::u16string unescaped = zo::UrlUnescape(text);
    std::erase_if(unescaped, [](char16_t c) { return c > 0xFF; });
    if (zo::UrlUnescape(zo::UrlEscape(unescaped)) != unescaped) {
        std::fprintf(stderr, "an escaped text does not unescape to itself\n");
        std::abort();
    }
}

bool WaitForServer(zo::SocketClient& client)
{
    const auto end = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < end) {
        std::vector<zo::SocketClient::ServerEntry> servers;
        client.GetServers(servers);
        if (!servers.empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Connects to the server the discovery found and runs the transport until it has
// nothing more to say: the peer closes after its answer.
void Greet(bool proxy, const Bytes& payload)
{
    World& world = TheWorld();
    world.udp.SetAnswer(fuzz::StandardDiscoveryAnswer(world.tcp.Port()));
    world.tcp.SetAnswer(payload);
    world.console.SetText(u"net:proxyAddress", proxy ? u"127.0.0.1" : u"");
    world.console.SetInt(u"net:proxyPort", world.tcp.Port());
    const int served = world.tcp.Served();
    x::H<zo::SocketClient> client(new zo::SocketClient);
    if (!client->Init(zo::GetNetSettings().nameText, !proxy) || !WaitForServer(*client))
        std::abort();   // the harness's own server must be found
    if (client->Connect(0)) {
        // The peer closes after its answer; a few more updates read what it left.
        const auto end = Clock::now() + std::chrono::seconds(2);
        int after = 0;
        while (Clock::now() < end && after < 8) {
            client->Update();
            if (world.tcp.Served() > served)
                ++after;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    world.console.SetText(u"net:proxyAddress", u"");
}

void Discover(const Bytes& payload)
{
    World& world = TheWorld();
    world.udp.SetAnswer(payload);
    x::H<zo::SocketClient> client(new zo::SocketClient);
    if (!client->Init(zo::GetNetSettings().nameText, true))
        std::abort();
    client->QueryLocalNetwork();
    std::vector<zo::SocketClient::ServerEntry> servers;
    client->GetServers(servers);
}

void ServerList(const Bytes& payload)
{
    World& world = TheWorld();
    if (!world.ownNetwork)
        return;   // names in the list would be looked up outside
    world.tcp.SetAnswer(payload);
    x::H<zo::SocketClient> client(new zo::SocketClient);
    client->FetchServerList();
    std::vector<zo::SocketClient::ServerEntry> servers;
    client->GetServers(servers);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TheWorld();
    if (size < 1 || size > 1 << 16)
        return 0;
    const Bytes payload(data + 1, data + size);
    switch (data[0] % 10) {
    case 0: SocketFrames(payload); break;
    case 1: WireFrames(payload); break;
    case 2: HostSide(payload); break;
    case 3: ClientConnects(payload); break;
    case 4: ClientEnumerates(payload); break;
    case 5: Unescape(payload); break;
    case 6: Greet(false, payload); break;
    case 7: Discover(payload); break;
    case 8: Greet(true, payload); break;
    default: ServerList(payload); break;
    }
    return 0;
}
