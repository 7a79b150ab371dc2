#pragma once
// A game server on a port of the system's choosing with four accounts, one of each
// player type, a fixed time of day and two tables a club; scripted clients to drive it.
#include "tests/tools/gameserver/ScriptedClient.h"
#include "game/protocol/msg_table.h"
#include "tools/gameserver/server.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace gstest {

class ServerTest : public ::testing::Test {
protected:
    // Sets up and starts the server; a test may change the options first.
    void StartServer()
    {
        options.timeOfDay = [](int16_t& h, int16_t& m, int16_t& s) { h = 12, m = 34, s = 56; };
        options.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            log += line + "\n";
        };
        server = std::make_unique<gs::Server>(options);
        ASSERT_TRUE(server->Start());
        loopback = std::make_unique<Loopback>(server->Port());
    }

    void SetUp() override
    {
        options.port = 0;
        options.accounts = {{u"Ann", u"annpass", 4}, {u"Bob", u"bobpass", 2}, {u"Cid", u"cidpass", 3}, {u"Vic", u"", 1}};
        options.clubs = {u"Bar", u"Hall"};
        options.tablesPerClub = 2;
        options.finishedShotTimeoutMs = 60000;
    }

    // The server goes first: its last log lines still reach the fixture.
    void TearDown() override { server.reset(); }

    // A client connected and logged in, its messages up to the lobby taken.
    std::unique_ptr<ScriptedClient> LoggedIn(const std::u16string& name, const std::u16string& password)
    {
        auto client = std::make_unique<ScriptedClient>();
        client->Connect();
        client->LogIn(name, password);
        EXPECT_TRUE(PumpUntil({client.get()}, [&] { return client->Has("302 -1 hour=12 minute=34 second=56 procid=1"); }));
        client->Take();
        return client;
    }

    // A client logged in and in the club "Bar", its messages taken.
    std::unique_ptr<ScriptedClient> InClub(const std::u16string& name, const std::u16string& password)
    {
        std::unique_ptr<ScriptedClient> client = LoggedIn(name, password);
        x::H<snMsg::ClubProceedMessage> proceed(new snMsg::ClubProceedMessage);
        proceed->text = u"Bar";
        client->Send(*proceed);
        EXPECT_TRUE(PumpUntil({client.get()}, [&] { return client->Has("325 5"); }));
        client->Take();
        return client;
    }

    // Ann makes table 0 with the game given (public unless it says otherwise), Bob sits
    // beside her; the frame started, Ann to strike, Ann's lines up to her table taken.
    void SeatAnnAndBob(std::unique_ptr<ScriptedClient>& ann, std::unique_ptr<ScriptedClient>& bob,
                       snMsg::GameRecord game)
    {
        ann = InClub(u"Ann", u"annpass");
        bob = InClub(u"Bob", u"bobpass");
        x::H<snMsg::JoinGameMessage> join(new snMsg::JoinGameMessage);
        ann->Send(*join);
        ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("303 -1 substate=5"); }));
        x::H<snMsg::GameSettingsMessage> settings(new snMsg::GameSettingsMessage);
        settings->game = game;
        ann->Send(*settings);
        ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("303 -1 substate=7"); }));
        ann->Take();
        join->team = 1;
        bob->Send(*join);
        ASSERT_TRUE(PumpUntil({ann.get(), bob.get()},
                              [&] { return ann->Has("303 -1 substate=8") && bob->Has("303 -1 substate=9"); }));
    }

    std::string Log()
    {
        std::lock_guard lock(logMutex);
        return log;
    }

    gs::ServerOptions options;
    std::unique_ptr<gs::Server> server;
    std::unique_ptr<Loopback> loopback;
    std::mutex logMutex;
    std::string log;
};

} // namespace gstest
