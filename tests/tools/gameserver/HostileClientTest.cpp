// Hostile connections against the server: connections that never log in, that never
// finish asking to join, that guess passwords, that flood chat and lobby moves, that send
// what no frame holds or stop reading; and a server stopped while they keep sending.
#include "tests/tools/gameserver/HostileClient.h"
#include "tests/tools/gameserver/RawClient.h"
#include "tests/tools/gameserver/ServerFixture.h"

#include "game/protocol/catalogue.h"
#include "game/protocol/msg_login.h"
#include "game/protocol/msg_single.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using gstest::PumpUntil;
using gstest::RawClient;
using gstest::ScriptedClient;

class Hostile : public gstest::ServerTest {
protected:
    size_t Count(const std::string& text)
    {
        const std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }
    // Waits without pumping a client, at most the time.
    static bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds time = std::chrono::seconds(20))
    {
        return test::WaitUntil(done, time, std::chrono::milliseconds(10));
    }
    static x::H<snMsg::LoginMessage> Login(const std::u16string& name, const std::u16string& password)
    {
        x::H<snMsg::LoginMessage> login(new snMsg::LoginMessage);
        login->login = name;
        login->password = password;
        return login;
    }
};

TEST_F(Hostile, ConnectionsThatNeverLogInTakeNoPlayersPlaceAndAreDroppedAfterTheDeadline)
{
    options.keepAliveIntervalMs = 50;
    options.guard.loginDeadlineMs = 3000;
    StartServer();
    // More than the server has players' places, each answering its keep-alives.
    std::vector<std::unique_ptr<gstest::IdleClient>> idle;
    for (int i = 0; i < 20; ++i)
        idle.push_back(std::make_unique<gstest::IdleClient>(server->Port()));
    ASSERT_TRUE(WaitFor([&] { return Count("connection ") >= 20; })) << Log();
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(idle.begin(), idle.end(), [](const auto& c) { return c->Closed() || c->KeepAlives() > 0; });
    }));

    // A player still logs in.
    std::unique_ptr<ScriptedClient> ann = LoggedIn(u"Ann", u"annpass");
    EXPECT_NE(server->PlayerOf(u"Ann"), 0u) << Log();

    // The oldest went at once for the bound on those waiting; the rest at their deadline.
    EXPECT_GE(Count("connections wait for a login"), 4u) << Log();
    ASSERT_TRUE(WaitFor([&] { return std::all_of(idle.begin(), idle.end(), [](const auto& c) { return c->Closed(); }); }))
        << Log();
    EXPECT_GE(Count("not logged in within 3 s"), 1u) << Log();
    EXPECT_NE(server->PlayerOf(u"Ann"), 0u) << "the player stays";
}

TEST_F(Hostile, AConnectionThatLeavesItsLoginBehindHasTheDeadlineAgain)
{
    options.guard.loginDeadlineMs = 1000;
    StartServer();
    struct Case {
        const char* what;
        uint32_t leave;
    };
    for (const Case c : {Case{"disconnected", snMsg::DisconnectMessage::kId}, Case{"back to the login", snMsg::Return2LoginMessage::kId}}) {
        SCOPED_TRACE(c.what);
        RawClient raw(server->Port(), true);
        ASSERT_TRUE(raw.connected);
        raw.Send(*Login(u"Bob", u"bobpass"));
        ASSERT_TRUE(WaitFor([&] { return server->PlayerOf(u"Bob") != 0; })) << Log();
        // Logged in, the connection stays past the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_FALSE(raw.Closed());
        x::H<snMsg::Message> leave(snMsg::FindCatalogueEntry(c.leave)->make());
        raw.Send(*leave);
        ASSERT_TRUE(WaitFor([&] { return raw.Closed(); })) << Log();
        EXPECT_NE(Log().find("not logged in within 1 s"), std::string::npos) << Log();
    }
}

TEST_F(Hostile, ConnectionsThatNeverFinishAskingToJoinCostNoThreadAndAreDroppedInTime)
{
    options.guard.joinDeadlineMs = 1000;
    options.guard.maxJoining = 64;
    StartServer();
    const int before = gstest::ProcessThreads();
    std::vector<std::unique_ptr<gstest::Trickler>> tricklers;
    for (int i = 0; i < 150; ++i) {
        tricklers.push_back(std::make_unique<gstest::Trickler>(server->Port()));
        ASSERT_TRUE(tricklers.back()->connected);
    }
    // A byte from each every 100 ms, until the server has closed them all (20 s at most).
    int most = before;
    bool allClosed = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!allClosed && std::chrono::steady_clock::now() < end) {
        allClosed = true;
        for (auto& t : tricklers)
            allClosed = !t->Step() && allClosed;
        most = std::max(most, gstest::ProcessThreads());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(allClosed) << "a connection that never asks to join stays";
    EXPECT_LE(most - before, 8) << "threads for connections that have not joined";

    // A player is admitted at once after them.
    std::unique_ptr<ScriptedClient> ann = LoggedIn(u"Ann", u"annpass");
    EXPECT_NE(server->PlayerOf(u"Ann"), 0u);
}

