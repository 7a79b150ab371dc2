// The socket transport's discovery worker and its three sweeps.
#include "base/xScopeExit.h"
#include "base/xStr.h"
#include "engine/net/zoNetLog.h"
#include "engine/net/zoNetSettings.h"
#include "engine/net/zoSocketClient.h"
#include "engine/net/zoUrlEscape.h"
#include "platform/os/pfLittleEndian.h"
#include "script/console/zoConsoleValues.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zo {

namespace {

// The first part of a discovery answer. It contains the program's name, so Query passes over
// servers of another program.
std::u16string HeaderText() { return u"I'm " + GetProgramName() + u" server"; }

constexpr std::u16string_view kSeparator = u"\r\n\r\n";

// Through the proxy when one is set ("net:proxyAddress" and "net:proxyPort"), else
// straight to the lobby server's HTTP port.
bool ConnectToLobbyOrProxy(pf::net::Socket socket, const std::u16string& lobby)
{
    const std::optional<std::u16string> proxy = ConsoleText(u"net:proxyAddress");
    std::array<uint8_t, 4> address{};
    uint16_t port = GetNetSettings().httpPort;
    // A proxy that is set but has no usable port, or does not resolve, fails the attempt; there is
    // no falling back to the direct way.
    if (proxy && !proxy->empty()) {
        const ConsoleValues* values = GetConsoleValues();
        const int proxyPort = values ? values->Int(u"net:proxyPort").value_or(0) : 0;
        if (proxyPort <= 0 || proxyPort > 0xFFFF)
            return false;
        port = static_cast<uint16_t>(proxyPort);
        if (!pf::net::LookupHost(x::ToNarrow(*proxy), address))
            return false;
    } else if (!pf::net::LookupHost(x::ToNarrow(lobby), address)) {
        return false;
    }
    return pf::net::Connect(socket, pf::net::SocketAddress::Make(address, port));
}

void LogListTooLarge() { NetLog(u"^1SocketClient: the server list is larger than 1 MiB and was refused\n"); }

// Sends the request for the list and reads the whole answer, each piece up to its first
// zero byte.
bool RequestServerList(pf::net::Socket socket, const std::u16string& lobby, std::string& answer)
{
    // The request line carries the full URL, because a proxy learns the target from it. HTTP/1.0
    // without keep-alive lets the server close the connection after the answer, which is how the
    // loop below finds the end.
    const std::u16string request = u"GET http://" + lobby + u"/serverslist.php HTTP/1.0\r\nHost: " + lobby +
                                   u"\r\nPragma: no-cache\r\nCache-Control: max-age=0\r\n\r\n";
    std::string narrow = x::ToNarrow(request);
    narrow.push_back('\0');
    if (pf::net::Send(socket, narrow.data(), narrow.size()) < 0)
        return false;
    for (;;) {
        char piece[1024];
        const int64_t n = pf::net::Receive(socket, piece, sizeof piece);
        // A close, an error and a time-out all end the reading, and what has arrived counts as the
        // answer; HttpBody turns it down if the headers are incomplete.
        if (n <= 0)
            return true;
        const size_t used = std::string_view(piece, static_cast<size_t>(n)).find('\0');
        answer.append(piece, used == std::string_view::npos ? static_cast<size_t>(n) : used);
        // Leaves 64 KiB for headers on top of the largest body, which bounds the memory a server
        // can make the client use. HttpBody checks the body's exact size.
        if (answer.size() > SocketClient::kMaxHttpBody + 65536) {
            LogListTooLarge();
            return false;
        }
    }
}

// The body of a successful answer; nothing for a failed, cut or too large one.
std::optional<std::string_view> HttpBody(std::string_view answer)
{
    if (answer.find("200 OK\r\n") == std::string_view::npos)
        return std::nullopt;
    const size_t headerEnd = answer.find("\r\n\r\n");
    if (headerEnd == std::string_view::npos)
        return std::nullopt;
    // A view into the caller's answer, which must outlive it.
    const std::string_view body = answer.substr(headerEnd + 4);
    if (body.size() > SocketClient::kMaxHttpBody) {
        LogListTooLarge();
        return std::nullopt;
    }
    return body;
}

// Each line "name:host:port" of the list whose host resolves and whose port is not 0;
// lines without two colons are skipped.
template <class Announce>
void AnnounceListedServers(std::string_view body, Announce announce)
{
    size_t start = 0;
    // A line counts only with its "\r\n", so a last line that was cut off is ignored instead of
    // being read with half a port.
    for (size_t end = body.find("\r\n"); end != std::string_view::npos; start = end + 2, end = body.find("\r\n", start)) {
        const std::string_view line = body.substr(start, end - start);
        // The first and the last colon split the line. In "Room%201:alpha:5000" they stand at 8
        // and 14, so the name is the first 8 characters, the host the 5 from position 9, and the
        // port starts at 15.
        const size_t firstColon = line.find(':');
        const size_t lastColon = line.rfind(':');
        if (firstColon == std::string_view::npos || firstColon == lastColon)
            continue;
        const int32_t serverPort = x::ToInt(x::ToWide(std::string(line.substr(lastColon + 1)).c_str()));
        // Only 0 is refused here; Connect checks the full range before it dials a server directly.
        if (serverPort == 0)
            continue;
        const std::string host(line.substr(firstColon + 1, lastColon - firstColon - 1));
        std::array<uint8_t, 4> hostAddress{};
        if (!pf::net::LookupHost(host, hostAddress)) {
            NetLog(u"^3SocketClient: the listed host " + x::ToWide(host.c_str()) + u" does not resolve and was skipped\n");
            continue;
        }
        // Unescaped after the split, so a colon that this brings back into the name cannot move
        // the fields.
        const std::u16string name = UrlUnescape(x::ToWide(std::string(line.substr(0, firstColon)).c_str()));
        // The game port travels as its own argument and the address keeps port 0. A host listed
        // twice therefore has one entry, with the name and port of its later line.
        announce(name, pf::net::SocketAddress::Make(hostAddress, 0), serverPort);
    }
}

} // namespace

