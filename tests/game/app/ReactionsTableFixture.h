#pragma once
// The controller with the reactions installed and a recording referee published as the
// game's. A message object goes in through its own Process, as the protocol graph hands an
// accepted message on; what comes out is the referee's calls and the game log's new lines.
#include "game/app/reactions.h"
#include "game/physics/snooker_solver.h"
#include "game/protocol/message.h"
#include "game/table/frame_state_host.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_table.h"
#include "tests/game/app/GameFixture.h"
#include "tests/support/PhysicsTable.h"
#include "tests/support/RecordingReferee.h"

#include <memory>
#include <string>
#include <vector>

#ifdef VK_CLIENT_DATA_DIR

namespace gametest {

class ReactionsTableFixture : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        Build();
        saved_ = g::GameReferee;
        referee = std::make_unique<test::RecordingReferee>();
        g::GameReferee = referee.get();
        g::InstallReactions();
        MarkLog();
    }
    void TearDown() override
    {
        snMsg::ClearReactions();
        game.reset();
        g::GameReferee = saved_;
        referee.reset();
        table.Reset();
        GameFixture::TearDown();
    }

    static void Deliver(snMsg::Message& message) { message.Process(); }
    // The game log's lines written since the last call (or since the set-up).
    std::vector<std::string> NewLines()
    {
        const std::vector<std::string> lines = Lines(LogText());
        std::vector<std::string> fresh(lines.begin() + std::ptrdiff_t(std::min(seen_, lines.size())), lines.end());
        seen_ = lines.size();
        return fresh;
    }
    // The same as written, line ends included.
    std::string NewBytes()
    {
        const std::string text = LogText();
        std::string fresh = text.substr(std::min(seenBytes_, text.size()));
        MarkLog();
        return fresh;
    }
    void MarkLog()
    {
        const std::string text = LogText();
        seenBytes_ = text.size();
        seen_ = Lines(text).size();
    }
    // A table without a scene under the referee, its solver racked with the 22 balls, and
    // the referee's own operations run after they are written down.
    g::SnookerTable& GiveTable()
    {
        table = new g::SnookerTable;
        table->solver = new g::SnookerSolver;
        test::SetUpTable(*table->solver);
        test::RackBalls(*table->solver);
        table->balls.resize(size_t(table->solver->GetBallCount()));
        referee->SetTable(table.GetPtr());
        referee->forward = true;
        return *table;
    }
    // Lines of the referee's own log (UTF-16 behind its byte-order mark) that hold the text.
    std::vector<std::string> RefereeLogHolding(const std::string& part) const
    {
        const std::vector<uint8_t> bytes = folder.Read("clientRefferyLog.txt");
        std::string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(char(bytes[i]));   // the lines looked for are ASCII
        std::vector<std::string> out;
        for (const std::string& line : Lines(text))
            if (line.find(part) != std::string::npos)
                out.push_back(line);
        return out;
    }

    std::unique_ptr<test::RecordingReferee> referee;
    x::H<g::SnookerTable> table;

private:
    g::FrameStateHost* saved_ = nullptr;
    size_t seen_ = 0;
    size_t seenBytes_ = 0;
};

} // namespace gametest

#endif
