// Seeds of the network's peers, each behind the byte that picks its reader: frames the
// socket transport's connection sends, the wire frames the DirectPlay-style peers make,
// the texts the socket transport's servers and proxies answer, and a server list.
#include "engine/net/zoNetClient.h"
#include "engine/net/zoNetSettings.h"
#include "engine/net/zoSocketClient.h"
#include "engine/net/zoSocketConnection.h"
#include "engine/net/zoSystemMessages.h"
#include "engine/net/zoUrlEscape.h"
#include "platform/dplay/pfDirectPlayWire.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/net/FuzzPeers.h"
#include "tests/fuzz/seeds/Seeds.h"

#include <sys/socket.h>
#include <unistd.h>

namespace fuzz {

namespace {

namespace dp = pf::dplay;
using Bytes = std::vector<uint8_t>;

// Each unit becomes two bytes, low byte first whatever the machine's order: U+00E9 gives E9 00.
// Unescape in the harness joins byte pairs the same way round. No terminating zero is written, so
// a field that needs one has to add it.
Bytes Utf16(const std::u16string& text)
{
    Bytes bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

// Text that is single bytes on the wire, such as HTTP headers, goes through here and not through
// Utf16. No terminating zero is added.
Bytes Narrow(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Parts follow each other with nothing between them, as a stream socket would deliver them, and an
// empty part adds nothing.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The harness takes the first byte modulo 10 to choose its reader, so the number passed here has
// to match a case of its switch. The inner braces make a vector holding that one byte, not a
// vector of that length.
void Seed(const std::string& folder, const std::string& name, uint8_t reader, const Bytes& bytes)
{
    WriteSeed(folder, name, Join({{reader}, bytes}));
}

// The frames the socket transport's connection sends for the engine's messages.
Bytes Frames()
{
    int sockets[2];
    // Without a pair the result is empty: the socket-frames seed is then its reader byte alone,
    // and the greeting seed ends after the acceptance text.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0)
        return {};
    {
        // The connection works on one end of the pair, and this scope drops it before the other
        // end is read. What it sent waits in the socket's buffer until then.
        x::H<zo::SocketConnection> connection(new zo::SocketConnection(sockets[0]));
        zo::NetMsg::CreatePlayer created;
        created.playerId = 7;
        connection->SendMessage(created);
        zo::NetMsg::SessionNameChanged renamed(u"Club table \u00E9");
        connection->SendMessage(renamed);
        zo::NetMsg::ConnectionLost lost;
        connection->SendMessage(lost);
    }
    Bytes bytes;
    uint8_t buffer[4096];
    ssize_t n;
    // MSG_DONTWAIT keeps the loop from blocking: it ends with 0 once the sending end is closed and
    // drained, or with -1 when nothing is waiting.
    while ((n = ::recv(sockets[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    ::close(sockets[1]);
    return bytes;
}

dp::ApplicationDesc Description()
{
    dp::ApplicationDesc desc;
    desc.application = ne::kGameApplication;
    desc.instance.bytes[0] = 1;
    desc.sessionName = u"Club table";
    desc.maxPlayers = 4;
    desc.currentPlayers = 1;
    // Utf16 leaves the text unterminated, so the two zero bytes add the closing UTF-16 zero.
    desc.applicationReservedData = Join({Utf16(zo::GetNetSettings().nameText), {0, 0}});
    return desc;
}

} // namespace

void WriteNetSeeds(const std::string& folder)
{
    // Registration comes before Frames, which creates and sends engine messages; the harness does
    // the same before it reads any.
    zo::RegisterEngineMessages();
    const Bytes frames = Frames();
    Seed(folder, "socket-frames", 0, frames);
    const Bytes guid = dp::wire::EncodeGuid(ne::kGameApplication);
    const Bytes desc = dp::wire::EncodeDescription(Description());
    // This frame is used again below behind a connect request or a connect reply, so data arrives
    // on a connection that has already been opened.
    const Bytes data = dp::wire::MakeFrame(dp::wire::kData, {5, 0x07, 0, 0, 0});
    // The keep-alive and its answer carry nothing; one with a stray byte is read too.
    const Bytes keepAlive = dp::wire::MakeFrame(dp::wire::kKeepAlive, {});
    const Bytes keepAliveReply = dp::wire::MakeFrame(dp::wire::kKeepAliveReply, {});
    const Bytes strayReply = dp::wire::MakeFrame(dp::wire::kKeepAliveReply, {0x5A});
    // Eight frames in one stream. The reader stops after 64, so its limit leaves room for all of
    // them.
    Seed(folder, "wire-all", 1,
         Join({dp::wire::MakeFrame(dp::wire::kEnumQuery, guid), dp::wire::MakeFrame(dp::wire::kEnumResponse, desc),
               dp::wire::MakeFrame(dp::wire::kConnectRequest, guid),
               dp::wire::MakeFrame(dp::wire::kConnectReply, dp::wire::EncodeResult(0)), data,
               dp::wire::MakeFrame(dp::wire::kDescription, desc), keepAlive, keepAliveReply}));
    // The harness's host describes itself with the same application GUID, so this query asks for a
    // game the host has.
    Seed(folder, "host-enum", 2, dp::wire::MakeFrame(dp::wire::kEnumQuery, guid));
    Seed(folder, "host-connect", 2, Join({dp::wire::MakeFrame(dp::wire::kConnectRequest, guid), data, data}));
    // The two replies arrive although the host may not have asked for them, the second with a
    // one-byte body, and data comes between them to show whether the stream is still in step.
    Seed(folder, "host-keep-alive", 2,
         Join({dp::wire::MakeFrame(dp::wire::kConnectRequest, guid), keepAliveReply, data, strayReply, keepAlive}));
    // The peer sends its whole answer at once, so the accepting result, the description and the
    // data can reach the client in a single read.
    Seed(folder, "client-connect", 3,
         Join({dp::wire::MakeFrame(dp::wire::kConnectReply, dp::wire::EncodeResult(0)),
               dp::wire::MakeFrame(dp::wire::kDescription, desc), data}));
    Seed(folder, "client-keep-alive", 3,
         Join({dp::wire::MakeFrame(dp::wire::kConnectReply, dp::wire::EncodeResult(0)),
               dp::wire::MakeFrame(dp::wire::kDescription, desc), keepAlive, data, keepAlive, keepAliveReply}));
    // A result with its top bit set is a failure as an HRESULT. It stands alone, with no
    // description behind it, and being other than kOk it ends the harness's wait.
    Seed(folder, "client-full", 3, dp::wire::MakeFrame(dp::wire::kConnectReply, dp::wire::EncodeResult(0x80158610)));
    Seed(folder, "client-enum", 4, dp::wire::MakeFrame(dp::wire::kEnumResponse, desc));
    // The text mixes a space, separators, a percent sign and a backslash with one character below
    // U+0100 and one above. The last, U+044F, needs more than two hex digits when escaped.
    Seed(folder, "escape", 5, Utf16(zo::UrlEscape(u"Club & table / 100% \\ \u00E9\u044F")));
    Seed(folder, "greeting", 6, Join({Utf16(zo::SocketClient::AcceptanceText()), frames}));
    Seed(folder, "greeting-full", 6, Utf16(zo::SocketClient::RefusalText()));
    // Port 4100 is only content here: the discovery reader lists the servers it finds and does not
    // connect to them.
    Seed(folder, "discovery", 7, StandardDiscoveryAnswer(4100));
    // The proxy's header is single bytes up to the blank line, and the game server's UTF-16
    // greeting begins directly after it, so the reader has to change width at that point.
    Seed(folder, "proxy", 8, Join({Narrow("HTTP/1.1 200 Connection established\r\n\r\n"),
                                    Utf16(zo::SocketClient::AcceptanceText())}));
    // The four entries differ on purpose: an escaped name with a numeric address, a host that must
    // be looked up, an empty port, and a line without a colon. The harness reads this seed only in
    // a network of its own.
    Seed(folder, "server-list", 9,
         Narrow("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + std::string("Club%20table:127.0.0.1:4100\r\n") +
                "odd:localhost:4101\r\nno port:127.0.0.2:\r\nnocolon\r\n"));
}

} // namespace fuzz