// Runs one sweep per round until Checkpoint or SleepFor reports the end. With the default times an
// unanswered query round takes about 2 seconds, 1 waiting and 1 sleeping, so a server can miss
// several rounds before its 10-second lifetime is over.
void SocketClient::DiscoveryThread(x::Thread& thread, void* self)
{
    auto* client = static_cast<SocketClient*>(self);
    bool local = true;
    {
        x::CriticalSectionLock lock(client->socketLock_);
        // Read once for the thread's whole life; the console value below is read again each round,
        // so a changed server address takes effect at the next sweep.
        local = client->localDiscovery_;
    }
    while (thread.Checkpoint()) {
        if (local) {
            client->QueryLocalNetwork();
        } else {
            const std::optional<std::u16string> configured = ConsoleText(u"net:ipAddress");
            if (configured && !configured->empty())
                client->QueryServer();
            else
                client->FetchServerList();
        }
        if (!thread.SleepFor(GetNetSettings().discoveryIntervalMs))
            break;
    }
}

void SocketClient::QueryLocalNetwork()
{
    const NetSettings& settings = GetNetSettings();
    std::array<uint8_t, 4> address{};
    if (!pf::net::LookupHost(settings.broadcastAddress, address))
        return;
    Query(pf::net::SocketAddress::Make(address, settings.discoveryPort));
}

void SocketClient::QueryServer()
{
    const std::optional<std::u16string> host = ConsoleText(u"net:ipAddress");
    std::array<uint8_t, 4> address{};
    if (!host || !pf::net::LookupHost(x::ToNarrow(*host), address))
        return;
    Query(pf::net::SocketAddress::Make(address, GetNetSettings().discoveryPort));
}

