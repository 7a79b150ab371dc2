// The lobby: its rows and their icons, the column headers over the list, Next with and
// without a chosen club, online and offline, by button and by double click, the list's
// place across a refresh, Back, Refresh, the data request on arrival and the dump.
#include "GameFixture.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xStr.h"
#include "game/app/screens/state_lobby.h"
#include "game/protocol/msg_login.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxImage.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxList.h"

#include <filesystem>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;

// Builds the controller over the default data and keeps its lobby screen and club list at hand.
// Tests drive the lobby through clicks, keys or direct command calls, then read the outcome from
// the list's cells, the message box, the controller's state and the ids of the messages sent.
class LobbyStateTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // Removed before Build, so the controller is built without this file in the folder.
        std::filesystem::remove(folder.Native("params.xml"));
        Build();
        lobby = dynamic_cast<g::LobbyState*>(game->GetState(g::kStateLobby));
        // A fatal failure in SetUp makes googletest skip the test body, which is why the tests use
        // lobby and list without checking them again.
        ASSERT_NE(lobby, nullptr);
        list = lobby->GetClubList();
        ASSERT_NE(list, nullptr);
    }
    // Hides the fixture's Online to mark the client up to date first; tests that need a server
    // call this one.
    void Online()
    {
        game->SetUpToDate(true);
        GameFixture::Online();
    }
    // The lobby current, as the server's state change makes it.
    void EnterLobby()
    {
        game->SetState(g::kStateLobby);
        ASSERT_EQ(game->GetCurrentState(), lobby);
    }
    // The clubs as the reaction to the clubs information puts them: records kept by the
    // controller, one row a record.
    void FillClubs(int32_t count)
    {
        // Records and rows are cleared together and then appended in the same order, so row i and
        // record i describe the same club.
        game->GetClubList().clear();
        lobby->ClearClubs();
        for (int32_t i = 0; i < count; ++i) {
            snMsg::ClubRecord club;
            club.name = u"Club " + x::IntToStr(i);
            club.description = u"room " + x::IntToStr(i);
            club.players = i;
            club.maxPlayers = 50;
            // A type that differs from the row number and the player count shows which record was
            // used: choosing row 2 must give 102.
            club.clubType = 100 + i;
            game->GetClubList().push_back(club);
            lobby->AddClub(club.name, club.description, club.players, club.maxPlayers);
        }
    }
    std::string Cell(int32_t row, int32_t child) const
    {
        ui::GfxList::Node* node = list->GetItem(row);
        auto* label = node ? x::DynamicCast<ui::GfxLabel>(node->GetChild(child)) : nullptr;
        return label ? test::Narrow(label->text.str) : "<none>";
    }
    ui::Window* Next() const { return lobby->GetMenu()->FindChild(g::LobbyState::kNextId); }
    // The ids come in sending order, so comparing with a one-element list also proves that nothing
    // else was sent.
    std::vector<uint32_t> SentIds() const
    {
        std::vector<uint32_t> ids;
        for (const auto& s : front->sent)
            ids.push_back(s.id);
        return ids;
    }
    // Where the controller went on a request for the club: its screen, or, while the
    // club has none, the box that says so.
    bool WentToTheClub() const
    {
        return game->GetStateId() == g::kStateClub || BoxText() == "Uninitialized state: 3.";
    }
    // Two presses on the row a frame apart, as the player double-clicks.
    void DoubleClickRow(int32_t row)
    {
        ASSERT_NE(list->GetItem(row), nullptr);
        const ui::Rect rect = list->GetItem(row)->GetScreenRect();
        const int32_t x = int32_t((rect.left + rect.right) / 2), y = int32_t((rect.top + rect.bottom) / 2);
        // Each press follows its frame's update, so the next frame is the first to handle it. Two
        // presses therefore need three frames, the last one without a click. The pointer is put
        // back on the row in every frame, after Step.
        for (int i = 0; i < 3; ++i) {
            Step();
            zo::GetMouse()->x = x;
            zo::GetMouse()->y = y;
            game->Update();
            if (i < 2)
                Click();
        }
    }

    g::LobbyState* lobby = nullptr;
    ui::GfxList* list = nullptr;
};

