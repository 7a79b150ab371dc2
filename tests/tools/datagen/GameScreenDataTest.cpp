// The game screen's own layouts under the referee, headless on the recording device over
// a generated root: every command button the referee connects is in the HUD and takes
// its click; the popup menu built from "ui\popupmenu.xml" holds the practice or the
// network items, each laid out inside its menu on the screen with its text fitting; the
// file dialogs list the installation's "replays" and "positions".
#include "game/protocol/enums.h"
#include "tests/tools/datagen/GameScreen.h"
#include "ui/uiButton.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiGfxDialog.h"
#include "ui/uiGfxEdit.h"
#include "ui/uiGfxList.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using RecordedScreen = datatest::DataEngine<datatest::DataDevice::Recording, 640, 480>;

// The HUD's buttons whose clicks the referee takes: the menu, the chalk, the commands,
// the join panel's seats, the table tap, the panels' toggles and the replay bar.
const int32_t kConnectedButtons[] = {13, 28, 33, 34, 35, 36, 37, 38, 39, 40, 304, 331, 332, 50, 51,
                                     52, 53, 303, 75, 76, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64};

class GameScreenData : public RecordedScreen {
protected:
    void SetUp() override
    {
        RecordedScreen::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        screen.emplace().Build(data, 1);
    }
    void TearDown() override
    {
        screen.reset();
        RecordedScreen::TearDown();
    }
    g::SnookerGameReferee& Referee() { return *screen->referee; }
    ui::Window& Hud() { return *screen->hud; }

    std::optional<datatest::GameScreen> screen;
};

// The menu's items as "id text" lines ("---" before an item with a line above it, " >"
// after one with a submenu), each checked to lie inside the shown menu with its text
// fitting between the menu's borders.
std::string LaidOutItems(ui::GfxContextMenu& menu)
{
    const ui::Rect box = menu.GetScreenRect();
    EXPECT_GT(box.right - box.left, 0);
    EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= 640 && box.bottom <= 480) << "on the screen";
    std::string s;
    for (int32_t i = 0; i < menu.GetItemCount(); ++i) {
        auto* item = x::DynamicCast<ui::GfxContextMenu::Node>(menu.GetItem(i));
        if (!item)
            return s + "<not an item>";
        SCOPED_TRACE(x::ToNarrow(item->text.str));
        const ui::Rect r = item->GetScreenRect();
        EXPECT_TRUE(r.left >= box.left && r.top >= box.top && r.right <= box.right && r.bottom <= box.bottom)
            << "item at " << r.left << ", " << r.top << " - " << r.right << ", " << r.bottom << " outside the menu at "
            << box.left << ", " << box.top << " - " << box.right << ", " << box.bottom;
        EXPECT_GT(r.bottom - r.top, 0);
        zo::Font* font = item->text.font.GetPtr();
        EXPECT_NE(font, nullptr) << "a text without a font shows nothing";
        if (font) {
            EXPECT_LE(font->GetTextWidth(item->text.str.c_str(), item->text.scale.GetValue()), r.right - r.left);
        }
        s += (s.empty() ? "" : "|") + std::string(item->separator ? "---" : "") + std::to_string(item->id) + " " +
             x::ToNarrow(item->text.str) + (item->GetChildMenu() ? " >" : "");
    }
    return s;
}

TEST_F(GameScreenData, EveryButtonTheRefereeConnectsIsInTheHudAndTakesItsClick)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    EXPECT_EQ(program->Errors(), "");
    for (int32_t id : kConnectedButtons) {
        SCOPED_TRACE(id);
        auto* button = x::DynamicCast<ui::Button>(Hud().FindChild(id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->onClick.GetConnectionCount(), 1u);
    }
    // A click through the real layout reaches the game: the chalk fills the player's cue.
    ASSERT_TRUE(Referee().SetupGame(2, true));
    ASSERT_TRUE(Referee().AddPlayer(0, u"Alice", EPlayerType_Member, true, u"", u""));
    ASSERT_TRUE(Referee().AddPlayer(1, u"Bob", EPlayerType_Member, true, u"", u""));
    ASSERT_TRUE(Referee().StartFrame(false));
    Referee().players[Referee().shot.Player].Chalk = 0;
    auto* chalk = x::DynamicCast<ui::Button>(Hud().FindChild(28));
    chalk->onClick.Fire(chalk);
    EXPECT_EQ(Referee().players[Referee().shot.Player].Chalk, 4);
    EXPECT_EQ(program->Errors(), "");
}