TEST_F(Hostile, PasswordGuessesAreThrottledPerConnectionAndPerAccount)
{
    // Long enough for a client to connect within it on a loaded machine.
    options.guard.accountLockMs = 5000;
    StartServer();
    // One connection that guesses as fast as it can is dropped after three failures.
    RawClient guesser(server->Port(), true);
    ASSERT_TRUE(guesser.connected);
    for (int i = 0; i < 200 && !guesser.Closed(); ++i)
        guesser.Send(*Login(u"Ann", u"guess" + std::u16string(1, char16_t(u'a' + i % 26))));
    ASSERT_TRUE(WaitFor([&] { return guesser.Closed() && Count("connection 1 ends: dropped by the server") == 1; }))
        << Log();
    EXPECT_EQ(Count("login refused 1: Ann"), 2u) << "only two tries were looked at";
    EXPECT_EQ(Count("message 305 from 1 refused: login: another try within 1 s of a failed one"), 1u) << Log();
    EXPECT_EQ(Count("connection 1 dropped after 3 failed logins"), 1u) << Log();
    EXPECT_EQ(Count("connection 1 dropped after"), 1u) << "nothing more is taken from it";

    // More connections, two guesses each: the account locks after five failures, and
    // while it is locked not even the right password lets anyone in.
    for (int c = 0; c < 3; ++c) {
        RawClient next(server->Port(), true);
        ASSERT_TRUE(next.connected);
        next.Send(*Login(u"Ann", u"wrong1"));
        ASSERT_TRUE(next.WaitFor(snMsg::DisconnectMessage::kId, -1, 1, 5000));
        next.Send(*Login(u"Ann", u"wrong2"));
        ASSERT_TRUE(next.WaitFor(snMsg::DisconnectMessage::kId, -1, 2, 5000));
    }
    ASSERT_TRUE(WaitFor([&] { return Count("the account Ann is locked for 5 s after 5 failed logins") == 1; })) << Log();
    const auto locked = std::chrono::steady_clock::now();
    {
        ScriptedClient ann;
        ann.Connect();
        ann.LogIn(u"Ann", u"annpass");
        ASSERT_TRUE(PumpUntil({&ann}, [&] { return ann.Has("304"); }));
        EXPECT_TRUE(ann.Has("304 -1 text=Too many failed logins: try again later"));
        EXPECT_EQ(server->PlayerOf(u"Ann"), 0u);
    }
    // Once the lock is over the right password is taken again.
    std::this_thread::sleep_until(locked + std::chrono::milliseconds(5100));
    std::unique_ptr<ScriptedClient> ann = LoggedIn(u"Ann", u"annpass");
    EXPECT_NE(server->PlayerOf(u"Ann"), 0u) << Log();
}