// Sends one query and waits for at most one answer, both for the broadcast and for a configured
// server. Further answers stay in the socket for later calls, so several servers on a network are
// picked up over several rounds.
void SocketClient::Query(const pf::net::SocketAddress& destination)
{
    std::u16string query;
    pf::net::Socket udp = pf::net::kInvalidSocket;
    {
        // Only the copies are made under the lock. Holding it through the wait for an answer would
        // block Update and GetServers for up to the receive time-out.
        x::CriticalSectionLock lock(socketLock_);
        query = u"Broadcast msg from " + GetProgramName() + u" client, pass=" + nameText_;
        udp = udp_;
    }
    if (udp == pf::net::kInvalidSocket)
        return;
    std::vector<uint8_t> bytes;
    for (char16_t c : query) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    if (pf::net::SendTo(udp, bytes.data(), bytes.size(), destination) < 0)
        return;
    uint8_t answer[1024];
    pf::net::SocketAddress from;
    // Takes a datagram from whoever sent one, so the checks that follow decide whether it is an
    // answer at all.
    const int64_t n = pf::net::ReceiveFrom(udp, answer, sizeof answer, from);
    if (n <= 0)
        return;
    std::u16string text;
    bool terminated = false;
    // Reads whole 16-bit units; an odd last byte is left out, and the units behind the first zero
    // are ignored.
    for (int64_t i = 0; i + 1 < n; i += 2) {
        const char16_t unit = static_cast<char16_t>(pf::ReadLe16(answer + i));
        if (unit == 0) {
            terminated = true;
            break;
        }
        text += unit;
    }
    if (!terminated) {
        NetLog(u"^1SocketClient: a discovery answer without its terminator was refused\n");
        return;
    }
    // The text is header, separator, name, separator, port. With a 20-character header and the
    // name "Arena", first is 20, the name starts at 24, second is 29 and the port text starts at
    // 33.
    const size_t first = text.find(kSeparator);
    if (first == std::u16string::npos || text.substr(0, first) != HeaderText())
        return;
    const size_t nameStart = first + kSeparator.size();
    const size_t second = text.find(kSeparator, nameStart);
    // Without a second separator there is no port, and an empty name is refused as well.
    if (second == std::u16string::npos || second == nameStart)
        return;
    const std::u16string name = text.substr(nameStart, second - nameStart);
    const int32_t port = x::ToInt(text.substr(second + kSeparator.size()));
    if (port == 0)
        return;
    // The server's address is the one the datagram came from; the text supplies only the name and
    // the TCP port.
    Announce(name, from, port);
}

void SocketClient::Announce(const std::u16string& name, const pf::net::SocketAddress& address, int32_t port)
{
    x::CriticalSectionLock lock(socketLock_);
    for (ServerEntry& entry : servers_) {
        // A known address is renewed in place with its age back at 0, so repeated answers add no
        // duplicates and the entry keeps the index that Connect takes. New servers go to the end.
        if (entry.address == address) {
            entry = {name, address, port, 0.0f};
            return;
        }
    }
    servers_.push_back({name, address, port, 0.0f});
}

void SocketClient::FetchServerList()
{
    pf::net::Socket socket = pf::net::OpenTcp();
    if (socket == pf::net::kInvalidSocket)
        return;
    // Closes the socket on every way out below, including the early returns.
    const x::ScopeExit closer([socket] { pf::net::Close(socket); });
    if (!pf::net::BindAny(socket, 0))
        return;
    // A silent server must not hold the worker past its stop.
    pf::net::SetReceiveTimeout(socket, GetNetSettings().discoveryReceiveTimeoutMs);
    const std::u16string lobby = UrlEscape(ConsoleText(u"net:lobbyServerAddress").value_or(u""));
    std::string answer;
    if (!ConnectToLobbyOrProxy(socket, lobby) || !RequestServerList(socket, lobby, answer))
        return;
    // The body points into answer, which stays alive and unchanged while the lines are announced.
    if (const std::optional<std::string_view> body = HttpBody(answer)) {
        AnnounceListedServers(*body, [this](const std::u16string& name, const pf::net::SocketAddress& address,
                                            int32_t port) { Announce(name, address, port); });
    }
}

} // namespace zo
