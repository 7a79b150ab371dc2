// The club's panels: the focus back on the menu button that opened one (or on the menu's
// first control when that button is gone), the bar's chat emptied at every visit and its
// Refresh that asks for nothing, the notice board's news asked for at each visit and
// kept until new ones arrive, and a copy that keeps its club.
#include "GameFixture.h"

#include "engine/scene/zoCamera.h"
#include "game/app/club/club_bar.h"
#include "game/app/club/club_news.h"
#include "game/app/windows/player_list.h"
#include "game/app/screens/state_club.h"
#include "game/app/windows/wnd_chat.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxMultilineText.h"

#ifdef VK_CLIENT_DATA_DIR

namespace clubsubstatetest {

using gametest::GameFixture;

// Upper bound on the frames Go runs for one change of panel. A panel that never arrives fails the
// assertion there instead of looping forever.
constexpr int kFlightFrames = 600;
// The message id the notice board tests expect in front->sent, once for each visit or Refresh.
constexpr uint32_t kNewsRequest = 347;

class ClubSubStateTest : public GameFixture {
protected:
    // The state and its panels are looked up once and held as plain pointers. A panel of another
    // class comes back null from the cast and ends the setup.
    void SetUp() override
    {
        GameFixture::SetUp();
        zo::Camera::current = x::H<zo::Camera>(new zo::Camera);
        Build();
        club = dynamic_cast<g::ClubState*>(game->GetState(g::kStateClub));
        ASSERT_NE(club, nullptr);
        bar = dynamic_cast<g::ClubSubState_Bar*>(club->GetSubState(g::Mode_Bar));
        news = dynamic_cast<g::ClubSubState_News*>(club->GetSubState(g::Mode_NoticeBoard));
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(news, nullptr);
    }
    void TearDown() override
    {
        club = nullptr;
        GameFixture::TearDown();
        // The camera is a global, so it would otherwise stay set for the next test.
        zo::Camera::current = nullptr;
    }
    // Pass true when a test reads what was sent: the connection is made before the club is
    // entered. A failed ASSERT here leaves only this helper, and the test body runs on.
    void Enter(bool online = false)
    {
        if (online) {
            game->SetUpToDate(true);
            Online();
            ASSERT_NE(front, nullptr);
        }
        game->SetCredentials(u"player", u"secret");
        game->SetClub(u"Green Baize", 0);
        game->SetState(g::kStateClub);
        ASSERT_EQ(game->GetCurrentState(), club);
    }
    // Calls the state's command handlers directly, Back through OnCommand2 and the buttons through
    // OnCommand, then runs frames for as long as the mode is Mode_Invalid. If the mode is valid
    // straight after the command, no frame is run.
    void Go(int32_t command)
    {
        if (command == g::ClubState::kBackId)
            club->OnCommand2();
        else
            club->OnCommand(command);
        for (int i = 0; i < kFlightFrames && club->GetMode() == g::Mode_Invalid; ++i) {
            ++program->frameCount;
            Frame();
        }
        ASSERT_NE(club->GetMode(), g::Mode_Invalid);
    }
    // Looked up anew at each call, so it gives null once a button has been removed.
    ui::Window* Button(int32_t id) const { return club->GetMenu()->FindChild(id); }
    // Reads front, so it needs Enter(true) first. The ids come in sending order.
    std::vector<uint32_t> SentIds() const
    {
        std::vector<uint32_t> ids;
        for (const auto& s : front->sent)
            ids.push_back(s.id);
        return ids;
    }

