// The player information page: what it shows before and after the server's answer, each
// value's text, the warnings page and the level switch.
#include "ReactionsFixture.h"

#include "game/app/windows/wnd_player_info.h"
#include "game/protocol/msg_players.h"
#include "platform/os/pfDateFormat.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxComboBox.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxMultilineText.h"

#include <functional>
#include <map>
#include <set>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::ReactionsFixture;

// The windows that hold values, as opposed to captions. A caption has the id just below its value:
// 1000 labels 1001, 1410 labels 1411. A value added to the page belongs in this list, or the
// sweeps over the page will miss it.
constexpr int32_t kValueIds[] = {1001, 1003, 1005, 1007, 1009, 1011, 1101, 1103, 1105, 1107, 1201, 1203,
                                 1301, 1303, 1305, 1401, 1403, 1405, 1407, 1409, 1411, 1501, 1503, 1505};
// The 13 values that differ between the amateur and the professional level. The other 11, such as
// name, ranking and kicks, must not react to the level switch.
constexpr int32_t kLevelIds[] = {1101, 1103, 1105, 1107, 1301, 1303, 1305, 1401, 1403, 1405, 1407, 1409, 1411};

// Tests the page through the route the game uses: ShowPlayerInfo sends the request, Deliver hands
// over an answer as if the server had sent it, and the texts are then read back by window id. The
// page belongs to the controller, so the pointer here is just borrowed, and texts from one
// delivery stay until something rewrites them. NA holds the looked-up text for a value that is not
// available.
class PlayerInfoPageTest : public ReactionsFixture {
protected:
    void SetUp() override
    {
        // Set before the controller is built, with a fixed pattern, so the date texts do not
        // depend on the machine's settings.
        pf::SetDateFormat(pf::MakePatternDateFormat("%d.%m.%Y"));
        ReactionsFixture::SetUp();
        page = game->GetPlayerInfoDialog();
        ASSERT_NE(page, nullptr);
        NA = g::Lookup(u"UI.Game.Text.NA");
    }
    void TearDown() override
    {
        ReactionsFixture::TearDown();
        // The format is shared by the whole process, so it is withdrawn here, once the fixture
        // that used it is down.
        pf::SetDateFormat(nullptr);
    }
    std::u16string Value(int32_t id) const
    {
        auto* label = ui::FindChildAs<ui::GfxLabel>(page, id);
        return label ? label->text.str : u"<none>";
    }
    ui::GfxComboBox* Level() const { return ui::FindChildAs<ui::GfxComboBox>(page, 1600); }
    ui::GfxButton* WarningsButton() const { return ui::FindChildAs<ui::GfxButton>(page, 1700); }
    // An answer in which every value is told apart from the others.
    static x::H<snMsg::FullInfoMessage> Answer()
    {
        // Amateur values count from 1 and professional ones from 100, so a text reveals both its
        // array and its index: 5 is amateur[4], 104 is professional[4]. One loop fills both, so
        // professional must be at least as long as amateur.
        auto m = Make<snMsg::FullInfoMessage>();
        for (size_t i = 0; i < m->amateur.size(); ++i) {
            m->amateur[i] = int32_t(i + 1);
            m->professional[i] = int32_t(100 + i);
        }
        m->name = u"Ann";
        // The order is year, month, a field left at 0, then the day: this is 15 March 1980.
        m->birthday = {1980, 3, 0, 15, 0, 0, 0, 0};
        m->memberSince = {2004, 12, 0, 1, 0, 0, 0, 0};
        m->sex = 0;
        m->country = u"Wales";
        m->comment = u"hello";
        m->kicks = 2;
        m->warnings = 1;
        m->gamesCancelled = 4;
        return m;
    }
    // The ranking travels in thirdInteger of the player record.
    void StoreAnn(int32_t ranking, int32_t rating)
    {
        g::PlayerInfo ann;
        ann.name = u"Ann";
        ann.thirdInteger = ranking;
        ann.rating = rating;
        game->StorePlayer(ann);
    }

    ui::GfxDialog* page = nullptr;
    std::u16string NA;
};

