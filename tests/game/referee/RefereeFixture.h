#pragma once
// The referee as the game-table screen has it: the table object loaded from its folder
// (TableLoadFixture: recording device, data folder as the current folder, scripted
// mouse, manual clock) hands itself to the referee; the HUD is a small layout holding
// every window the referee drives; the room and the game's callbacks are recorded; the
// console values are a table the test sets.
#include "base/xObjectXml.h"
#include "engine/scene/zoArcBallCameraManipulator.h"
#include "game/physics/snooker_solver.h"
#include "game/protocol/enums.h"
#include "game/referee/snooker_game_referee.h"
#include "game/table/game_callbacks.h"
#include "game/table/hud_window.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_cue.h"
#include "game/table/snooker_room.h"
#include "game/table/snooker_table.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptVar.h"
#include "tests/game/table/TableLoadFixture.h"
#include "platform/input/pfKeyCodes.h"
#include "tests/support/ConsoleValuesTable.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxProgress.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace refereetest {

using V3 = x::Vector3_<float>;

// Every HUD window the referee reaches by id; the score panel comes before the join
// panel, whose labels share the seat ids.
inline std::string HudLayout()
{
    auto labels = [](std::initializer_list<int> ids) {
        std::string s;
        for (int id : ids)
            s += "<GfxLabel id=\"" + std::to_string(id) + "\"/>";
        return s;
    };
    std::string icons;
    for (int id = 41; id <= 47; ++id)
        icons += "<GfxImage id=\"" + std::to_string(id) + "\"/>";
    std::string buttons;
    for (int id = 50; id <= 53; ++id)
        buttons += "<GfxButton id=\"" + std::to_string(id) + "\"/>";
    return "<Window id=\"1\"><childs>" + labels({9, 10}) + icons +
           "<GfxProgress id=\"30\"/><GProgressCtrl id=\"54\"/><GfxEdit id=\"401\"/>"
           "<Window id=\"103\"><childs>" +
           labels({0, 1, 2, 3, 11, 14, 17, 90, 91}) +
           "<GfxImage id=\"15\"/><GfxImage id=\"16\"/></childs></Window>"
           "<Window id=\"106\"><childs>" +
           labels({0, 1, 2, 3}) + buttons + "</childs></Window></childs></Window>";
}

// The room's break notices, in order.
class RecordingRoom : public g::SnookerRoom {
public:
    void OnBreakChanged(float, int32_t oldBreak, int32_t newBreak) override
    {
        calls.push_back("changed " + std::to_string(oldBreak) + " " + std::to_string(newBreak));
    }
    void OnBreakEnded(float, int32_t breakScore) override { calls.push_back("ended " + std::to_string(breakScore)); }
    std::vector<std::string> calls;
};

inline int& FinishedPlayshots()
{
    static int count = 0;
    return count;
}

class RefereeTest : public tabletest::TableLoadTest {
protected:
    void SetUp() override
    {
        TableLoadTest::SetUp();
        values.emplace();
        folder.Write("scene/hud.xml", HudLayout());
        hud = x::LoadObject<ui::Window>(u"scene\\hud.xml");
        ASSERT_TRUE(hud);
        g::SetHudWindow(hud.GetPtr());
        FinishedPlayshots() = 0;
        g::GameCallbacks.finishedPlayshot = [] { ++FinishedPlayshots(); };
        ref = std::make_unique<g::SnookerGameReferee>();
        g::GameReferee = ref.get();
    }
    void TearDown() override
    {
        ref.reset();
        g::GameReferee = nullptr;
        g::SetHudWindow(nullptr);
        hud.Reset();
        values.reset();
        TableLoadTest::TearDown();
    }

    // The table loaded and given to the referee, as the screen's scene load does.
    g::SnookerTable& Table(const test::TableSceneOptions& o = {})
    {
        g::SnookerTable& t = LoadedTable(o);
        EXPECT_EQ(ref->GetTable(), &t);
        return t;
    }
    // A network game of two or four seats, every seat taken.
    void SeatPlayers(int32_t seats, bool local = false)
    {
        ASSERT_TRUE(ref->SetupGame(seats, local));
        const char16_t* names[] = {u"ann", u"bob", u"cid", u"dan"};
        for (int32_t s = 0; s < seats; ++s)
            ASSERT_TRUE(ref->AddPlayer(s, names[s], EPlayerType_Member, false, u"", u""));
    }

    // A practice frame of two on the loaded table, ann to play with the cue ball in hand.
    void StartPractice()
    {
        folder.Write("SnookerTable/Balls_LineUp.SFF", test::WriteLineUpScene({}, {}));
        Table();
        SeatPlayers(2, true);
        ASSERT_TRUE(ref->StartFrame(false));
        ASSERT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
    }

    ui::GfxLabel* Label(int32_t id, int32_t parent = 1) const
    {
        ui::Window* p = hud->FindChild(parent);
        return p ? x::DynamicCast<ui::GfxLabel>(p->FindChild(id)) : nullptr;
    }
    std::u16string Text(int32_t id, int32_t parent = 1) const
    {
        ui::GfxLabel* l = Label(id, parent);
        return l ? l->text.str : u"<none>";
    }
    x::Color4_<float> TextColour(int32_t id, int32_t parent = 1) const
    {
        return Label(id, parent)->text.color.GetOffset();
    }
    bool Shown(int32_t id, int32_t parent = 1) const
    {
        ui::Window* p = hud->FindChild(parent);
        ui::Window* w = p ? p->FindChild(id) : nullptr;
        return w && w->IsVisible();
    }
    bool ArcBallSwitch() const
    {
        auto* var = environment->FindVar<x::script::BoolVar>(u"misc:arcBall");
        return var && var->Get();
    }
    void SetArcBallSwitch(bool on) { SetBool(u"misc:arcBall", on); }
    bool Potted(int32_t ball) const
    {
        bool moving = false, potted = false;
        table->solver->GetBallState(ball, moving, potted);
        return potted;
    }
    // A log file of the folder as text: its byte-order mark left out, its line ends "\n".
    std::u16string LogText(const std::string& name) const
    {
        const std::vector<uint8_t> bytes = folder.Read(name);
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            if (const char16_t c = char16_t(bytes[i] | bytes[i + 1] << 8); c != u'\r')
                text.push_back(c);
        return text;
    }
    std::u16string RefereeLog() const { return LogText("clientRefferyLog.txt"); }
    // Frames of the table until every ball rests, at most a minute of play.
    void PlayOut()
    {
        for (int i = 0; i < 3600; ++i) {
            zo::FrameTime = 1.0f / 60;
            table->Update();
            if (!table->solver->IsAnyBallMoving() && table->cue->GetState() != g::SnookerCue::Swinging &&
                table->cue->GetState() != g::SnookerCue::FollowThrough && i > 2)
                return;
        }
        ADD_FAILURE() << "the balls never came to rest";
    }

    x::H<ui::Window> hud;
    std::unique_ptr<g::SnookerGameReferee> ref;
    std::optional<test::ConsoleValuesTable> values;
};

} // namespace refereetest