TEST_F(LobbyStateTest, TheHeadersLieOverTheirColumnsOneRowHigh)
{
    const float h = list->GetItemHeight();
    const float width = list->size.GetValue().x;
    ASSERT_EQ(list->columnX.size(), 4u);
    struct Case {
        int32_t child, id;
        // A header's width is this edge less its own column's x: with columns at 40 and 100 the
        // first of them is 60 wide.
        float right;   // the next column's x, the list's width for the last
    } cases[] = {
        {0, 101, list->GetColumnX(1)},
        {1, 102, list->GetColumnX(2)},
        {2, 103, list->GetColumnX(3)},
        {3, 104, width},
    };
    // The headers are the list's own first four children, in column order, so the child index
    // doubles as the column index.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ui::Window* header = list->GetChild(c.child);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->id, c.id);
        EXPECT_EQ(header->GetPos(), ui::Window::V2(list->GetColumnX(c.child), 0));
        EXPECT_EQ(header->size.GetValue(), ui::Window::V2(c.right - list->GetColumnX(c.child), h));
    }
    EXPECT_GE(list->client->GetPos().y, h) << "the rows start below the headers";
}

TEST_F(LobbyStateTest, EachClubIsOneRowOfNameDescriptionAndPlayers)
{
    struct Case {
        const char16_t* name;
        const char16_t* description;
        int32_t first, second;
        const char* players;
    } cases[] = {
        {u"Green Baize", u"Friendly frames", 12, 50, "12/50"},
        {u"Empty Hall", u"", 0, 0, "0/0"},
        {u"Odd", u"a server's odd numbers stay as they are", -1, 2147483647, "-1/2147483647"},
    };
    // The player numbers are passed through unclamped: a negative count and the largest 32-bit
    // value must appear in the cell digit for digit.
    for (const Case& c : cases)
        lobby->AddClub(c.name, c.description, c.first, c.second);
    ASSERT_EQ(list->GetItemCount(), int32_t(std::size(cases)));
    for (int32_t i = 0; i < int32_t(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Cell(i, g::LobbyState::kRowName), test::Narrow(cases[i].name));
        EXPECT_EQ(Cell(i, g::LobbyState::kRowDescription), test::Narrow(cases[i].description));
        EXPECT_EQ(Cell(i, g::LobbyState::kRowPlayers), cases[i].players);
        // Rows stack without gaps from zero, so row 2 lies two item heights down.
        EXPECT_EQ(list->GetItem(i)->GetPos().y, float(i) * list->GetItemHeight());
    }
    lobby->ClearClubs();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetSelectedItem(), -1);
}

TEST_F(LobbyStateTest, AServersFloodOfClubsIsCutAtTheLimitWithOneLine)
{
    program->lines.clear();
    // Five clubs over the limit: rows 0 to kMaxRows - 1 stay and the last five get none, though
    // the controller's records hold them all.
    FillClubs(g::LobbyState::kMaxRows + 5);
    EXPECT_EQ(list->GetItemCount(), g::LobbyState::kMaxRows);
    EXPECT_EQ(Cell(g::LobbyState::kMaxRows - 1, g::LobbyState::kRowName),
              "Club " + std::to_string(g::LobbyState::kMaxRows - 1));
    // One line for the whole fill, not one for each of the five clubs dropped.
    EXPECT_EQ(program->Holding(u"clubs, the rest are not shown").size(), 1u);
    FillClubs(2);
    EXPECT_EQ(list->GetItemCount(), 2) << "a new fill starts afresh";
}

