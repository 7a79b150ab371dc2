// The host asks every player for a keep-alive reply: a client process that stops is
// dropped once, after the silence time-out, however few frames its kernel still takes; a
// client whose game is slow to take its payloads stays; the keep-alive frames reach no
// game on either end, and a kind an end does not know is skipped.
#include "platform/dplay/pfDirectPlay.h"
#include "platform/dplay/pfDirectPlayHost.h"
#include "platform/dplay/pfDirectPlayWire.h"
#include "platform/net/pfSocket.h"
#include "tests/platform/dplay/ForkedPeer.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace pf::dplay;
using namespace std::chrono_literals;
using Bytes = wire::Bytes;

const Guid kApplication = {{0x51, 0x7A, 0x10, 0x3C, 0x8E, 0x02, 0x44, 0xB1, 0x9A, 0x6D, 0x21, 0x0F, 0x33, 0xC4, 0x58, 0x7E}};

// Short enough for a test, long enough for a sanitized client on a loaded machine to
// answer many times over within one silence.
constexpr int32_t kIntervalMs = 50;
constexpr int32_t kSilenceMs = 1500;

std::mutex logMutex;
std::u16string logText;

void KeepLog(const std::u16string& text)
{
    std::lock_guard lock(logMutex);
    logText += text;
}

// The wire's refusals and drops while it lives.
struct KeptLog {
    KeptLog()
    {
        std::lock_guard lock(logMutex);
        logText.clear();
        wire::SetLog(&KeepLog);
    }
    ~KeptLog() { wire::SetLog(nullptr); }
    bool Has(const std::u16string& text) const
    {
        std::lock_guard lock(logMutex);
        return logText.find(text) != std::u16string::npos;
    }
    std::string Text() const
    {
        std::lock_guard lock(logMutex);
        return std::string(logText.begin(), logText.end());
    }
};

// What a client's handler heard. It takes the game's lock first when there is one, as
// the engine's handler takes its net lock.
struct Heard {
    std::mutex* gameLock = nullptr;
    std::mutex mutex;
    std::vector<uint32_t> events;
    std::vector<Bytes> payloads;
    std::atomic<HRESULT> connected{kErrGeneric};

    size_t Payloads()
    {
        std::lock_guard lock(mutex);
        return payloads.size();
    }
};

HRESULT Hear(void* context, uint32_t id, void* message)
{
    auto& heard = *static_cast<Heard*>(context);
    std::unique_lock<std::mutex> game;
    if (heard.gameLock)
        game = std::unique_lock(*heard.gameLock);
    std::lock_guard lock(heard.mutex);
    heard.events.push_back(id);
    if (id == kMsgConnectComplete)
        heard.connected = static_cast<const ConnectCompleteMessage*>(message)->result;
    if (id == kMsgReceive) {
        const auto* receive = static_cast<const ReceiveMessage*>(message);
        heard.payloads.emplace_back(receive->data, receive->data + receive->size);
    }
    return kOk;
}

// Connects as the game does; whether the host admitted the client.
bool ConnectTo(Client& client, Heard& heard, uint16_t port)
{
    Address host;
    host.SetSP(kProviderTcpIp);
    host.AddComponent(u"hostname", std::u16string(u"127.0.0.1"));
    host.AddComponent(u"port", uint32_t{port});
    ApplicationDesc desc;
    desc.application = kApplication;
    Handle handle = 0;
    return client.Initialize(&heard, &Hear, 0) == kOk && client.Connect(desc, &host, nullptr, &handle, 0) == kPending &&
           test::WaitUntil([&] { return heard.connected.load() == kOk; });
}

// A host with its players' comings, goings and payloads counted.
struct CountedHost {
    explicit CountedHost(int32_t intervalMs = kIntervalMs, int32_t silenceMs = kSilenceMs) : host(Described())
    {
        host.SetLiveness(intervalMs, silenceMs);
        host.onJoin = [this](uint32_t player) {
            last = player;
            ++joins;
        };
        host.onLeave = [this](uint32_t) { ++leaves; };
        host.onReceive = [this](uint32_t player, const std::vector<uint8_t>& payload) {
            std::lock_guard lock(mutex);
            received.emplace_back(player, payload);
        };
    }
    static ApplicationDesc Described()
    {
        ApplicationDesc desc;
        desc.application = kApplication;
        desc.sessionName = u"Table";
        return desc;
    }
    std::vector<std::pair<uint32_t, Bytes>> Received()
    {
        std::lock_guard lock(mutex);
        return received;
    }

    std::atomic<int> joins{0};
    std::atomic<int> leaves{0};
    std::atomic<uint32_t> last{0};
    std::mutex mutex;
    std::vector<std::pair<uint32_t, Bytes>> received;
    Host host;   // last: its threads end before the counters go
};