TEST_F(PlayerInfoPageTest, TheBuiltPageHasItsCaptionsItsLevelsAndOnlyOk)
{
    const std::map<int32_t, const char16_t*> captions = {
        {1000, u"UI.Game.PlayerInfo.Name"}, {1010, u"UI.Game.PlayerInfo.Comment"},
        {1106, u"UI.Game.PlayerInfo.TCQuaterFinals"}, {1410, u"UI.Game.PlayerInfo.n147s"},
        {1504, u"UI.Game.PlayerInfo.GamesCancelled"}, {1601, u"UI.Game.PlayerInfo.StatTitle"},
    };
    for (const auto& [id, key] : captions)
        EXPECT_EQ(Value(id), g::Lookup(key)) << id;
    ASSERT_NE(Level(), nullptr);
    EXPECT_EQ(Level()->GetSelectedItem(), 0);
    EXPECT_EQ(Level()->GetSelectedText(), g::Lookup(u"UI.Game.Difficulty.Amateur"));
    ASSERT_NE(WarningsButton(), nullptr);
    EXPECT_EQ(WarningsButton()->text.str, g::Lookup(u"UI.Game.PlayerInfo.BtnWarnings"));
    EXPECT_TRUE(page->buttonOk->IsVisible());
    // The page may have no cancel button or a hidden one. Both count as offering just OK.
    EXPECT_FALSE(page->buttonCancel && page->buttonCancel->IsVisible());
    EXPECT_EQ(page->buttonOk->text.str, g::Lookup(u"UI.MessageBox.Ok"));
    EXPECT_TRUE(page->GetClass()->IsKindOf(g::WndPlayerInfo::GetStaticClass()));
}

TEST_F(PlayerInfoPageTest, OpeningAsksTheServerAndShowsNotAvailableUnderTheName)
{
    // Without these older values the check below would pass on a page that was never filled. With
    // them it proves that opening wipes the page.
    game->SetPlayerInfo(*Answer(), {}, 1, 1, 1);   // an earlier player's values
    game->ShowPlayerInfo(u"Bob");
    ASSERT_EQ(front->sent.size(), 1u);
    EXPECT_EQ(front->sent[0].id, 358u);
    EXPECT_NE(front->sent[0].fields.find("Bob"), std::string::npos);
    for (int32_t id : kValueIds)
        EXPECT_EQ(Value(id), NA) << id;
    // The name asked for goes to the dialog's label at once, while the name value itself, 1001,
    // waits for the answer.
    EXPECT_EQ(page->label->text.str, u"Bob");
    EXPECT_TRUE(page->IsActiveModal());
}