TEST_F(LobbyStateTest, AClubShowsItsOwnIconElseTheCommonOneElseNone)
{
    // Pictures written where the data roots see them; the packs index names with any
    // extension once, so they are opened anew.
    const std::filesystem::path picture = folder.Native("textures/hud/button.png");
    ASSERT_TRUE(std::filesystem::exists(picture));
    // "Odd..Name" gets a real folder with an icon, yet its case expects the common picture. That
    // proves a name holding two dots is turned down for its form, not because its file is missing.
    for (const char* own : {"data/clubs/Green/", "data/clubs/Odd..Name/"}) {
        std::filesystem::create_directories(folder.Native(own));
        std::filesystem::copy_file(picture, folder.Native(std::string(own) + "icon.png"));
    }
    // A folder outside the clubs' that a name climbing out would reach.
    std::filesystem::create_directories(folder.Native("data/Green"));
    std::filesystem::copy_file(picture, folder.Native("data/Green/icon.png"));
    // Replaces the global pack manager, so the next lookup sees the pictures as they lie on the
    // disk now. It has to run after each change to the common icon.
    auto reopen = [] {
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    };
    const std::string common = "data\\clubs\\icon.*";
    struct Case {
        const char16_t* name;
        bool withCommon;
        std::string icon;   // empty: no picture
    } cases[] = {
        {u"Green", true, "data\\clubs\\Green\\icon.*"},
        {u"green", true, "data\\clubs\\green\\icon.*"},   // names find folders whatever their case
        {u"Blue", true, common},
        {u"..\\Green", true, common},
        {u"../Green", true, common},
        {u"Odd..Name", true, common},
        {u"sub\\Green", true, common},
        {u"c:Green", true, common},
        {u"", true, common},
        {u"Blue", false, ""},
        {u"Green", false, "data\\clubs\\Green\\icon.*"},
        {u"..\\Green", false, ""},
    };
    // The pass with the common icon comes first and the second one deletes it; each case runs in
    // the pass its flag names. Taking the common icon away separates a fallback to it from a
    // club's own picture.
    for (bool withCommon : {true, false}) {
        if (withCommon)
            std::filesystem::copy_file(picture, folder.Native("data/clubs/icon.png"));
        else
            std::filesystem::remove(folder.Native("data/clubs/icon.png"));
        reopen();
        for (const Case& c : cases) {
            if (c.withCommon != withCommon)
                continue;
            SCOPED_TRACE(test::Narrow(c.name) + (withCommon ? " with the common icon" : " without it"));
            // The path is checked by itself first, then through a real row, so a wrong lookup can
            // be told from a wrong display.
            EXPECT_EQ(test::Narrow(g::LobbyState::FindClubIcon(c.name)), c.icon);
            lobby->ClearClubs();
            lobby->AddClub(c.name, u"", 1, 2);
            ASSERT_EQ(list->GetItemCount(), 1);
            auto* icon = x::DynamicCast<ui::GfxImage>(list->GetItem(0)->GetChild(g::LobbyState::kRowIcon));
            // The image child must exist even for a club without a picture; what differs is
            // whether it holds a texture.
            ASSERT_NE(icon, nullptr);
            const bool shown = icon->image && icon->image->texture;
            EXPECT_EQ(shown, !c.icon.empty());
            if (shown) {
                const float h = list->GetItemHeight();
                // A square as high as the row, set 10 in from the left: a row height of 20 gives
                // 10, 0, 30, 20.
                EXPECT_EQ(icon->image->size, (x::Vector4_<float>{10, 0, 10 + h, h}));
            }
        }
    }
}

TEST_F(LobbyStateTest, OfflineNextIsAlwaysThereAndOpensTheClubWithoutAName)
{
    EnterLobby();
    // The frame gives the lobby its update before the button's state is read.
    Frame();
    EXPECT_TRUE(Next()->enabled) << "no club to choose offline";
    sent.clear();
    ClickOn(Next());
    EXPECT_TRUE(WentToTheClub()) << BoxText();
    EXPECT_EQ(game->GetClubName(), u"");
    EXPECT_TRUE(sent.empty());
}

