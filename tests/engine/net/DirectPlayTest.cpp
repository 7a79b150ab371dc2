/*
 * Runs the DirectPlay client against hosts on the loopback address, within one process. Settings
 * reach the client through the console table: the fixture fills in provider, address and server
 * name, and a test starts its host, points the port at it and then makes the client. From there
 * PumpUntil updates the client until a condition holds: enumeration fills the server list,
 * ConnectToHost starts a connection, and results arrive as queued messages. Hosts work on threads
 * of their own, so what their callbacks gather is kept under a mutex, and a client's queue is read
 * under NetLock while messages may still arrive.
 */
#include "base/xStr.h"
#include "engine/frame/zoDXException.h"
#include "engine/net/zoCustomDPClient.h"
#include "engine/net/zoNetClient.h"
#include "engine/net/zoNetSettings.h"
#include "engine/net/zoSystemMessages.h"
#include "platform/dplay/pfDirectPlayHost.h"
#include "platform/dplay/pfDirectPlayWire.h"

#include <thread>
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/ConsoleValuesTable.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingDebugPanel.h"
#include "tests/support/WaitUntil.h"

#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <mutex>

#include <gtest/gtest.h>

namespace {

using namespace zo;
namespace dp = pf::dplay;

using nettest::kName;

// The text as a host carries it in its reserved data: UTF-16 bytes closed by a zero code unit,
// hence two zero bytes and not one.
std::vector<uint8_t> ReservedText(const std::u16string& text)
{
    std::vector<uint8_t> bytes = test::Utf16Bytes(text);
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// The instance byte tells one host from another: a server list updates the entry whose instance it
// already knows instead of adding a second.
dp::ApplicationDesc HostDesc(const std::u16string& text, uint32_t maxPlayers = 4, uint8_t instance = 1)
{
    dp::ApplicationDesc desc;
    desc.application = ne::kGameApplication;
    desc.instance.bytes[0] = instance;
    desc.sessionName = u"Club table";
    desc.maxPlayers = maxPlayers;
    desc.applicationReservedData = ReservedText(text);
    return desc;
}

class DirectPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEngineMessages();
        // The TCP settings are global to the process. They are copied before the short test times
        // go in, and TearDown puts the copy back for the tests that follow.
        saved_ = dp::GetTcpSettings();
        dp::GetTcpSettings().enumRetryIntervalMs = 10;
        dp::GetTcpSettings().responseTimeoutMs = 500;
        console_.SetChoice(u"net:provider", 0, u"TCPIP");
        console_.SetText(u"net:ipAddress", u"127.0.0.1");
        console_.SetText(u"net:serverName", u"noname");
    }
    void TearDown() override { dp::GetTcpSettings() = saved_; }

    // Takes the port the host really has, so call it after Start() and before the client is made,
    // whose Init reads the console.
    void PointAt(const dp::Host& host) { console_.SetText(u"net:port", x::IntToStr(host.Port())); }

    // A true Init means that the queries have begun, not that a host was found; the list fills as
    // updates take the answers in.
    x::H<CustomDPClient> Enumerating(const std::u16string& filter = kName)
    {
        x::H<CustomDPClient> client = new CustomDPClient;
        EXPECT_TRUE(client->Init(ne::kGameApplication, filter, false));
        return client;
    }

    // A client that found the host and connected to it.
    x::H<CustomDPClient> Connected(dp::Host& host)
    {
        x::H<CustomDPClient> client = Enumerating();
        EXPECT_TRUE(nettest::PumpUntil(*client, [&] { return client->GetServerList().Count() == 1; }));
        // A function that returns a value cannot use ASSERT, so the failure above is just
        // recorded. This return keeps At(0) from reading an empty list.
        if (client->GetServerList().Count() != 1)
            return client;
        x::H<DPAddress> device = new DPAddress;
        device->SetServiceProvider(0);
        // True means that the attempt has begun, not that it succeeded: a full host gives true
        // here as well, and its refusal arrives later as a message. Callers therefore pump until
        // IsConnected().
        EXPECT_TRUE(client->ConnectToHost(*client->GetServerList().At(0).senderAddress, *device));
        (void)host;
        return client;
    }
    // Connected, with one guaranteed message sent, so the counters have something to say.
    x::H<CustomDPClient> ConnectedAfterOneSend(dp::Host& host)
    {
        x::H<CustomDPClient> client = Connected(host);
        EXPECT_TRUE(nettest::PumpUntil(*client, [&] { return client->IsConnected(); }));
        NetMsg::SetPlayerID out(5);
        // The message takes two bytes in one packet, the figures that the closing report and the
        // overlay are checked against.
        client->Send(&out, dp::kSendGuaranteed);
        return client;
    }

