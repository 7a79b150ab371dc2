// Random catalogue messages from one client of the game server, brought first to the
// state the input's first byte names (connected, in the lobby, in the club, at a table
// with a frame running), while another client shares the club or the table. Every
// following record is a message id of the game's range (its byte picks it), a length and that
// many bytes of target state and body, sent as the game sends: id, bytes, scrambled.
// Afterwards the other client must still be served: its chat comes back. A fault shows
// as a crash, a hang, a sanitizer report or an abort.
#include "base/xMemoryStream.h"
#include "engine/net/zoNetClient.h"
#include "game/protocol/msg_login.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "game/protocol/wire.h"
#include "platform/dplay/pfDirectPlayWire.h"
#include "platform/net/pfSocket.h"
#include "tools/gameserver/server.h"

#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

namespace wire = pf::dplay::wire;
using Clock = std::chrono::steady_clock;

// An input sends at most this many records: enough to walk any state's messages.
constexpr size_t kMaxRecords = 48;
// The game's ids, 300 to 395; a record's byte is taken modulo their count.
constexpr uint32_t kFirstId = 300, kIds = 96;
// How long a client waits for what it expects; far above what a sanitized server needs.
constexpr int kPatienceMs = 5000;

// A client on a bare socket: it sends messages and reads the server's ids.
class Peer {
public:
    explicit Peer(uint16_t port) : socket_(pf::net::OpenTcp())
    {
        if (!pf::net::Connect(socket_, pf::net::SocketAddress::Make({127, 0, 0, 1}, port)) ||
            !wire::SendAll(socket_, wire::MakeFrame(wire::kConnectRequest, wire::EncodeGuid(ne::kGameApplication))))
            Fail("cannot connect");
    }
    ~Peer() { pf::net::Close(socket_); }

    void SendBytes(std::vector<uint8_t> bytes)
    {
        snMsg::Scramble(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // A dropped client cannot send; that is the server's right.
        (void)wire::SendAll(socket_, wire::MakeFrame(wire::kData, bytes));
    }
    void Send(snMsg::Message& message)
    {
        x::mStream stream(64);
        message.Write(stream);
        (void)wire::SendAll(socket_, wire::MakeFrame(wire::kData, std::vector<uint8_t>(stream.buffer, stream.buffer + stream.size)));
    }
    // Reads until a message of the id (and, when given, this sub-state) arrives; false on
    // the time-out or a closed connection.
    bool WaitFor(uint32_t id, int32_t subState = -1)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(kPatienceMs);
        wire::Kind kind{};
        wire::Bytes fields;
        while (Clock::now() < end) {
            if (!pf::net::WaitReadable(socket_, 50))
                continue;
            if (!wire::ReceiveFrame(socket_, kPatienceMs, kind, fields))
                return false;
            if (kind != wire::kData || fields.empty())
                continue;
            x::mStream stream(fields.data(), static_cast<uint32_t>(fields.size()), true);
            snMsg::UnscrambleStream(stream);
            const uint32_t got = stream.ReadPackedCount();
            int32_t target = 0, value = -1;
            stream >> target;
            if (stream.Remaining() >= 4)
                stream >> value;
            if (got == id && (subState < 0 || value == subState))
                return true;
        }
        return false;
    }

    static void Fail(const char* what)
    {
        std::fprintf(stderr, "game server harness: %s\n", what);
        std::abort();
    }

private:
    pf::net::Socket socket_;
};

template <class M>
void SendEmpty(Peer& peer)
{
    x::H<M> message(new M);
    peer.Send(*message);
}

void LogIn(Peer& peer, const std::u16string& name, const std::u16string& password)
{
    x::H<snMsg::LoginMessage> login(new snMsg::LoginMessage);
    login->login = name;
    login->password = password;
    peer.Send(*login);
    if (!peer.WaitFor(snMsg::StateChangeMessage::kId))
        Peer::Fail("no login");
}

void EnterClub(Peer& peer)
{
    x::H<snMsg::ClubProceedMessage> proceed(new snMsg::ClubProceedMessage);
    proceed->text = u"Bar";
    peer.Send(*proceed);
    if (!peer.WaitFor(snMsg::TablesDataMessage::kId))
        Peer::Fail("no club");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    gs::ServerOptions options;
    options.port = 0;
    options.accounts = {{u"Ann", u"a", 4}, {u"Bob", u"b", 2}};
    options.tablesPerClub = 2;
    options.frameShotLimit = 2;
    options.finishedShotTimeoutMs = 100;
    options.log = [](const std::string&) {};
    gs::Server server(options);
    if (!server.Start())
        Peer::Fail("no server");
    Peer other(server.Port()), fuzzed(server.Port());
    const int state = data[0] % 4;
    LogIn(other, u"Ann", u"a");
    EnterClub(other);
    if (state >= 1)
        LogIn(fuzzed, u"Bob", u"b");
    if (state >= 2)
        EnterClub(fuzzed);
    if (state == 3) {
        x::H<snMsg::JoinGameMessage> join(new snMsg::JoinGameMessage);
        other.Send(*join);
        if (!other.WaitFor(snMsg::SubStateChangeMessage::kId, 5))
            Peer::Fail("no settings");
        x::H<snMsg::GameSettingsMessage> settings(new snMsg::GameSettingsMessage);
        settings->game.access = 1;
        other.Send(*settings);
        if (!other.WaitFor(snMsg::SubStateChangeMessage::kId, 7))
            Peer::Fail("no table");
        join->team = 1;
        fuzzed.Send(*join);
        if (!other.WaitFor(snMsg::SubStateChangeMessage::kId, 8))
            Peer::Fail("no frame");
    }

    size_t at = 1;
    for (size_t record = 0; record < kMaxRecords && at + 2 <= size; ++record) {
        const uint32_t id = kFirstId + data[at] % kIds;
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        at += 2;
        x::mStream bytes(64);
        bytes.WritePackedCount(id);
        bytes.Write(data + at, static_cast<uint32_t>(length));
        at += length;
        fuzzed.SendBytes(std::vector<uint8_t>(bytes.buffer, bytes.buffer + bytes.size));
    }

    // The other client is unharmed: its chat still comes back, wherever it is.
    x::H<snMsg::ChatTextMessage> chat(new snMsg::ChatTextMessage);
    chat->text = u"still here";
    other.Send(*chat);
    if (!other.WaitFor(snMsg::ChatTextMessage::kId))
        Peer::Fail("the other client is no longer served");
    return 0;
}