TEST_F(LobbyStateTest, OnlineNextNeedsAChosenClubAndWithoutOneSaysSo)
{
    Online();
    EnterLobby();
    FillClubs(3);
    Frame();
    EXPECT_FALSE(Next()->enabled);
    front->sent.clear();
    // Called directly because the button is disabled at this point: the command itself must refuse
    // a missing choice, show the box and send nothing.
    EXPECT_EQ(lobby->OnCommand1(), -1);
    EXPECT_EQ(BoxContext(), g::kAskNothing);
    EXPECT_EQ(BoxText(), test::Narrow(g::Lookup(u"UI.Messages.NoClubSelected")));
    EXPECT_EQ(game->GetStateId(), g::kStateLobby);
    EXPECT_FALSE(lobby->IsWaiting());
    EXPECT_TRUE(front->sent.empty());
    // The box is closed so that it doesn't stand over the screen when Next is clicked below.
    game->GetMessageBox()->Close();

    list->SetSelectedItem(2);
    Frame();
    EXPECT_TRUE(Next()->enabled);
    ClickOn(Next());
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{310});
    ASSERT_FALSE(front->sent.empty());
    // The name sent comes from the chosen row, counted from zero: row 2 is "Club 2".
    EXPECT_NE(front->sent.back().fields.find("Club 2"), std::string::npos) << front->sent.back().fields;
    EXPECT_EQ(game->GetClubName(), u"Club 2");
    EXPECT_EQ(game->GetClubType(), 102) << "the record's fourth number";
    EXPECT_TRUE(lobby->IsWaiting());
}

TEST_F(LobbyStateTest, ADoubleClickedRowEntersThatClub)
{
    Online();
    EnterLobby();
    FillClubs(4);
    Frame();
    // Cleared after the arrival in the lobby, which sends a request of its own.
    front->sent.clear();
    DoubleClickRow(1);
    EXPECT_EQ(list->GetSelectedItem(), 1);
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{310});
    EXPECT_EQ(game->GetClubName(), u"Club 1");
    EXPECT_EQ(game->GetClubType(), 101);
    // -1 stands for no open box: the first press has already chosen the row, so the second enters
    // without the complaint about a missing club.
    EXPECT_EQ(BoxContext(), -1);
}

TEST_F(LobbyStateTest, ARowWithoutItsRecordEntersWithTypeZero)
{
    Online();
    EnterLobby();
    // Added to the screen alone, so the controller has no record at index 0. The name still comes
    // from the row, while the type falls back to 0 instead of being read past the end of the
    // records.
    lobby->AddClub(u"Stray", u"no record", 0, 0);
    list->SetSelectedItem(0);
    front->sent.clear();
    lobby->OnCommand1();
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{310});
    EXPECT_EQ(game->GetClubName(), u"Stray");
    EXPECT_EQ(game->GetClubType(), 0);
}

TEST_F(LobbyStateTest, ARefreshKeepsTheChosenRowAndTheScrolledPlace)
{
    EnterLobby();
    FillClubs(30);
    ASSERT_TRUE(list->vSlider->IsVisible()) << "more rows than the list shows";
    // Row 25 of 30 lies below the part first shown, so choosing it must also move the scroll
    // position; otherwise the comparison below would prove nothing.
    list->SetSelectedItem(25);
    Frame();
    const ui::GfxList::ScrollState before = list->GetScrollState();
    ASSERT_EQ(before.selectedItem, 25);
    ASSERT_GT(before.scrollY, 0) << "the chosen row was scrolled to";

    // The reaction's steps: the place kept, the rows anew, the place given back.
    const ui::GfxList::ScrollState kept = list->GetScrollState();
    FillClubs(30);
    // Refilling drops the choice, so the 25 found later can come only from the state given back.
    EXPECT_EQ(list->GetSelectedItem(), -1);
    // Given back after the rows are in again, since the kept choice is a row number and needs its
    // row.
    list->SetScrollState(kept);
    Frame();
    const ui::GfxList::ScrollState after = list->GetScrollState();
    EXPECT_EQ(after.selectedItem, 25);
    EXPECT_EQ(after.scrollY, before.scrollY);
    EXPECT_EQ(Cell(after.selectedItem, g::LobbyState::kRowName), "Club 25");
}