    dp::TcpSettings saved_;
    test::ConsoleValuesTable console_;
};

TEST_F(DirectPlayTest, EnumerationListsOnlyOurHostsOnceEach)
{
    dp::Host host(HostDesc(kName));
    ASSERT_TRUE(host.Start());
    PointAt(host);
    x::H<CustomDPClient> ours = Enumerating();
    x::H<CustomDPClient> other = Enumerating(u"SomeGame1");
    // The host counts both clients' queries: ours may not have taken an answer yet.
    ASSERT_TRUE(nettest::PumpUntil(
        *ours, [&] { return host.EnumQueries() >= 6 && ours->GetServerList().Count() > 0; }));
    {
        // PumpUntil updated just ours, so other takes its answers in here. Without this update its
        // empty list would prove nothing about the filter.
        x::CriticalSectionLock lock(NetLock);
        other->Update();
    }
    ASSERT_EQ(ours->GetServerList().Count(), 1u);
    const DPServerInfo& info = ours->GetServerList().At(0);
    EXPECT_EQ(info.sessionName, u"Club table");
    EXPECT_EQ(info.applicationText, kName);
    EXPECT_EQ(info.maxPlayers, 4u);
    EXPECT_EQ(info.currentPlayers, 0u);
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(other->GetServerList().Count(), 0u);
}

TEST_F(DirectPlayTest, HostsExpireUnlessTheyAnswerAgain)
{
    test::ManualClock clock(1000, 5000);
    // Declared outside the block, since the client has to outlive the host for its entry to run
    // out.
    x::H<CustomDPClient> client;
    {
        dp::Host host(HostDesc(kName));
        ASSERT_TRUE(host.Start());
        PointAt(host);
        client = Enumerating();
        ASSERT_TRUE(nettest::PumpUntil(*client, [&] { return client->GetServerList().Count() == 1; }));
        // An answer is good for three retry intervals: taken at tick 5000 with 10 ms between
        // queries, it expires at 5030.
        EXPECT_EQ(client->GetServerList().At(0).expiry, 5000u + 3 * 10);
    }
    // The host is gone; nothing renews the entry.
    clock.Advance(29);
    // A condition that is never true makes PumpUntil run to its limit, which gives expiry its
    // chance. At 5029 the entry still stands; at 5030 it goes, so the expiry tick itself counts as
    // expired.
    nettest::PumpUntil(*client, [] { return false; }, 30);
    EXPECT_EQ(client->GetServerList().Count(), 1u);
    clock.Advance(1);
    nettest::PumpUntil(*client, [] { return false; }, 5);
    EXPECT_EQ(client->GetServerList().Count(), 0u);
}

TEST(NetSettings, TheNameTextDefaultsToNineCharacters)
{
    EXPECT_EQ(NetSettings().nameText.size(), 9u);
}

