#pragma once
// The controller over the default data, online through a scripted client (the protocol
// graph built, every reaction installed), with a referee that writes down each call
// published as the game's referee. A message is delivered straight to its reaction, or
// through the graph as the receive path hands it on; the game log's lines written since
// a mark are read back. A bare table of balls may be put under the referee.
#include "GameFixture.h"

#include "game/app/net/reactions.h"
#include "game/protocol/message.h"
#include "game/protocol/state_graph.h"
#include "game/table/frame_state_host.h"
#include "game/table/snooker_table.h"
#include "tests/support/BareTable.h"
#include "tests/support/RecordingReferee.h"

#include <filesystem>
#include <string>
#include <vector>

#ifdef VK_CLIENT_DATA_DIR

namespace gametest {

class ReactionsFixture : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        std::filesystem::remove(folder.Native("params.xml"));
        Build();
        game->onChat = [this](const std::u16string& line) { chat.push_back(test::Narrow(line)); };
        game->SetUpToDate(true);
        game->SetCredentials(u"me", u"pw");
        ASSERT_NO_FATAL_FAILURE(Online());
        savedReferee_ = g::GameReferee;
        g::GameReferee = &referee;
        Mark();
    }
    void TearDown() override
    {
        g::GameReferee = savedReferee_;
        GameFixture::TearDown();
        // The reactions are the process's: the next suite starts without them.
        snMsg::ClearReactions();
    }

    // Its reaction runs at once, whatever the protocol state accepts.
    template <class M>
    void Deliver(M& message)
    {
        message.Process();
    }
    // Through the protocol graph: it runs only where the current filter accepts it.
    bool Dispatch(snMsg::Message& message)
    {
        return snMsg::currentState && snMsg::currentState->Dispatch(&message);
    }
    template <class M>
    static x::H<M> Make()
    {
        return x::H<M>(new M);
    }

    // From here on LogSince, Chat and Sent start afresh.
    void Mark()
    {
        MarkLog();
        chat.clear();
        referee.calls.clear();
        front->sent.clear();
    }
    // From here on only the game log starts afresh.
    void MarkLog() { logMark_ = LogText().size(); }
    // The game log as written since the mark, line ends and all.
    std::string LogBytesSince() const { return LogText().substr(logMark_); }
    std::vector<std::string> LogSince() const { return Lines(LogBytesSince()); }
    // The same, and the log marked anew: each call reads on from the last.
    std::string NewBytes()
    {
        std::string fresh = LogBytesSince();
        MarkLog();
        return fresh;
    }
    std::vector<std::string> NewLines() { return Lines(NewBytes()); }
    std::vector<uint32_t> SentIds() const
    {
        std::vector<uint32_t> ids;
        for (const auto& s : front->sent)
            ids.push_back(s.id);
        return ids;
    }
    // The program state asked for: current when it was built, else the controller's own
    // box says it never was (over a screen that can show it).
    void ExpectProgramState(int32_t id)
    {
        if (game->GetState(id)) {
            EXPECT_EQ(game->GetStateId(), id);
            return;
        }
        EXPECT_NE(game->GetStateId(), id);
        if (game->GetCurrentState()->GetMenu())
            EXPECT_EQ(BoxText(), "Uninitialized state: " + std::to_string(id) + ".");
    }
    // Enters a program state, as the server's moves would; false when it is not built.
    bool Enter(int32_t id)
    {
        if (!game->GetState(id))
            return false;
        game->SetState(id);
        Mark();
        return game->GetStateId() == id;
    }
    int32_t ProtocolState() const { return snMsg::currentState ? snMsg::currentState->GetId() : -1; }
    int32_t ProtocolSubState(int32_t target = -1) const
    {
        snMsg::State* state = snMsg::currentState ? snMsg::currentState->FindChild(target) : nullptr;
        snMsg::SubState* sub = state ? state->GetCurrentSubState() : nullptr;
        return sub ? sub->GetId() : -1;
    }
    void CloseBox()
    {
        if (ui::GfxDialog* box = game->GetMessageBox(); box && box->IsActiveModal())
            box->Close();
    }
    // A bare table of balls under the referee, and the referee's own operations run after
    // they are written down.
    g::SnookerTable& GiveTable()
    {
        table = test::MakeBareTable();
        referee.SetTable(table.GetPtr());
        referee.forward = true;
        return *table;
    }

    // Before the referee: it lets go of its table as it goes.
    x::H<g::SnookerTable> table;
    test::RecordingReferee referee;
    std::vector<std::string> chat;

private:
    g::FrameStateHost* savedReferee_ = nullptr;
    size_t logMark_ = 0;
};

} // namespace gametest

#endif