// A client in a process of its own that connects and then only lives.
std::unique_ptr<dptest::ForkedPeer> ConnectingChild()
{
    return std::make_unique<dptest::ForkedPeer>(
        [](uint16_t port) {
            // The child's for good: it never ends but by a signal.
            auto* heard = new Heard;
            auto* client = new Client;
            return ConnectTo(*client, *heard, port);
        },
        [] {});
}

TEST(pfDirectPlayLiveness, AStoppedClientProcessIsDroppedOnceAndTheHostHoldsLittleForIt)
{
    struct Case {
        const char* name;
        size_t payloadSize;
        int payloads;   // sent after the stop; the host stops at the first it refuses
        const char16_t* logged;
    } cases[] = {
        // Its kernel takes them all: only the missing answers tell.
        {"a few frames", 64, 8, u"^1DirectPlay: a player sent nothing for 1500 ms, dropped\n"},
        // More than its kernel and the host's queue hold together.
        {"a flood", 512u << 10, 400, u", dropped\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeptLog log;
        auto child = ConnectingChild();
        ASSERT_TRUE(child->Forked()) << "forked from a single thread only";
        auto counted = std::make_unique<CountedHost>();
        ASSERT_TRUE(counted->host.Start());
        ASSERT_TRUE(child->Ready(counted->host.Port()));
        ASSERT_TRUE(test::WaitUntil([&] { return counted->joins == 1; }));
        // Alive, it answers through several silences.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * kSilenceMs));
        EXPECT_EQ(counted->leaves, 0);
        EXPECT_EQ(counted->host.Players(), 1u);

        child->Stop();
        int queued = 0;
        for (int i = 0; i < c.payloads && counted->host.SendTo(counted->last, Bytes(c.payloadSize, 0x5A)); ++i)
            ++queued;
        if (c.payloads > 8)
            EXPECT_LT(queued, static_cast<int>((Host::kMaxQueuedBytes >> 19) + 64)) << "the host holds at most its queue";
        else
            EXPECT_EQ(queued, c.payloads);
        ASSERT_TRUE(test::WaitUntil([&] { return counted->leaves > 0; }));
        EXPECT_TRUE(log.Has(c.logged)) << log.Text() << " queued " << queued;
        EXPECT_EQ(counted->host.Players(), 0u);
        EXPECT_FALSE(counted->host.SendTo(counted->last, {1}));
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * kIntervalMs));
        EXPECT_EQ(counted->leaves, 1);
        counted.reset();
    }
}

TEST(pfDirectPlayLiveness, AClientWhoseGameIsSlowToTakeItsPayloadsStaysInItsSession)
{
    CountedHost counted;
    ASSERT_TRUE(counted.host.Start());
    std::mutex gameLock;
    Heard heard;
    heard.gameLock = &gameLock;
    Client client;
    ASSERT_TRUE(ConnectTo(client, heard, counted.host.Port()));
    ASSERT_TRUE(test::WaitUntil([&] { return counted.joins == 1; }));
    // Longer than the client would read: refused before it ends the session.
    EXPECT_FALSE(counted.host.SendTo(counted.last, Bytes(wire::kMaxFrame - wire::kMinFrame + 1)));
    EXPECT_FALSE(counted.host.SendToAll(Bytes(wire::kMaxFrame)));

    // The game holds its lock far longer than a silence, twice, while payloads keep
    // coming: the handler waits, the session answers all the same.
    uint8_t sent = 0;
    for (int round = 0; round < 2; ++round) {
        {
            std::lock_guard game(gameLock);
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(8 * kSilenceMs / 3);
            while (std::chrono::steady_clock::now() < until) {
                ASSERT_TRUE(counted.host.SendTo(counted.last, {sent}));
                ++sent;
                std::this_thread::sleep_for(std::chrono::milliseconds(2 * kIntervalMs));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * kIntervalMs));
    }
    EXPECT_EQ(counted.leaves, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return heard.Payloads() == sent; }));
    std::lock_guard lock(heard.mutex);
    for (uint8_t i = 0; i < sent; ++i)
        EXPECT_EQ(heard.payloads[i], Bytes{i}) << "in the order sent";
    const uint8_t last = 0x77;
    EXPECT_EQ(client.Send(&last, 1, 0, nullptr, kSendGuaranteed), kOk);
    EXPECT_TRUE(test::WaitUntil([&] { return counted.Received().size() == 1; }));
    EXPECT_EQ(counted.leaves, 0);
    client.Close(0);
}