TEST(DPServerList, SameInstanceIsUpdatedAndExpiryWorksAcrossTheTickWrap)
{
    DPServerList list;
    list.SetFilter(u"VelkinSnk");
    DPServerInfo info;
    info.applicationText = u"VelkinSnk";
    info.valid = true;
    info.latency = 5;
    // Sixteen ticks before the 32-bit counter wraps to zero.
    info.expiry = 0xFFFFFFF0u;
    list.Add(info);
    info.latency = 9;
    info.expiry = 10;   // past the wrap
    list.Add(info);
    info.instance.bytes[0] = 2;
    // A trailing space is enough to fail the filter. The new instance byte makes sure that this
    // entry is refused by the filter and not merged into the first.
    info.applicationText = u"VelkinSnk ";
    list.Add(info);   // filtered out
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.At(0).latency, 9u);
    // The expiry of 10 is still 18 ticks ahead, counted through the wrap: 8 ticks to zero and 10
    // more. A plain comparison would find 10 smaller than the time and drop the entry. The old
    // expiry, 0xFFFFFFF0, would have passed 8 ticks ago, so this also shows that the second Add
    // renewed it. At 9 one tick is left; at 10 none is, and the entry goes.
    list.RemoveExpired(0xFFFFFFF8u);
    EXPECT_EQ(list.Count(), 1u);
    list.RemoveExpired(9);
    EXPECT_EQ(list.Count(), 1u);
    list.RemoveExpired(10);
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(DirectPlayTest, ConnectedSessionCarriesMessagesAndEndsWithConnectionLost)
{
    dp::Host host(HostDesc(kName));
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> received;
    // Called on the host's thread, hence the lock; set before Start() so that no payload can come
    // before it.
    host.onReceive = [&](uint32_t, const std::vector<uint8_t>& payload) {
        std::lock_guard lock(mutex);
        received.push_back(payload);
    };
    ASSERT_TRUE(host.Start());
    PointAt(host);
    x::H<CustomDPClient> client = Connected(host);
    ASSERT_TRUE(nettest::PumpUntil(*client, [&] { return client->IsConnected(); }));
    EXPECT_EQ(nettest::QueuedTypes(*client), std::vector<uint32_t>{NetMsg::kClientConnectComplete});
    // Emptied so that the count of two below covers just what the host sends.
    client->ClearQueue();

    NetMsg::SessionNameChanged out(u"from the client");
    client->Send(&out, dp::kSendGuaranteed);
    // A null message must send nothing: the host is expected to have one payload, not two.
    client->Send(nullptr, dp::kSendGuaranteed);
    NetMsg::SetPlayerID in(300);
    ASSERT_TRUE(host.SendToAll(nettest::MessageBytes(in)));
    host.SetSessionName(u"Renamed");
    ASSERT_TRUE(nettest::PumpUntil(*client, [&] { return client->GetQueueCount() == 2; }));
    {
        // The lock covers the reading of both entries, as the receiving side may still post. The
        // casts rely on the order of arrival: the player id was sent before the rename.
        x::CriticalSectionLock lock(NetLock);
        EXPECT_EQ(static_cast<NetMsg::SetPlayerID*>(client->GetQueued(0))->playerId, 300);
        EXPECT_EQ(static_cast<NetMsg::SessionNameChanged*>(client->GetQueued(1))->sessionName, u"Renamed");
    }
    // The host reads on its own thread: what the client sent may come after what it got.
    EXPECT_TRUE(test::WaitUntil([&] {
        std::lock_guard lock(mutex);
        return !received.empty();
    }));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0], nettest::MessageBytes(out));
    }
    client->ClearQueue();

    host.TerminateAll();
    ASSERT_TRUE(nettest::PumpUntil(*client, [&] { return !client->IsConnected(); }));
    // The queue was cleared before, so losing the connection must have left this one message and
    // nothing more.
    EXPECT_EQ(nettest::QueuedTypes(*client), std::vector<uint32_t>{NetMsg::kConnectionLost});
}

TEST_F(DirectPlayTest, AFullSessionAnswersServerIsFull)
{
    // Room for one player, so the first client fills the host.
    dp::Host host(HostDesc(kName, 1));
    ASSERT_TRUE(host.Start());
    PointAt(host);
    x::H<CustomDPClient> first = Connected(host);
    ASSERT_TRUE(nettest::PumpUntil(*first, [&] { return first->IsConnected(); }));
    x::H<CustomDPClient> second = Connected(host);
    ASSERT_TRUE(nettest::PumpUntil(*second, [&] { return second->GetQueueCount() > 0; }));
    EXPECT_EQ(nettest::QueuedTypes(*second), std::vector<uint32_t>{NetMsg::kServerIsFull});
    // The refusal is already queued; further updates must not turn it into a connection.
    nettest::PumpUntil(*second, [] { return false; }, 5);
    EXPECT_FALSE(second->IsConnected());
}

TEST_F(DirectPlayTest, CloseWritesTheConnectionReport)
{
    dp::Host host(HostDesc(kName));
    ASSERT_TRUE(host.Start());
    PointAt(host);
    x::H<CustomDPClient> client = ConnectedAfterOneSend(host);
    ASSERT_TRUE(client->IsConnected());
    // Captured from here on, so the text holds what Close writes and nothing from connecting.
    test::LogCapture log;
    client->Close();
    const std::string text = log.Text();
    EXPECT_NE(text.find("Closing DirectPlay8 client..."), std::string::npos);
    EXPECT_NE(text.find("Connection info:\n   Round trip latency MS = "), std::string::npos);
    EXPECT_NE(text.find("   Bytes sent guaranteed = 2\n   Packets sent guaranteed = 1\n"), std::string::npos);
    EXPECT_NE(text.find("   Messages received = 0\n"), std::string::npos);
    EXPECT_NE(text.find("^2Ok\n"), std::string::npos);
}

