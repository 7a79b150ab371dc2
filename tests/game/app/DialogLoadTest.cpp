// What a layout that does not load, or holds the wrong kind of window, does to the
// controller's construction; the help file must be one of the data.
#include "GameFixture.h"

#include "base/xPackFile.h"
#include "game/app/controller/game_log.h"
#include "game/app/program/splash_screen.h"
#include "game/app/screens/state_lobby.h"
#include "tests/support/LogCapture.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxList.h"
#include "ui/uiGfxMultilineText.h"

#include <algorithm>
#include <cstring>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;

class DialogLoadTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The layouts as a copy the test may break.
        std::filesystem::remove(folder.Native("ui"));
        std::filesystem::copy(std::filesystem::path(VK_CLIENT_DATA_DIR) / "ui", folder.Native("ui"),
                              std::filesystem::copy_options::recursive);
    }
    // The packs see the folder as it stands now.
    void Rescan()
    {
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    }
};

TEST_F(DialogLoadTest, ALayoutThatDoesNotLoadEndsTheConstructionWithItsText)
{
    const std::string kNotAWindow = "<GfxText str=\"\"/>";
    struct Case {
        const char* file;
        const char* content;   // null: the file is missing
        const char* error;     // "" when the controller stands
    } cases[] = {
        {"ui/HelpDlg.xml", nullptr, "Failed to load help dialog."},
        {"ui/MessageBox.xml", nullptr, "Failed to load message box."},
        {"ui/PageModeratorDlg.xml", nullptr, "Failed to load page moderator dialog."},
        {"ui/PlayersOnline.xml", nullptr, "Failed to load players online list."},
        {"ui/BuddyListDlg.xml", "<broken", "Failed to load buddy list."},
        {"ui/RegPlayersDlg.xml", nullptr, "Failed to load registered players list."},
        {"ui/SendPrivate.xml", nullptr, "Failed to load private messages dialog."},
        {"ui/KickDlg.xml", nullptr, "Failed to load kick dialog."},
        {"ui/InviteDlg.xml", nullptr, "Failed to load invite dialog."},
        {"ui/MessageBox.xml", "<broken", "Failed to load message box."},
        {"ui/PlayerInfo.xml", nullptr, "Failed to load player info dialog."},
        {"ui/PlayerInfoWarnings.xml", "<broken", "Failed to load player warnings dialog."},
        {"ui/TournamentLadder.xml", nullptr, "Failed to load tournament ladder dialog."},
        {"ui/TournamentsShedule.xml", nullptr, "Failed to load tournament schedule dialog."},
        {"ui/Trn2x2Dlg.xml", "<broken", "Failed to load tournament login dialog."},
        // A screen's layout names itself and its fault.
        {"ui/menu/MenuLogin.xml", kNotAWindow.c_str(), "ui\\menu\\MenuLogin.xml: 'GfxText' is not a window"},
        {"ui/menu/MenuLogin.xml", "<Window id='many'/>", "ui\\menu\\MenuLogin.xml: Window id=\"many\": syntax error "
                                                         "(line=1, column=1): number expected"},
        {"ui/menu/MenuLogin.xml", "<NoSuchWindow/>", "ui\\menu\\MenuLogin.xml: no window class at its root"},
        {"ui/menu/MenuStart.xml", nullptr, "Failed to open file ui\\menu\\MenuStart.xml"},
        {"ui/menu/MenuLobby.xml", kNotAWindow.c_str(), "ui\\menu\\MenuLobby.xml: 'GfxText' is not a window"},
        {"ui/menu/MenuLobby.xml", nullptr, "Failed to open file ui\\menu\\MenuLobby.xml"},
        // A root of another kind leaves the dialog out; the rest stands.
        {"ui/MessageBox.xml", "<Window id=\"1\"/>", ""},
    };
    const std::string shipped = "shipped";
    std::filesystem::create_directory(folder.Native(shipped));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path file = folder.Native(c.file);
        const std::filesystem::path kept = folder.Native(shipped) + "/" + file.filename().string();
        std::filesystem::rename(file, kept);
        if (c.content)
            folder.Write(c.file, c.content);
        Rescan();
        std::string error;
        try {
            Build();
        } catch (const x::Exception& e) {
            error = test::Narrow(e.GetText());
        }
        // The dialog's text, then the file that failed and why.
        EXPECT_EQ(error.substr(0, std::strlen(c.error)), c.error);
        std::string named = c.file;
        std::replace(named.begin(), named.end(), '/', '\\');
        if (*c.error)
            EXPECT_NE(error.find(named), std::string::npos) << error;
        EXPECT_EQ(g::GameLog().rdbuf() != nullptr, game != nullptr);
        if (game) {
            EXPECT_EQ(game->GetMessageBox(), nullptr);
            game->ShowMessageBox(u"dropped", g::kBoxOk, g::kAskNothing);   // nothing to show it in
            EXPECT_EQ(game->GetStateId(), g::kStateLogin);
        }
        game.reset();
        std::filesystem::remove(file);
        std::filesystem::rename(kept, file);
    }
}