TEST_F(GameScreenData, TheMenuHoldsThePracticeOrTheNetworkItemsEachLaidOutInsideIt)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case {
        bool practice;
        std::string root;
        std::vector<std::pair<int32_t, std::string>> submenus;
    } cases[] = {
        {true,
         "1 Replay >|3 Game >|6 Help|9 Practice >|8 Exit",
         {{1, "11 Load frame|12 Save frame|13 [ON] Autosave frame|14 Current replay"},
          {3, "36 Setup|31 Rerack"},
          {9, "90 Snooker|91 Short Snooker|92 Mini Snooker|93 The Line-Up|94 The Colours|95 Re-Spotted black|"
              "96 Reds Scattered|---98 Edit position|---992 Undo shot|---99 Load...|991 Save..."}}},
        {false,
         "1 Replay >|3 Game >|6 Help|8 Exit",
         {{1, "12 Save frame|13 [ON] Autosave frame"},
          {3, "36 Setup|30 Start|312 Stand Up|34 Invite|32 Concede|31 Rerack|37 Chairman|313 Report Abuse|33 Watch|"
              "38 Players list|39 Buddy list|35 Kick"}}},
    };
    auto* menuButton = x::DynamicCast<ui::Button>(Hud().FindChild(13));
    ASSERT_NE(menuButton, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.practice ? "practice" : "network");
        ASSERT_TRUE(Referee().SetupGame(2, c.practice));
        Referee().UpdateButtons();
        menuButton->SetEnabled(true);
        // Opened by its button as the player opens it, then each submenu beside it.
        menuButton->onClick.Fire(menuButton);
        ui::GfxContextMenu* menu = g::GetPopupMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->IsVisible());
        EXPECT_EQ(LaidOutItems(*menu), c.root);
        for (const auto& [id, items] : c.submenus) {
            SCOPED_TRACE(id);
            auto* item = x::DynamicCast<ui::GfxContextMenu::Node>(menu->FindItem(id));
            ASSERT_TRUE(item && item->GetChildMenu());
            ASSERT_TRUE(menu->OpenSubmenu(item));
            EXPECT_EQ(LaidOutItems(*item->GetChildMenu()), items);
            item->GetChildMenu()->Close();
        }
        menu->Close();
    }
    EXPECT_EQ(program->Errors(), "");
}

TEST_F(GameScreenData, TheDialogsListTheInstallationsReplaysAndPositions)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    data.Folder().MakeFolder("replays");
    data.Folder().Write("replays/second frame", "x");
    data.Folder().Write("replays/first frame", "x");
    data.Folder().MakeFolder("positions");
    data.Folder().Write("positions/break", "x");
    ASSERT_TRUE(Referee().SetupGame(2, true));
    struct Case {
        const char* what;
        void (*open)(g::SnookerGameReferee&);
        bool save;
        std::vector<std::u16string> rows;
    } cases[] = {
        {"replays", [](g::SnookerGameReferee& r) { r.OpenReplayLoadDialog(); }, false, {u"first frame", u"second frame"}},
        {"positions to load", [](g::SnookerGameReferee& r) { r.OpenPositionsDialog(false); }, false, {u"break"}},
        {"positions to save", [](g::SnookerGameReferee& r) { r.OpenPositionsDialog(true); }, true, {u"break"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open(Referee());
        ui::GfxDialog* dialog = c.save ? Referee().GetFileSaveDialog() : Referee().GetFileOpenDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->IsVisible());
        EXPECT_EQ(Hud().modalChild.GetPtr(), dialog);
        auto* list = x::DynamicCast<ui::GfxList>(dialog->FindChild(200));
        ASSERT_NE(list, nullptr);
        std::vector<std::u16string> rows;
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
            rows.push_back(ui::GfxList::GetRowText(list->GetItem(i)));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(x::DynamicCast<ui::GfxEdit>(dialog->FindChild(201)) != nullptr, c.save);
        const ui::Rect box = dialog->GetScreenRect();
        EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= 640 && box.bottom <= 480) << "on the screen";
        dialog->Close();
        Hud().EndAllModals();
    }
    EXPECT_EQ(program->Errors(), "");
}

} // namespace

#endif