TEST_F(DirectPlayTest, TheStatisticsOverlayIsWrittenToThePanelOnlyWhenAskedFor)
{
    dp::Host host(HostDesc(kName));
    ASSERT_TRUE(host.Start());
    PointAt(host);
    x::H<CustomDPClient> client = ConnectedAfterOneSend(host);
    ASSERT_TRUE(client->IsConnected());

    console_.SetBool(u"net:clientStatistics", true);
    client->Update();   // no panel: nothing to write to, nothing fails

    // The updates before this had no panel. Now there is one, and with the setting off it must
    // still get nothing.
    test::RecordingDebugPanel panel;
    console_.SetBool(u"net:clientStatistics", false);
    client->Update();
    EXPECT_TRUE(panel.texts.empty());

    console_.SetBool(u"net:clientStatistics", true);
    client->Update();
    // Eighteen texts: a heading, three rates and times, four pairs for sent, retried and dropped,
    // six message counters, two received pairs, the message total and a closing rule.
    ASSERT_EQ(panel.texts.size(), 18u);
    EXPECT_EQ(panel.texts.front(), u"----Client info-----");
    EXPECT_TRUE(panel.texts[1].starts_with(u"Round trip latency MS = "));
    EXPECT_TRUE(panel.texts[2].starts_with(u"Throughput BPS = "));
    EXPECT_TRUE(panel.texts[3].starts_with(u"Peak throughput BPS = "));
    // Bytes first, then packets, the same two figures the closing report gives for a single send.
    EXPECT_EQ(panel.texts[4], u"Sent guaranteed = 2  1");
    EXPECT_EQ(panel.texts[5], u"Sent nonguaranteed = 0  0");
    EXPECT_EQ(panel.texts[6], u"Retried = 0  0");
    EXPECT_EQ(panel.texts[7], u"Dropped = 0  0");
    const std::u16string single[] = {u"Msg transmit high = ", u"Msg timed out high = ", u"Msg transmit normal = ",
                                     u"Msg timed out normal = ", u"Msg transmit low = ", u"Msg timed out low = "};
    // Indexes 8 to 13, in the order of the array; just the labels are fixed here, not the figures
    // after them.
    for (size_t i = 0; i < std::size(single); ++i)
        EXPECT_TRUE(panel.texts[8 + i].starts_with(single[i])) << i;
    EXPECT_TRUE(panel.texts[14].starts_with(u"Received guaranteed = "));
    EXPECT_TRUE(panel.texts[15].starts_with(u"Received nonguaranteed = "));
    EXPECT_EQ(panel.texts[16], u"Messages received = 0\n");
    EXPECT_EQ(panel.texts.back(), u"-------------");

    // Every update writes the overlay afresh; a closed client has no counters to show.
    client->Update();
    // Two full overlays of eighteen. The number must stay at 36 after Close, though the setting is
    // still on.
    EXPECT_EQ(panel.texts.size(), 36u);
    client->Close();
    client->Update();
    EXPECT_EQ(panel.texts.size(), 36u);
}