TEST_F(LobbyStateTest, BackReturnsToTheLoginAtOnceOfflineAndByRequestOnline)
{
    EnterLobby();
    // Offline there is no server to ask, so the click alone changes the screen, with no frame
    // needed after it.
    ClickOn(lobby->GetMenu()->FindChild(g::LobbyState::kBackId));
    EXPECT_EQ(game->GetStateId(), g::kStateLogin);

    Online();
    EnterLobby();
    front->sent.clear();
    // Escape takes the same way as the Back button. Online it sends the request and waits, and the
    // lobby stays current meanwhile.
    Tap(pf::kKeyEscape);
    Frame();
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{312}) << "the return to the login";
    EXPECT_EQ(game->GetStateId(), g::kStateLobby);
    EXPECT_TRUE(lobby->IsWaiting());
}

TEST_F(LobbyStateTest, WhileARequestIsPendingNextAndBackSendNoSecondOne)
{
    Online();
    EnterLobby();
    FillClubs(2);
    list->SetSelectedItem(0);
    front->sent.clear();
    ClickOn(Next());
    ASSERT_EQ(SentIds(), std::vector<uint32_t>{310});
    ASSERT_TRUE(lobby->IsWaiting());
    struct Case {
        const char* what;
        int32_t command;
    } cases[] = {{"Next", g::LobbyState::kNextId}, {"Back", g::LobbyState::kBackId}};
    // Each command is tried by click and by direct call, so the refusal doesn't depend on the
    // button alone. A second request would show up in the sent list, which is emptied for each
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        front->sent.clear();
        ClickOn(lobby->GetMenu()->FindChild(c.command));
        EXPECT_EQ(lobby->OnCommand(c.command), -1);
        EXPECT_TRUE(front->sent.empty());
        EXPECT_EQ(game->GetStateId(), g::kStateLobby);
    }
    // Escape ends the waiting; then Back asks again.
    front->sent.clear();
    lobby->OnUIEvent({0, 0, ui::kEventEscape, nullptr});
    EXPECT_FALSE(lobby->IsWaiting());
    // The same Back that was refused above now sends 312, which shows that the pending request was
    // all that held it.
    EXPECT_EQ(lobby->OnCommand2(), -1);
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{312});
}

TEST_F(LobbyStateTest, ArrivingAsksForTheLobbysDataAndRefreshAsksForTheClubs)
{
    Online();
    // Whatever going online sent is dropped here, so the 306 found next belongs to the arrival in
    // the lobby.
    front->sent.clear();
    EnterLobby();
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{306});
    front->sent.clear();
    ClickOn(lobby->GetMenu()->FindChild(g::LobbyState::kRefreshId));
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{309});
    auto* status = ui::FindChildAs<ui::GfxLabel>(lobby->GetMenu(), g::StateObject::kStatusLabelId);
    ASSERT_NE(status, nullptr);
    // The status label shows the updating text as soon as the request is out, before any answer.
    EXPECT_EQ(status->text.str, g::Lookup(u"UI.Messages.Updating"));
}

TEST_F(LobbyStateTest, TheDumpHoldsTheBaseBlockInsideItsOwn)
{
    x::file::Log log(folder.Path(u"lobby.log"));
    lobby->Dump(log);
    // Closed before the file is read back, so that the whole text is on the disk.
    log.Close();
    // UTF-16 text of ASCII: every other byte.
    const std::vector<uint8_t> bytes = folder.Read("lobby.log");
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 2)
        text += char(bytes[i]);
    // The closing marks contain the opening names, so a search for a missing opening would land
    // inside its closing mark, and the order checks below would fail.
    const size_t open = text.find("LobbyState"), base = text.find("StateObject"),
                 baseEnd = text.find("//StateObject"), close = text.find("//LobbyState");
    // Only the outer marks need this check. A missing inner one gives npos, the largest value,
    // which then fails to be less than close.
    ASSERT_NE(open, std::string::npos) << text;
    ASSERT_NE(close, std::string::npos) << text;
    EXPECT_LT(open, base);
    EXPECT_LT(base, baseEnd);
    EXPECT_LT(baseEnd, close);
    // No request has been made in this test, so the wait mode is written as 0.
    EXPECT_NE(text.find("WaitMode: 0"), std::string::npos);
}

} // namespace

#endif