    g::ClubState* club = nullptr;
    g::ClubSubState_Bar* bar = nullptr;
    g::ClubSubState_News* news = nullptr;
};

TEST_F(ClubSubStateTest, ThePanelsCarryTheirTextsAndStandInTheMenuOnlyAtTheirPlace)
{
    auto title = [](ui::Window* panel) {
        auto* label = x::DynamicCast<ui::GfxLabel>(panel->FindChild(g::ClubSubState::kTitleId));
        return label ? test::Narrow(label->text.str) : "<none>";
    };
    EXPECT_EQ(title(bar), "Bar");
    EXPECT_EQ(title(news), "Notice board");
    EXPECT_NE(x::DynamicCast<g::PlayerList>(bar->FindChild(g::ClubSubState_Bar::kPlayersId)), nullptr)
        << "the placeholder became a player list";
    EXPECT_EQ(x::DynamicCast<g::PlayerList>(bar->FindChild(g::ClubSubState_Bar::kPlayersId))->GetMode(), 2);
    Enter();
    EXPECT_EQ(club->GetMenu()->IndexOfChild(bar), -1);
    Go(g::ClubState::kBarId);
    EXPECT_EQ(club->GetMenu()->IndexOfChild(bar), 1) << "behind the first child";
    Go(g::ClubState::kBackId);
    EXPECT_EQ(club->GetMenu()->IndexOfChild(bar), -1);
}

TEST_F(ClubSubStateTest, LeavingAPanelGivesTheFocusBackToTheButtonThatOpenedIt)
{
    Enter();
    // Go sends the command without a click, so the focus has to be put on the button by hand.
    ASSERT_TRUE(Button(g::ClubState::kNoticeBoardId)->SetFocus());
    Go(g::ClubState::kNoticeBoardId);
    // Without this check the last one would also pass if the focus had never left the button.
    EXPECT_NE(ui::FocusWindow, Button(g::ClubState::kNoticeBoardId));
    Go(g::ClubState::kBackId);
    EXPECT_EQ(ui::FocusWindow, Button(g::ClubState::kNoticeBoardId));
}

TEST_F(ClubSubStateTest, WhenTheOpeningButtonIsGoneTheFocusGoesToTheMenusFirstControl)
{
    Enter();
    ASSERT_TRUE(Button(g::ClubState::kBarId)->SetFocus());
    Go(g::ClubState::kBarId);
    // The buttons are children of the menu's first child, not of the menu itself, so the removal
    // needs the index within that child.
    ui::Window* buttons = club->GetMenu()->GetFirstChild();
    buttons->RemoveChildren(buttons->IndexOfChild(Button(g::ClubState::kBarId)), 1);
    buttons->CompactChildren();
    ASSERT_EQ(Button(g::ClubState::kBarId), nullptr);
    Go(g::ClubState::kBackId);
    EXPECT_EQ(ui::FocusWindow, Button(g::ClubState::kTablesId));
}

TEST_F(ClubSubStateTest, TheBarEmptiesItsChatAtEveryVisitAndItsRefreshAsksForNothing)
{
    Enter(true);
    Go(g::ClubState::kBarId);
    // The pointer is kept over both visits, so the later checks look at the same history window.
    ui::GfxMultilineText* history = bar->GetChat() ? bar->GetChat()->GetHistory() : nullptr;
    ASSERT_NE(history, nullptr);
    history->AddLine(u"player: good evening");
    // Drops what was sent on going online and entering, so that only Refresh is measured.
    front->sent.clear();
    club->Refresh();
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{});
    EXPECT_EQ(history->lines.size(), 1u) << "Refresh leaves the chat";
    Go(g::ClubState::kBackId);
    // The line survives leaving, which shows that the emptying belongs to the next arrival.
    EXPECT_EQ(history->lines.size(), 1u) << "kept while away";
    Go(g::ClubState::kBarId);
    EXPECT_TRUE(history->lines.empty());
}

TEST_F(ClubSubStateTest, TheNoticeBoardAsksAtEveryVisitAndKeepsItsNewsUntilNewOnesArrive)
{
    Enter(true);
    front->sent.clear();
    Go(g::ClubState::kNoticeBoardId);
    // The braces make a list of one element, the id 347, not 347 zeros.
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{kNewsRequest}) << "on arrival";
    ui::GfxMultilineText* text = news->GetText();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->lines.empty());
    // Hands the text to the game directly in place of an answer to the request.
    game->SetNewsText(u"Friday: the club's final.");
    ASSERT_EQ(text->lines.size(), 1u);
    EXPECT_EQ(test::Narrow(text->lines[0]), "Friday: the club's final.");

    front->sent.clear();
    club->Refresh();
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{kNewsRequest}) << "on Refresh";
    Go(g::ClubState::kBackId);
    front->sent.clear();
    Go(g::ClubState::kNoticeBoardId);
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{kNewsRequest});
    ASSERT_EQ(text->lines.size(), 1u) << "the last news until the answer";
    game->SetNewsText(u"Saturday: closed.");
    // Still one line: the new text replaces Friday's instead of following it.
    ASSERT_EQ(text->lines.size(), 1u);
    EXPECT_EQ(test::Narrow(text->lines[0]), "Saturday: closed.");
}

TEST_F(ClubSubStateTest, ACopyIsOfItsClassAndKeepsItsClub)
{
    // Set on the source before cloning, so the copy's value can be compared with it.
    news->updateTimeout = 2.5f;
    x::H<ui::Window> copy(news->Clone());
    auto* board = x::DynamicCast<g::ClubSubState_News>(copy.GetPtr());
    ASSERT_NE(board, nullptr);
    // The same pointer is expected: the copy refers to the existing club and has none of its own.
    EXPECT_EQ(board->GetParentState(), club);
    EXPECT_FLOAT_EQ(board->updateTimeout, 2.5f);
    EXPECT_TRUE(board->CanShowHint());
    x::H<ui::Window> barCopy(bar->Clone());
    auto* copiedBar = x::DynamicCast<g::ClubSubState_Bar>(barCopy.GetPtr());
    ASSERT_NE(copiedBar, nullptr);
    EXPECT_EQ(copiedBar->GetParentState(), club);
    EXPECT_FALSE(copiedBar->CanShowHint());
}

} // namespace clubsubstatetest

#endif