TEST_F(Hostile, ChatAndLobbyMovesFasterThanTheirRateAreRefused)
{
    StartServer();
    std::unique_ptr<ScriptedClient> bob = InClub(u"Bob", u"bobpass");
    struct Case {
        const char* what;
        std::function<void(RawClient&)> send;
        uint32_t answer;     // what Bob (chat) or the sender (moves) receives
        size_t mostAnswers;  // the burst and what a second of refill may add
        const char* logged;
    };
    const Case cases[] = {
        {"chat",
         [](RawClient& raw) {
             x::H<snMsg::ChatTextMessage> chat(new snMsg::ChatTextMessage);
             chat->text = u"spam";
             raw.Send(*chat);
         },
         snMsg::ChatTextMessage::kId, 5 + 2, "chat faster than one every 1 s refused"},
        {"tables asked for",
         [](RawClient& raw) {
             x::H<snMsg::RefreshTablesMessage> refresh(new snMsg::RefreshTablesMessage);
             raw.Send(*refresh);
         },
         snMsg::TablesDataMessage::kId, 10 + 4, "lobby moves faster than one every 250 ms refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bob->Take();
        RawClient ann(server->Port(), true);
        ASSERT_TRUE(ann.connected);
        ann.Send(*Login(u"Ann", u"annpass"));
        x::H<snMsg::ClubProceedMessage> proceed(new snMsg::ClubProceedMessage);
        proceed->text = u"Bar";
        ann.Send(*proceed);
        ASSERT_TRUE(ann.WaitFor(snMsg::SubStateChangeMessage::kId, 0, 1, 5000)) << Log();
        const size_t before = ann.Count(c.answer);
        for (int i = 0; i < 40 && !ann.Closed(); ++i)
            c.send(ann);
        ASSERT_TRUE(WaitFor([&] {
            bob->Update();
            return ann.Closed();
        })) << "a flood ends in a drop";
        // What reached Bob has come once his own refresh is answered.
        bob->Send<snMsg::RefreshTablesMessage>();
        ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("318"); }));
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        const size_t answers = c.answer == snMsg::ChatTextMessage::kId
                                   ? std::count_if(bob->lines.begin(), bob->lines.end(),
                                                   [](const std::string& l) { return l.rfind("345 4 ansitext=Ann: spam", 0) == 0; })
                                   : ann.Count(c.answer) - before;
        EXPECT_GE(answers, 1u);
        EXPECT_LE(answers, c.mostAnswers);
        EXPECT_TRUE(WaitFor([&] { return server->PlayerOf(u"Ann") == 0; }));
        EXPECT_NE(server->PlayerOf(u"Bob"), 0u) << "untouched by the flood";
    }
}

TEST_F(Hostile, EverySessionTheTransportEndsIsLoggedWithItsReason)
{
    struct Case {
        const char* what;
        int32_t silenceMs;   // far from the send time-out where the other is the reason
        std::function<void(RawClient&, uint32_t player)> act;
        const char* why;
    };
    const Case cases[] = {
        {"a frame longer than any", 30000,
         [](RawClient& raw, uint32_t) { raw.SendRaw({0xFF, 0xFF, 0xFF, 0xFF, 5}); }, "ends: sent a frame length of 4294967295"},
        // It answers no keep-alive either: its silence is left long.
        {"a player that reads nothing", 60000,
         [this](RawClient&, uint32_t player) {
             x::H<snMsg::ChatTextMessage> bulk(new snMsg::ChatTextMessage);
             bulk->text.assign(32 * 1024, u'x');
             for (int i = 0; i < 200 && server->Push(player, *bulk); ++i) {
             }
         },
         "ends: took nothing for 2 s"},
        {"a player that answers nothing", 1500, [](RawClient&, uint32_t) {}, "ends: sent nothing whole for 1500 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        options.keepAliveIntervalMs = 50;
        options.silenceTimeoutMs = c.silenceMs;
        StartServer();
        RawClient raw(server->Port(), false);
        ASSERT_TRUE(raw.connected);
        raw.Send(*Login(u"Bob", u"bobpass"));
        ASSERT_TRUE(WaitFor([&] { return server->PlayerOf(u"Bob") != 0; })) << Log();
        const uint32_t bob = server->PlayerOf(u"Bob");
        c.act(raw, bob);
        const std::string line = "connection " + std::to_string(bob) + " " + c.why;
        ASSERT_TRUE(WaitFor([&] { return Log().find(line) != std::string::npos; }, std::chrono::seconds(30))) << Log();
        ASSERT_TRUE(WaitFor([&] { return server->PlayerOf(u"Bob") == 0; }));
        server.reset();
        loopback.reset();
    }
}

TEST_F(Hostile, TheServerStopsCleanlyWhileRefusedMessagesStillArrive)
{
    // Each round stops a server with connections in every state: one asking to join, one
    // admitted, one logged in, and several in the middle of a run of refused messages.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        StartServer();
        gstest::Trickler joining(server->Port());
        gstest::IdleClient admitted(server->Port());
        std::unique_ptr<ScriptedClient> ann = LoggedIn(u"Ann", u"annpass");
        std::vector<std::unique_ptr<RawClient>> refused;
        for (int i = 0; i < 4; ++i) {
            refused.push_back(std::make_unique<RawClient>(server->Port(), false));
            for (int k = 0; k < 9; ++k)
                refused.back()->SendPayload({});
        }
        ASSERT_TRUE(WaitFor([&] { return Count("refused: empty") >= 36u * (round + 1); })) << Log();
        std::atomic<bool> stop{false};
        std::thread flood([&] {
            for (int i = 0; i < 2000 && !stop; ++i)
                for (auto& r : refused)
                    r->SendPayload({});
        });
        // Stopped a little later each round, while the refusals arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 7));
        server.reset();
        stop = true;
        flood.join();
        loopback.reset();
    }
}

} // namespace