// A font damaged under the layouts: the construction ends with a text that names the
// font's own file, and the log names it too.
TEST_F(DialogLoadTest, ADamagedFontIsNamedByItsOwnFile)
{
    std::filesystem::remove(folder.Native("language"));
    std::filesystem::copy(std::filesystem::path(VK_CLIENT_DATA_DIR) / "language", folder.Native("language"),
                          std::filesystem::copy_options::recursive);
    const std::string fonts = "language/english/fonts/";
    const std::vector<uint8_t> description = folder.Read(fonts + "sans14.xml"), glyphs = folder.Read(fonts + "sans14.fff");
    struct Case {
        const char* file;
        std::string content;
        const char* named;
    } cases[] = {
        {"sans14.xml", "<font><charset src=", "language\\english\\fonts\\sans14.xml"},
        {"sans14.xml", "<window/>", "language\\english\\fonts\\sans14.xml"},
        {"sans14.fff", std::string("fff\x09\0\0\0", 7), "language\\english\\fonts\\sans14.fff"},
        {"sans14.fff", std::string("fff\x01\0", 5), "language\\english\\fonts\\sans14.fff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        folder.Write(fonts + c.file, c.content);
        Rescan();
        test::LogCapture log;
        std::string error;
        try {
            Build();
        } catch (const x::Exception& e) {
            error = test::Narrow(e.GetText());
        }
        EXPECT_EQ(game, nullptr);
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_NE(log.Text().find(c.named), std::string::npos) << log.Text();
        game.reset();
        folder.Write(fonts + "sans14.xml", description);
        folder.Write(fonts + "sans14.fff", glyphs);
    }
}

TEST_F(DialogLoadTest, WithoutTheProgressLayoutTheLoadingRunsWithoutItsBar)
{
    // The loading screen is made once a process, by the first controller.
    std::filesystem::remove(folder.Native("ui/LoadProgress.xml"));
    folder.Write("ui/menu/MenuStart.xml", "<Window id=\"10\"/>");
    Rescan();
    Build();
    g::SplashScreen* splash = g::GetSplashScreen();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->GetProgressBar(), nullptr);
    EXPECT_EQ(splash->GetWaitLabel(), nullptr) << "a start layout without label 100 only lacks the text";
    splash->OnRenderMenu();
    EXPECT_EQ(game->GetStateId(), g::kStateLogin);
}

// A lobby layout short of its list or Next, or a row template that is no list row: the
// screen stands, adds no rows and still leads on offline.
TEST_F(DialogLoadTest, ALobbyShortOfItsPartsStandsAndAddsNoRows)
{
    struct Case {
        const char* why;
        const char* lobby;   // null: the shipped layout
        const char* row;     // null: the shipped template, "": none
        int32_t rows;        // after one club
    } cases[] = {
        {"no list, no Next", "<GfxImage id=\"12\"><childs><GfxLabel id=\"6\"/></childs></GfxImage>", nullptr, -1},
        {"a row of another kind", nullptr, "<GfxImage name=\"notARow\"/>", 0},
        {"no row template", nullptr, "", 0},
        {"the layouts as shipped", nullptr, nullptr, 1},
    };
    const std::string lobbyFile = "ui/menu/MenuLobby.xml", rowFile = "ui/menu/MenuLobby_ListNode.xml";
    const std::vector<uint8_t> shippedLobby = folder.Read(lobbyFile), shippedRow = folder.Read(rowFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        folder.Write(lobbyFile, c.lobby ? std::vector<uint8_t>(c.lobby, c.lobby + strlen(c.lobby)) : shippedLobby);
        if (c.row && !*c.row)
            std::filesystem::remove(folder.Native(rowFile));
        else
            folder.Write(rowFile, c.row ? std::vector<uint8_t>(c.row, c.row + strlen(c.row)) : shippedRow);
        Rescan();
        Build();
        auto* lobby = dynamic_cast<g::LobbyState*>(game->GetState(g::kStateLobby));
        ASSERT_NE(lobby, nullptr);
        game->SetState(g::kStateLobby);
        Frame();
        lobby->AddClub(u"Green", u"", 1, 2);
        ui::GfxList* list = lobby->GetClubList();
        EXPECT_EQ(list ? list->GetItemCount() : -1, c.rows);
        EXPECT_EQ(lobby->OnCommand1(), -1);
        EXPECT_TRUE(game->GetStateId() == g::kStateClub || BoxText() == "Uninitialized state: 3.") << BoxText();
        game.reset();
    }
}