TEST_F(PlayerInfoPageTest, EachValueOfTheAnswerHasItsText)
{
    // Each case alters one field of a fresh answer and names the window to read. Zero and negative
    // numbers follow different rules by value: a streak of 0 is not available but -3 is shown,
    // kicks of 0 are shown but -1 is not available. The 147s are written as an unsigned number of
    // 32 bits, so -1 appears as 4294967295. A date needs a real calendar day, so 30 February
    // counts as none.
    struct Case {
        const char* what;
        std::function<void(snMsg::FullInfoMessage&)> change;
        int32_t id;
        std::u16string text;   // empty: the text of "UI.Game.Text.NA"
    } cases[] = {
        {"name", [](auto&) {}, 1001, u"Ann"},
        {"no name", [](auto& m) { m.name.clear(); }, 1001, u""},
        {"birthday", [](auto&) {}, 1003, u"15.03.1980"},
        {"birthday of year 0", [](auto& m) { m.birthday.year = 0; }, 1003, u""},
        {"birthday the calendar lacks", [](auto& m) { m.birthday = {2005, 2, 0, 30}; }, 1003, u""},
        {"birthday month 13", [](auto& m) { m.birthday = {2005, 13, 0, 1}; }, 1003, u""},
        {"member since", [](auto&) {}, 1005, u"01.12.2004"},
        {"member since year 0", [](auto& m) { m.memberSince = {}; }, 1005, u""},
        {"sex -1", [](auto& m) { m.sex = -1; }, 1007, u""},
        {"sex 0", [](auto&) {}, 1007, g::Lookup(u"UI.Game.Text.SexFemale")},
        {"sex 1", [](auto& m) { m.sex = 1; }, 1007, g::Lookup(u"UI.Game.Text.SexMale")},
        {"sex 7", [](auto& m) { m.sex = 7; }, 1007, g::Lookup(u"UI.Game.Text.SexMale")},
        {"country", [](auto&) {}, 1009, u"Wales"},
        {"no country", [](auto& m) { m.country.clear(); }, 1009, u""},
        {"no comment", [](auto& m) { m.comment.clear(); }, 1011, u""},
        {"won", [](auto&) {}, 1101, u"1"},
        {"won 0", [](auto& m) { m.amateur[0] = 0; }, 1101, u"0"},
        {"games played", [](auto&) {}, 1301, u"6"},
        {"streak", [](auto&) {}, 1401, u"5"},
        {"streak 0", [](auto& m) { m.amateur[4] = 0; }, 1401, u""},
        {"streak -3", [](auto& m) { m.amateur[4] = -3; }, 1401, u"-3"},
        {"highest break", [](auto&) {}, 1403, u"9"},
        {"centuries", [](auto&) {}, 1409, u"12"},
        {"147s", [](auto&) {}, 1411, u"13"},
        {"147s of -1", [](auto& m) { m.amateur[12] = -1; }, 1411, u"4294967295"},
        {"kicks", [](auto&) {}, 1501, u"2"},
        {"kicks 0", [](auto& m) { m.kicks = 0; }, 1501, u"0"},
        {"kicks -1", [](auto& m) { m.kicks = -1; }, 1501, u""},
        {"warnings", [](auto&) {}, 1503, u"1"},
        {"games cancelled", [](auto&) {}, 1505, u"4"},
        {"games cancelled -2", [](auto& m) { m.gamesCancelled = -2; }, 1505, u""},
    };
    game->ShowPlayerInfo(u"Ann");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so that one case's change does not carry over into the next.
        x::H<snMsg::FullInfoMessage> m = Answer();
        c.change(*m);
        Deliver(*m);
        EXPECT_EQ(Value(c.id), c.text.empty() ? NA : c.text);
    }
}