// A peer over a bare socket: frames out as given, frames in kept by kind.
class BareEnd {
public:
    explicit BareEnd(pf::net::Socket socket) : socket_(socket) {}
    ~BareEnd()
    {
        shutdown(socket_, SHUT_RDWR);
        if (reader_.joinable())
            reader_.join();
        pf::net::Close(socket_);
    }
    bool Send(wire::Kind kind, const Bytes& fields = {}) { return wire::SendAll(socket_, wire::MakeFrame(kind, fields)); }
    // Reads on a thread of its own, answering keep-alives when told to.
    void Read(bool answer)
    {
        reader_ = std::thread([this, answer] {
            wire::Kind kind{};
            Bytes fields;
            while (wire::ReceiveFrame(socket_, 60000, kind, fields)) {
                if (kind == wire::kKeepAlive && answer)
                    Send(wire::kKeepAliveReply);
                std::lock_guard lock(mutex_);
                kinds_.push_back(kind);
            }
        });
    }
    size_t Count(wire::Kind kind)
    {
        std::lock_guard lock(mutex_);
        return static_cast<size_t>(std::count(kinds_.begin(), kinds_.end(), kind));
    }

private:
    pf::net::Socket socket_;
    std::mutex mutex_;
    std::vector<wire::Kind> kinds_;
    std::thread reader_;
};

TEST(pfDirectPlayLiveness, KeepAlivesReachNoGameAndUnknownKindsAreSkipped)
{
    const auto unknown = static_cast<wire::Kind>(200);
    // The host's end: a bare player answers the keep-alives by hand and sends a kind no
    // host knows; a client beside it hears only its payload.
    {
        CountedHost counted(10, kSilenceMs);
        ASSERT_TRUE(counted.host.Start());
        Heard heard;
        Client client;
        ASSERT_TRUE(ConnectTo(client, heard, counted.host.Port()));
        const uint32_t clientPlayer = counted.last;
        pf::net::Socket socket = pf::net::OpenTcp();
        ASSERT_TRUE(pf::net::Connect(socket, pf::net::SocketAddress::Make({127, 0, 0, 1}, counted.host.Port())));
        BareEnd player(socket);
        ASSERT_TRUE(player.Send(wire::kConnectRequest, wire::EncodeGuid(kApplication)));
        player.Read(true);
        ASSERT_TRUE(test::WaitUntil([&] { return player.Count(wire::kKeepAlive) >= 20; }));
        ASSERT_TRUE(player.Send(unknown, {1, 2, 3}));
        const size_t before = player.Count(wire::kKeepAlive);
        ASSERT_TRUE(test::WaitUntil([&] { return player.Count(wire::kKeepAlive) >= before + 10; })) << "still served";
        ASSERT_TRUE(counted.host.SendTo(clientPlayer, {42}));
        const uint8_t payload = 7;
        ASSERT_EQ(client.Send(&payload, 1, 0, nullptr, kSendGuaranteed), kOk);
        ASSERT_TRUE(test::WaitUntil([&] { return heard.Payloads() == 1 && !counted.Received().empty(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(counted.Received(), (std::vector<std::pair<uint32_t, Bytes>>{{clientPlayer, {7}}}));
        EXPECT_EQ(counted.leaves, 0);
        std::lock_guard lock(heard.mutex);
        EXPECT_EQ(heard.events, (std::vector<uint32_t>{kMsgConnectComplete, kMsgReceive}));
        EXPECT_EQ(heard.payloads, std::vector<Bytes>{{42}});
        client.Close(0);
    }
    // The client's end: a bare host admits it, then sends a kind no client knows and a
    // keep-alive among its frames; the client answers and its game hears the payload.
    {
        const pf::net::Socket listener = pf::net::OpenTcp();
        ASSERT_TRUE(pf::net::BindLoopback(listener, 0) && pf::net::Listen(listener, 1));
        Heard heard;
        Client client;
        std::thread connecting([&] { ConnectTo(client, heard, pf::net::LocalPort(listener)); });
        ASSERT_TRUE(pf::net::WaitReadable(listener, 30000));
        BareEnd host(pf::net::Accept(listener));
        ASSERT_TRUE(host.Send(wire::kConnectReply, wire::EncodeResult(kOk)));
        connecting.join();
        ASSERT_EQ(heard.connected.load(), kOk);
        ASSERT_TRUE(host.Send(wire::kDescription, wire::EncodeDescription(CountedHost::Described())));
        ASSERT_TRUE(host.Send(unknown, {9, 9}));
        ASSERT_TRUE(host.Send(wire::kKeepAlive));
        ASSERT_TRUE(host.Send(wire::kData, {5}));
        host.Read(false);
        ASSERT_TRUE(test::WaitUntil([&] { return host.Count(wire::kKeepAliveReply) == 1 && heard.Payloads() == 1; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        {
            std::lock_guard lock(heard.mutex);
            EXPECT_EQ(heard.events, (std::vector<uint32_t>{kMsgConnectComplete, kMsgReceive}));
            EXPECT_EQ(heard.payloads, std::vector<Bytes>{{5}});
        }
        client.Close(0);
        pf::net::Close(listener);
    }
}

} // namespace