TEST(DPNet, FailedCallsRaiseTheDeviceErrorWithTheirPlaceAndLeaveTheirResult)
{
    x::H<DPAddress> host = new DPAddress;
    host->SetServiceProvider(0);
    x::H<DPAddress> device = new DPAddress;
    device->SetServiceProvider(0);
    x::H<DPClient> client = new DPClient;   // never initialised
    struct Case {
        const char* what;
        std::function<void()> call;
        const char16_t* start;
        // Cases that leave the last field out look for this general form; the enumerate case also
        // names the exact code.
        const char16_t* result = u" (HRESULT: ";
    };
    pf::dplay::Handle handle = 0;
    const Case cases[] = {
        {"enumerate", [&] { client->EnumHosts(ne::kGameApplication, *host, *device); },
         u"Error (file = zoDPNet, line = ", u" (HRESULT: DPNERR_UNINITIALIZED; Description: "},
        {"connect", [&] { client->Connect(ne::kGameApplication, *host, *device, handle); },
         u"Error (file = zoDPNet, line = "},
        {"close", [&] { client->Close(); }, u"Error (file = zoDPNet, line = "},
        {"address", [] { DPAddress around(nullptr); }, u"DPAddress::DPAddress() - "},
    };
    for (const Case& c : cases) {
        // The last result is global and keeps its value between calls. Starting each case from
        // S_OK means that a code found afterwards was set by this call and not by the one before.
        SetLastDXResult(pf::S_OK);
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << c.what << " did not fail";
        } catch (const DXException& error) {
            EXPECT_TRUE(error.GetText().starts_with(c.start)) << c.what << ": " << x::ToNarrow(error.GetText());
            EXPECT_NE(error.GetText().find(c.result), std::u16string::npos) << x::ToNarrow(error.GetText());
            EXPECT_NE(GetLastDXResult(), pf::S_OK) << c.what;
        }
    }
    // Left by the address case, the last in the table, which passes a null pointer; a new case
    // after it would change the value expected here.
    EXPECT_EQ(GetLastDXResult(), dp::kErrInvalidParam);
    SetLastDXResult(pf::S_OK);
}