TEST_F(PlayerInfoPageTest, RankingAndRatingComeFromThePlayerOnlineUnderThePagesName)
{
    // Neither value is part of the answer. Both come from the stored record of the player, where 0
    // is a real value and -1 means none. In the last case nobody is stored, so its 12 and 1500
    // must not appear.
    struct Case {
        const char* what;
        bool online;
        int32_t ranking, rating;
        std::u16string rankingText, ratingText;   // empty: not available
    } cases[] = {
        {"online", true, 12, 1500, u"12", u"1500"},
        {"ranked 0", true, 0, 0, u"0", u"0"},
        {"not ranked", true, -1, 1500, u"", u"1500"},
        {"no rating", true, 3, -1, u"3", u""},
        {"not online", false, 12, 1500, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the record left by the previous case, which the case without an online player
        // would otherwise still find.
        game->RemovePlayer(u"Ann");
        if (c.online)
            StoreAnn(c.ranking, c.rating);
        game->ShowPlayerInfo(u"Ann");
        Deliver(*Answer());
        EXPECT_EQ(Value(1201), c.rankingText.empty() ? NA : c.rankingText);
        EXPECT_EQ(Value(1203), c.ratingText.empty() ? NA : c.ratingText);
        // Closed so that the next pass opens the page anew and looks the player up under its name
        // again.
        page->Close();
    }
}

TEST_F(PlayerInfoPageTest, WarningsAreNumberedFromZeroAndNoWarningsDisableTheButton)
{
    // The lines live in the warnings dialog, which is never opened here: delivering an answer
    // fills it all the same.
    auto* lines = ui::FindChildAs<ui::GfxMultilineText>(game->GetPlayerWarningsDialog(), 4010);
    ASSERT_NE(lines, nullptr);
    x::H<snMsg::FullInfoMessage> m = Answer();
    m->warningTexts = {u"rude in chat", u"left a game"};
    Deliver(*m);
    EXPECT_EQ(lines->lines, (std::vector<std::u16string>{u"0. rude in chat", u"1. left a game"}));
    EXPECT_TRUE(WarningsButton()->enabled);

    // A player without warnings: the button cannot be used and the old lines stay.
    Deliver(*Answer());
    // The answer still has its warnings count at 1 but brings no texts, so it is the texts that
    // decide whether the button works.
    EXPECT_FALSE(WarningsButton()->enabled);
    EXPECT_EQ(lines->lines.size(), 2u);

    // One line replaces the two from before and the numbering starts at 0 again, so the lines are
    // not appended.
    m->warningTexts = {u"late"};
    Deliver(*m);
    EXPECT_EQ(lines->lines, std::vector<std::u16string>{u"0. late"});
}

TEST_F(PlayerInfoPageTest, TheWarningsButtonShowsTheWarningsOverThePage)
{
    x::H<snMsg::FullInfoMessage> m = Answer();
    m->warningTexts = {u"rude in chat"};
    game->ShowPlayerInfo(u"Ann");
    Deliver(*m);
    Frame();
    ClickOn(WarningsButton());
    ui::GfxDialog* warnings = game->GetPlayerWarningsDialog();
    ASSERT_TRUE(warnings->IsActiveModal());
    EXPECT_EQ(warnings->label->text.str, g::Lookup(u"UI.Game.PlayerInfo.TitleWarnings"));
    EXPECT_EQ(warnings->buttonOk->text.str, g::Lookup(u"UI.MessageBox.Close"));
    EXPECT_FALSE(warnings->buttonCancel && warnings->buttonCancel->IsVisible());
    // The warnings hang on the page itself as its modal child. That is why closing them below
    // gives the page back instead of closing both.
    EXPECT_EQ(page->modalChild.GetPtr(), warnings);
    ClickOn(warnings->buttonOk.GetPtr());
    EXPECT_FALSE(warnings->IsActiveModal());
    EXPECT_TRUE(page->IsActiveModal());
}

TEST_F(PlayerInfoPageTest, ChoosingTheLevelRewritesOnlyTheLevelValues)
{
    // With a stored record, ranking and rating hold real values too, so the page is filled before
    // the switch.
    StoreAnn(7, 1600);
    game->ShowPlayerInfo(u"Ann");
    Deliver(*Answer());
    Frame();
    std::map<int32_t, std::u16string> before;
    for (int32_t id : kValueIds)
        before[id] = Value(id);
    // Marks in every value window: the switch must write exactly the level values.
    for (int32_t id : kValueIds)
        ui::FindChildAs<ui::GfxLabel>(page, id)->SetText(u"mark");
    // The player picks the second item of the box's menu.
    ui::GfxComboBox* level = Level();
    level->SetSelectedItem(1);
    // Setting the selected item changes the choice, and this event, with the box's menu as its
    // source, stands for the click on the row that the page has to react to.
    level->HandleEvent({1, 0, ui::kEventRowClicked, level->menu.GetPtr()});
    Frame();
    const std::set<int32_t> levelIds(std::begin(kLevelIds), std::end(kLevelIds));
    for (int32_t id : kValueIds) {
        SCOPED_TRACE(id);
        if (levelIds.count(id) == 0)
            EXPECT_EQ(Value(id), u"mark");
    }
    // The professional values at index 0, 4 and 12, that is 100 plus the index. The windows do not
    // follow the array's order: 1401 shows index 4, while 1301 shows index 5.
    EXPECT_EQ(Value(1101), u"100");
    EXPECT_EQ(Value(1401), u"104");
    EXPECT_EQ(Value(1411), u"112");

    level->SetSelectedItem(0);
    // No row is clicked this time, so the page is refreshed by hand. No new answer arrives either:
    // the amateur values must come back from the record the controller kept.
    game->UpdatePlayerInfoPage();
    for (int32_t id : kLevelIds)
        EXPECT_EQ(Value(id), before[id]) << id;
}

TEST_F(PlayerInfoPageTest, AnAnswerWhileThePageIsClosedIsKeptAndShown)
{
    x::H<snMsg::FullInfoMessage> m = Answer();
    m->name = u"Cy";
    // Delivered without opening the page first. The answer must be stored and written into the
    // windows, yet must not bring the page up.
    Deliver(*m);
    ASSERT_NE(game->GetFullInfo(), nullptr);
    EXPECT_EQ(game->GetFullInfo()->name, u"Cy");
    EXPECT_FALSE(page->IsActiveModal());
    EXPECT_EQ(Value(1001), u"Cy");
    // The kept record is the controller's own copy, not the message's.
    m->name = u"changed";
    EXPECT_EQ(game->GetFullInfo()->name, u"Cy");
}

} // namespace

#endif