// The tournament dialogs without their cell and header layouts, or with dialogs whose first
// child is no list: what can be shown is, and nothing breaks.
TEST_F(DialogLoadTest, TournamentDialogsShortOfTheirPartsStandAndShowWhatTheyCan)
{
    for (const char* file : {"ui/TournamentsNode.xml", "ui/TournamentHeader.xml", "ui/WndTournNode.xml"})
        std::filesystem::remove(folder.Native(file));
    Rescan();
    Build();
    std::vector<g::TournamentInfo> tournaments(1);
    tournaments[0].name = u"Spring";
    game->SetTournaments(tournaments);
    game->FillTournamentSchedule();
    auto* schedule = x::DynamicCast<ui::GfxList>(game->GetTournamentSchedule()->GetChild(0));
    ASSERT_EQ(schedule->GetItemCount(), 1);
    auto* name = x::DynamicCast<ui::GfxLabel>(schedule->GetItem(0)->GetChild(0));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text.str, u"Spring");

    game->FillTournamentLadder(2, {{u"a", u"b"}, {u"a"}});
    auto* ladder = x::DynamicCast<ui::GfxList>(game->GetTournamentLadder()->GetChild(0));
    ASSERT_EQ(ladder->GetItemCount(), 2);
    EXPECT_EQ(x::DynamicCast<ui::GfxLabel>(ladder->headers->GetChild(0))->text.str, u"Round 1");
    EXPECT_EQ(ladder->GetItem(0)->GetChildCount(), 1);
    game.reset();

    // A list that is not the first child is never filled.
    const std::string ladderFile = "ui/TournamentLadder.xml";
    std::vector<uint8_t> layout = folder.Read(ladderFile);
    std::string text(layout.begin(), layout.end());
    text.replace(text.find("<childs>"), 8, "<childs><GfxLabel name=\"first\"/>");
    folder.Write(ladderFile, text);
    Rescan();
    Build();
    game->FillTournamentLadder(2, {{u"a", u"b"}, {u"a"}});
    auto* list = x::DynamicCast<ui::GfxList>(game->GetTournamentLadder()->GetChild(1));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), 0);
}

// A text table that names a help file outside the data.
class HelpFileTest : public GameFixture {
protected:
    std::u16string TextFile() override
    {
        std::u16string text = x::file::ReadText(u"language\\english\\strings.xml");
        const std::u16string shipped = u"language\\english\\help.txt";
        text.replace(text.find(shipped), shipped.size(), helpFile);
        std::string narrow(text.begin(), text.end());
        folder.Write("strings.xml", narrow);
        return u"strings.xml";
    }
    std::u16string helpFile = u"/etc/passwd";
};

TEST_F(HelpFileTest, AHelpFileOutsideTheDataIsRefusedAndTheHelpStaysEmpty)
{
    Build();
    auto* text = ui::FindChildAs<ui::GfxMultilineText>(game->GetHelpDialog(), 101);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->lines.empty());
    EXPECT_FALSE(program->Holding(u"help text /etc/passwd refused").empty());
}

TEST_F(DialogLoadTest, AHelpTextPastItsBoundIsRefusedWithItsSize)
{
    // A copy of the texts the test may break; the help text made sparse, so the bound is
    // tested without writing its bytes.
    std::filesystem::remove(folder.Native("language"));
    std::filesystem::copy(std::filesystem::path(VK_CLIENT_DATA_DIR) / "language", folder.Native("language"),
                          std::filesystem::copy_options::recursive);
    const std::string help = folder.Native("language/english/help.txt");
    ASSERT_FALSE(std::filesystem::is_symlink(help));
    std::filesystem::resize_file(help, (512u << 10) + 1);
    Rescan();
    Build();
    auto* text = ui::FindChildAs<ui::GfxMultilineText>(game->GetHelpDialog(), 101);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->lines.empty());
    EXPECT_EQ(program->Holding(u"help text language\\english\\help.txt: 524289 bytes, more than the 524288 a file "
                               u"of its kind holds")
                  .size(),
              1u);
}

} // namespace

#endif