TEST_F(DirectPlayTest, InitFailuresAreLoggedAndReportedAsFalse)
{
    struct Case {
        const char16_t* provider;
        int index;
        const char* logged;
    };
    const Case cases[] = {
        {u"Modem", 1, "^1Error (file = zoDPNet, line = "},
        {u"IPX", 2, "(HRESULT: E_NOTIMPL; Description: Not implemented)"},
        {u"Serial", 3, "(HRESULT: E_NOTIMPL; Description: Not implemented)"},
        {u"Telegraph", 4, "CustomDPServer::Init() - unknown service provider"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        console_.SetChoice(u"net:provider", c.index, c.provider);
        test::LogCapture log;
        x::H<CustomDPClient> client = new CustomDPClient;
        // Init has to return false and not let the error out as an exception. The log carries it
        // instead, marked with ^1, which is asked of each case before its own text.
        EXPECT_FALSE(client->Init(ne::kGameApplication, kName, false));
        EXPECT_NE(log.Text().find("^1"), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
    }
    // Serial again, now with a baud rate that Init does not know: the log must name the rate,
    // where the case above ended at E_NOTIMPL.
    console_.SetChoice(u"net:provider", 3, u"Serial");
    console_.SetChoice(u"com:baudRate", 7, u"230400");
    test::LogCapture log;
    x::H<CustomDPClient> client = new CustomDPClient;
    EXPECT_FALSE(client->Init(ne::kGameApplication, kName, false));
    EXPECT_NE(log.Text().find("CustomDPServer::Init() - unknown com baud rate"), std::string::npos);

    console_.SetChoice(u"net:provider", 0, u"TCPIP");
    // The provider is good again, so the removed variable is what fails. The client is the one
    // whose Init has just failed, and the log still holds the text of that failure, hence the
    // search for the exact message.
    console_.Remove(u"net:serverName");
    EXPECT_FALSE(client->Init(ne::kGameApplication, kName, false));
    EXPECT_NE(log.Text().find("CustomDPServer::Init() - can't read server name variable"), std::string::npos);
}

TEST_F(DirectPlayTest, AnEnumerationResponseWhoseDataOverrunTheFrameIsRefused)
{
    // A hand-made host that can answer with broken data. Port 0 lets the system choose a free
    // port, which the console then gets.
    const pf::net::Socket listener = pf::net::OpenTcp();
    ASSERT_TRUE(pf::net::BindLoopback(listener, 0));
    ASSERT_TRUE(pf::net::Listen(listener, 4));
    console_.SetText(u"net:port", x::IntToStr(pf::net::LocalPort(listener)));
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::thread liar([&] {
        while (!stop) {
            // The short wait lets the loop look at stop even when no client calls.
            if (!pf::net::WaitReadable(listener, 20))
                continue;
            const pf::net::Socket peer = pf::net::Accept(listener);
            dp::wire::Kind kind{};
            dp::wire::Bytes fields;
            if (dp::wire::ReceiveFrame(peer, 500, kind, fields)) {
                dp::wire::Bytes desc = dp::wire::EncodeDescription(HostDesc(kName));
                desc.resize(desc.size() - 4);   // the last block claims more than follows
                // MakeFrame gets the shortened bytes, so the frame itself is whole and arrives; it
                // is the sizes inside the description that reach past its end.
                dp::wire::SendAll(peer, dp::wire::MakeFrame(dp::wire::kEnumResponse, desc));
                ++answered;
            }
            pf::net::Close(peer);
        }
    });
    test::LogCapture log;
    x::H<CustomDPClient> client = Enumerating();
    // EXPECT and not ASSERT: leaving the test here would destroy a std::thread that is still
    // joinable, and that ends the process. Waiting for three answers shows that the client goes on
    // asking after the first one.
    EXPECT_TRUE(nettest::PumpUntil(*client, [&] { return answered >= 3; }));
    client->Close();
    stop = true;
    // The thread accepts on the listener, so it must have ended before the listener is closed.
    liar.join();
    pf::net::Close(listener);
    EXPECT_EQ(client->GetServerList().Count(), 0u);
    EXPECT_NE(log.Text().find("without the sizes of its data was refused"), std::string::npos);
}

TEST_F(DirectPlayTest, TheFrontListsHostsWithTheirAddressesAndConnectsToOne)
{
    dp::Host host(HostDesc(kName));
    ASSERT_TRUE(host.Start());
    PointAt(host);
    ne::Client front;
    ne::ConnectSettings settings;
    settings.name = &kName;
    ASSERT_TRUE(front.Connect(settings));
    std::vector<x::H<ne::ServerInfo>> list;
    ASSERT_TRUE(nettest::WaitForList(front, list));
    ASSERT_EQ(front.GetHostAddresses().size(), list.size());
    EXPECT_EQ(list[0]->name, u"Club table");
    EXPECT_EQ(list[0]->description, kName);
    EXPECT_EQ(list[0]->maxPlayers, 4);
    // One host is running, so 0 is the valid index and 1 is already past the end.
    EXPECT_FALSE(front.ConnectToServer(1));
    std::vector<int32_t> results;
    front.connectResultListener = [&](int32_t id) { results.push_back(id); };
    ASSERT_TRUE(front.ConnectToServer(0));
    EXPECT_TRUE(nettest::UpdateFrontUntil(front, [&] { return front.IsConnected(); }));
    // One call for one attempt, with 2, the number that ClientConnectComplete has as its type.
    EXPECT_EQ(results, std::vector<int32_t>{2});
    EXPECT_EQ(host.Players(), 1u);
}

// Without a configured address, or without a usable port, the provider's defaults
// decide where the enumeration goes.
TEST_F(DirectPlayTest, HostNameAndPortAreSetOnlyFromUsableSettings)
{
    dp::Host host(HostDesc(kName));
    ASSERT_TRUE(host.Start());
    // The defaults lead to the host and the settings below do not, so a host found means that the
    // defaults were used. TearDown takes them out again.
    dp::GetTcpSettings().defaultHost = "127.0.0.1";
    dp::GetTcpSettings().defaultPort = host.Port();
    struct Case {
        const char16_t* ip;
        const char16_t* port;
    };
    // Without an address the port setting is passed over too, as port 1 would miss the host. In
    // the other two cases the address is good, but neither 0 nor a word is a usable port.
    for (const Case& c : {Case{u"", u"1"}, Case{u"127.0.0.1", u"0"}, Case{u"127.0.0.1", u"port"}}) {
        SCOPED_TRACE(std::string(c.ip, c.ip + std::char_traits<char16_t>::length(c.ip)));
        console_.SetText(u"net:ipAddress", c.ip);
        console_.SetText(u"net:port", c.port);
        x::H<CustomDPClient> client = Enumerating();
        EXPECT_TRUE(nettest::PumpUntil(*client, [&] { return client->GetServerList().Count() == 1; }));
    }
}


// The players a host saw come and go, in order, and what each one was sent.
struct PlayerNotices {
    // Guards both lists, as the host calls in from its own thread while the test reads. Joined and
    // Left return copies, so nothing is read outside the lock.
    std::mutex mutex;
    std::vector<uint32_t> joined, left;

    // Call it before Start(), or a join could go unseen. The callbacks keep this object's address,
    // which is why it must not go before the host does.
    void Watch(dp::Host& host)
    {
        host.onJoin = [this](uint32_t player) {
            std::lock_guard lock(mutex);
            joined.push_back(player);
        };
        host.onLeave = [this](uint32_t player) {
            std::lock_guard lock(mutex);
            left.push_back(player);
        };
    }
    std::vector<uint32_t> Joined()
    {
        std::lock_guard lock(mutex);
        return joined;
    }
    std::vector<uint32_t> Left()
    {
        std::lock_guard lock(mutex);
        return left;
    }
};

TEST_F(DirectPlayTest, PlayersAreToldApartSentToOneByOneAndDroppedOneByOne)
{
    // The notices outlive the host: its end tells of every player still there.
    PlayerNotices notices;
    dp::Host host(HostDesc(kName));
    notices.Watch(host);
    ASSERT_TRUE(host.Start());
    PointAt(host);
    x::H<CustomDPClient> first = Connected(host);
    // Client and host learn of the connection on different threads, so both are waited for.
    // Connecting the second client after this makes ids[0] the first one's and ids[1] the second
    // one's.
    ASSERT_TRUE(nettest::PumpUntil(*first, [&] { return first->IsConnected() && notices.Joined().size() == 1; }));
    x::H<CustomDPClient> second = Connected(host);
    ASSERT_TRUE(nettest::PumpUntil(*second, [&] { return second->IsConnected() && notices.Joined().size() == 2; }));
    const std::vector<uint32_t> ids = notices.Joined();
    EXPECT_NE(ids[0], ids[1]);
    first->ClearQueue();
    second->ClearQueue();

    NetMsg::SetPlayerID toSecond(22);
    ASSERT_TRUE(host.SendTo(ids[1], nettest::MessageBytes(toSecond)));
    // Sending to 0 or to an id that was not handed out returns false; it must not fall back on
    // some other player.
    EXPECT_FALSE(host.SendTo(0, nettest::MessageBytes(toSecond)));
    EXPECT_FALSE(host.SendTo(ids[1] + 7, nettest::MessageBytes(toSecond)));
    ASSERT_TRUE(nettest::PumpUntil(*second, [&] { return second->GetQueueCount() == 1; }));
    EXPECT_EQ(nettest::QueuedTypes(*second), std::vector<uint32_t>{NetMsg::kSetPlayerID});

    ASSERT_TRUE(host.Drop(ids[0]));
    ASSERT_TRUE(nettest::PumpUntil(*first, [&] { return !first->IsConnected(); }));
    // The client's side is done by now; what is awaited here is the host's notice, which comes on
    // another thread.
    ASSERT_TRUE(nettest::PumpUntil(*first, [&] { return notices.Left().size() == 1; }));
    EXPECT_EQ(notices.Left(), std::vector<uint32_t>{ids[0]});
    EXPECT_EQ(nettest::QueuedTypes(*first), std::vector<uint32_t>{NetMsg::kConnectionLost});
    // An id is dead once its player has left: a second Drop and a send both return false.
    EXPECT_FALSE(host.Drop(ids[0]));
    EXPECT_FALSE(host.SendTo(ids[0], nettest::MessageBytes(toSecond)));
    EXPECT_EQ(host.Players(), 1u);
    // Nothing that happened to the first reached the second, which still takes what comes.
    ASSERT_TRUE(host.SendToAll(nettest::MessageBytes(toSecond)));
    // Two is the message sent to it alone plus this one, as its queue has not been cleared in
    // between.
    ASSERT_TRUE(nettest::PumpUntil(*second, [&] { return second->GetQueueCount() == 2; }));
    EXPECT_TRUE(second->IsConnected());
}

TEST_F(DirectPlayTest, AHostWithAnEmptyApplicationTextIsListedOnlyForAnEmptyName)
{
    dp::Host host(HostDesc(u""));
    ASSERT_TRUE(host.Start());
    PointAt(host);
    x::H<CustomDPClient> empty = Enumerating(u"");
    x::H<CustomDPClient> named = Enumerating(kName);
    ASSERT_TRUE(nettest::PumpUntil(*empty, [&] { return empty->GetServerList().Count() == 1; }));
    // An empty list means something only after queries have gone out, so the wait is for six of
    // them, counted over both clients, while named is being updated.
    ASSERT_TRUE(nettest::PumpUntil(*named, [&] { return host.EnumQueries() >= 6; }));
    EXPECT_EQ(named->GetServerList().Count(), 0u);
}

// A player over a bare socket that speaks the host's frames: it may read them or leave
// them lying.
class RawPlayer {
public:
    RawPlayer(uint16_t port, bool reads) : socket_(pf::net::OpenTcp())
    {
        if (!reads) {
            // A small window, so that a few frames fill what the kernel holds for it.
            const int small = 4096;
            // Set before Connect, because TCP settles the scaling of its window while connecting.
            setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
        // True when the request went out, not when the host has taken the player in; for that the
        // test waits for the join notice.
        connected = pf::net::Connect(socket_, pf::net::SocketAddress::Make({127, 0, 0, 1}, port)) &&
                    dp::wire::SendAll(socket_, dp::wire::MakeFrame(dp::wire::kConnectRequest,
                                                                   dp::wire::EncodeGuid(ne::kGameApplication)));
        if (reads && connected)
            reader_ = std::thread([this] { Read(); });
    }
    ~RawPlayer()
    {
        // Shutting the socket down ends a ReceiveFrame that waits for data, so the join need not
        // sit out its timeout. Closing comes last, or the reader could use a descriptor that
        // already belongs to something else.
        shutdown(socket_, SHUT_RDWR);
        if (reader_.joinable())
            reader_.join();
        pf::net::Close(socket_);
    }
    size_t DataBytes() const { return dataBytes_.load(); }

    bool connected = false;

private:
    void Read()
    {
        dp::wire::Kind kind{};
        dp::wire::Bytes fields;
        // Ends when no further frame can be read, by timeout or by the shutdown in the destructor.
        // Other kinds of frame are read but not counted, so the total can be compared with the
        // payload bytes sent.
        while (dp::wire::ReceiveFrame(socket_, 5000, kind, fields))
            if (kind == dp::wire::kData)
                dataBytes_ += fields.size();
    }

    pf::net::Socket socket_;
    std::atomic<size_t> dataBytes_{0};
    std::thread reader_;
};

// Passes the wire layer's lines on to the run log, where LogCapture can read them.
void LogToRunLog(const std::u16string& text) { x::LogOutput(text); }

TEST_F(DirectPlayTest, APlayerWhoTakesNothingIsDroppedAndTheOthersGetEverything)
{
    // The notices outlive the host: its end tells of every player still there.
    PlayerNotices notices;
    dp::Host host(HostDesc(kName));
    notices.Watch(host);
    ASSERT_TRUE(host.Start());
    test::LogCapture log;
    // In place before the players connect, and taken out at the end because it is not tied to this
    // host.
    dp::wire::SetLog(&LogToRunLog);
    RawPlayer stalled(host.Port(), false);
    RawPlayer reading(host.Port(), true);
    ASSERT_TRUE(stalled.connected && reading.connected);
    ASSERT_TRUE(test::WaitUntil([&] { return notices.Joined().size() == 2; }));
    // More than the kernel's buffers hold for the stalled one, less than its queue's bound.
    const std::vector<uint8_t> payload(64 * 1024, 0x5A);
    // 160 payloads of 65,536 bytes make 10,485,760 bytes for each player.
    constexpr size_t kPayloads = 160;
    for (size_t i = 0; i < kPayloads; ++i)
        ASSERT_TRUE(host.SendToAll(payload));
    // The reader's total is awaited first: it must be reached in full, whether or not the stalled
    // player has been dropped by then.
    ASSERT_TRUE(test::WaitUntil([&] { return reading.DataBytes() == kPayloads * payload.size(); }));
    ASSERT_TRUE(test::WaitUntil([&] { return notices.Left().size() == 1; }));
    EXPECT_EQ(host.Players(), 1u);
    EXPECT_NE(log.Text().find("DirectPlay: a player took nothing for 2 s, dropped"), std::string::npos) << log.Text();
    // After the drop the host still serves the other player, whose total grows to 161 payloads, or
    // 10,551,296 bytes.
    ASSERT_TRUE(host.SendToAll(payload));
    EXPECT_TRUE(test::WaitUntil([&] { return reading.DataBytes() == (kPayloads + 1) * payload.size(); }));
    dp::wire::SetLog(nullptr);
}

} // namespace
