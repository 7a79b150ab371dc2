#pragma once
// A second player beside velkin: a bare protocol client logged in and waiting in the club
// "Bar" or at a table he opened, its messages taken in the background as a running client
// takes them.
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "tests/tools/gameserver/ScriptedClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velkinscreens {

class WaitingPlayer {
public:
    explicit WaitingPlayer(uint16_t port) : loopback_(port) {}
    ~WaitingPlayer()
    {
        stop_ = true;
        if (pump_.joinable())
            pump_.join();
    }
    WaitingPlayer(const WaitingPlayer&) = delete;
    WaitingPlayer& operator=(const WaitingPlayer&) = delete;

    // Connected, logged in and in the club; false with a test failure when not.
    bool EnterBar(const std::u16string& name, const std::u16string& password)
    {
        if (!Enter(name, password))
            return false;
        StartPump();
        return true;
    }
    // In the club, then at table #1 that he opened with these settings, waiting for an
    // opponent; false when he did not get there.
    bool OpenTable(const std::u16string& name, const std::u16string& password, const snMsg::GameRecord& game)
    {
        if (!Enter(name, password))
            return false;
        x::H<snMsg::JoinGameMessage> join(new snMsg::JoinGameMessage);
        client_.Send(*join);
        if (!gstest::PumpUntil({&client_}, [&] { return client_.Has("303 -1 substate=5"); }))
            return false;
        x::H<snMsg::GameSettingsMessage> settings(new snMsg::GameSettingsMessage);
        settings->game = game;
        client_.Send(*settings);
        if (!gstest::PumpUntil({&client_}, [&] { return client_.Has("303 -1 substate=7"); }))
            return false;
        StartPump();
        return true;
    }
    // A message sent by the background's thread, the one that talks to the server.
    void Send(const x::H<snMsg::Message>& message)
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        queue_.push_back(message);
    }

private:
    bool Enter(const std::u16string& name, const std::u16string& password)
    {
        client_.Connect();
        if (::testing::Test::HasFatalFailure())
            return false;
        client_.LogIn(name, password);
        x::H<snMsg::ClubProceedMessage> proceed(new snMsg::ClubProceedMessage);
        proceed->text = u"Bar";
        client_.Send(*proceed);
        const bool inClub = gstest::PumpUntil({&client_}, [&] { return client_.Has("325 5 players=1"); });
        EXPECT_TRUE(inClub) << "the second player did not reach the club";
        return inClub;
    }
    void StartPump()
    {
        pump_ = std::thread([this] {
            while (!stop_) {
                SendQueued();
                client_.Update();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    void SendQueued()
    {
        std::vector<x::H<snMsg::Message>> out;
        {
            std::lock_guard<std::mutex> lock(queueLock_);
            out.swap(queue_);
        }
        for (const x::H<snMsg::Message>& m : out)
            client_.Send(*m);
    }

    gstest::Loopback loopback_;
    gstest::ScriptedClient client_;
    std::atomic<bool> stop_{false};
    std::mutex queueLock_;
    std::vector<x::H<snMsg::Message>> queue_;
    std::thread pump_;
};

} // namespace velkinscreens
