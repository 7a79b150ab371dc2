// The club: its places read from the scene, the projection, the mode machine with its
// flights and their drops, Back at the entrance and elsewhere, arrival from the lobby
// and from a game, the visitor's refusals, the clock, the painted name and the dump.
#include "ClubScene.h"
#include "GameFixture.h"

#include "base/xException.h"
#include "base/xLog.h"
#include "base/xPath.h"
#include "engine/frame/zoProgram.h"
#include "engine/scene/zoCamera.h"
#include "game/app/club/club_state_params.h"
#include "game/app/club/club_sub_state.h"
#include "game/app/screens/state_club.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxLabel.h"

#include <cmath>
#include <filesystem>

#ifdef VK_CLIENT_DATA_DIR

namespace clubstatetest {

using gametest::GameFixture;

// More frames than the one-second flight of the test's club takes at 60 a second.
constexpr int kFlightFrames = 600;

// Enter, ClubFrame and Land drive the one club state of a fully built game. A test usually enters,
// gives a command, then lands before it checks where the camera stands.
class ClubStateTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The camera is put in place before Build, because the projection test reads its matrix
        // straight after SetUp without running a frame.
        zo::Camera::current = x::H<zo::Camera>(new zo::Camera);
        Build();
        club = dynamic_cast<g::ClubState*>(game->GetState(g::kStateClub));
        ASSERT_NE(club, nullptr);
    }
    void TearDown() override
    {
        // The pointer is borrowed from the game, so it is dropped before the base takes the game
        // down. The camera goes last, so it outlives the states that may still use it.
        club = nullptr;
        GameFixture::TearDown();
        zo::Camera::current = nullptr;
    }
    // One frame of the client and of the program, whose count the curves advance by.
    void ClubFrame()
    {
        ++program->frameCount;
        Frame();
    }
    // An empty password makes the player a visitor. Name and password are set before the state
    // change, since arriving is what paints the name. A failed assertion here returns from this
    // helper only, and the calling test goes on.
    void Enter(const std::u16string& name = u"Green Baize", const std::u16string& password = u"secret")
    {
        game->SetCredentials(u"player", password);
        game->SetClub(name, 0);
        game->SetState(g::kStateClub);
        ASSERT_EQ(game->GetCurrentState(), club);
    }
    // Frames until the camera stands at a place.
    void Land()
    {
        // Mode_Invalid means a flight is under way. The limit of 600 frames is ten seconds against
        // a flight of one, so a flight that never ends fails the assertion below instead of
        // hanging the test.
        for (int i = 0; i < kFlightFrames && club->GetMode() == g::Mode_Invalid; ++i)
            ClubFrame();
        ASSERT_NE(club->GetMode(), g::Mode_Invalid);
    }
    std::string Label(int32_t id) const
    {
        auto* label = x::DynamicCast<ui::GfxLabel>(club->GetMenu()->FindChild(id));
        return label ? test::Narrow(label->text.str) : "<none>";
    }
    // The ids keep the order of sending, so comparing with a whole vector checks the number, the
    // order and the kind of the messages at once.
    std::vector<uint32_t> SentIds() const
    {
        std::vector<uint32_t> ids;
        for (const auto& s : front->sent)
            ids.push_back(s.id);
        return ids;
    }

    g::ClubState* club = nullptr;
};

void ExpectAt(const g::V3& actual, const g::V3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(ClubStateTest, ThePlacesComeFromThePointsOfTheSceneWhateverTheirCase)
{
    // The numbers are those of ClubPoints: a name ending in 0 gives the eye, one ending in 1 the
    // target. The notice board takes the Trophy_Picture points and the ranking the player_picture
    // ones. Point_lamp0 has no partner, so the target of Mode_Invalid stays at zero. Pnt0 comes
    // after it in the scene and would replace 9, 9, 9 with 7, 7, 7 if it counted.
    struct Case { int32_t mode; g::V3 eye, target; } cases[] = {
        {g::Mode_Default, {0, 1.5f, -8}, {0, 1.5f, 0}},
        {g::Mode_Tables, {-6, 1.5f, 0}, {-6, 1, 5}},
        {g::Mode_Bar, {6, 1.5f, 0}, {6, 1.5f, 5}},
        {g::Mode_NoticeBoard, {0, 1.5f, 4}, {0, 1.5f, 8}},
        {g::Mode_Ranking, {2, 1.5f, 4}, {2, 1.5f, 8}},
        {g::Mode_Exit, {0, 1.5f, -9}, {0, 1.5f, -12}},
        // A place the club does not know counts as mode 0; a short name as nothing.
        {g::Mode_Invalid, {9, 9, 9}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ExpectAt(club->GetPlaceEye(c.mode), c.eye);
        ExpectAt(club->GetPlaceTarget(c.mode), c.target);
    }
    ExpectAt(club->GetCentre(), {0, 2, 1});
    // Enter has not been called: a club just built already stands at the entrance, with no flight
    // pending.
    ExpectAt(club->GetEye(), {0, 1.5f, -8});
    ExpectAt(club->GetTarget(), {0, 1.5f, 0});
    EXPECT_EQ(club->GetMode(), g::Mode_Default);
    EXPECT_EQ(club->GetTargetMode(), g::Mode_Default);
    EXPECT_EQ(club->GetNameSignParamCount(), 0u) << "the test's room has no sign";
}

TEST_F(ClubStateTest, TheProjectionTakesTheAspectAsHeightOverWidth)
{
    const x::Matrix4x4 projection = zo::Camera::current->GetProjection();
    // The two 0.75 differ in meaning: here it is the full vertical angle in radians, below it is
    // height over width. So k is about 2.54 and the horizontal scale about 1.91.
    const float k = 1 / std::tan(0.75f / 2);
    EXPECT_NEAR(projection.m[0][0], k * 0.75f, 1e-5f);
    EXPECT_NEAR(projection.m[1][1], k, 1e-5f);
}

TEST_F(ClubStateTest, TheMenuAndTheSubScreensByPlace)
{
    struct Case { int32_t id; const char* text; } cases[] = {
        {100, "Tables"}, {101, "Bar"}, {102, "Notice board"}, {103, "Ranking"}, {104, "Buddy list"},
        {105, "Players online"}, {106, "Tournaments"}, {107, "Registered players"}, {108, "Withdraw"}, {2, "Back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* button = x::DynamicCast<ui::GfxButton>(club->GetMenu()->FindChild(c.id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(test::Narrow(button->text.str), c.text);
    }
    // The loop starts at Mode_Invalid, which is 0, so asking for the sub screen of a place without
    // one must give null.
    for (int32_t mode = 0; mode < g::kClubModeCount; ++mode) {
        SCOPED_TRACE(mode);
        g::ClubSubState* sub = club->GetSubState(mode);
        const bool has = mode == g::Mode_Tables || mode == g::Mode_Bar || mode == g::Mode_NoticeBoard || mode == g::Mode_Ranking;
        EXPECT_EQ(sub != nullptr, has);
        if (sub)
            EXPECT_EQ(sub->GetParentState(), club);
    }
}

TEST_F(ClubStateTest, WithoutItsParametersTheClubCannotBeBuilt)
{
    // The screen's text, then the file and why.
    struct Case { const char* what; const char* file; const char* reason; } cases[] = {
        {"missing", nullptr, "Failed to open file scene\\club\\params.xml"},
        {"another class", "<NetParams/>", "scene\\club\\params.xml: no club parameters in the file"},
        {"broken", "<ClubStateParams", "scene\\club\\params.xml: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file goes first in each round. With a null file nothing is written back, which makes
        // the "missing" case.
        std::filesystem::remove(folder.Native("scene/club/params.xml"));
        if (c.file)
            folder.Write("scene/club/params.xml", std::string(c.file));
        try {
            // A second club is built on the same game. The fixture's own club read its parameters
            // in SetUp and does not matter here.
            g::ClubState state(game.get());
            ADD_FAILURE() << "built";
        } catch (const x::Exception& e) {
            const std::string text = test::Narrow(e.GetText());
            // rfind from position 0 tests for a beginning only, so the "broken" case need not
            // spell out the parser's own words after the file name.
            EXPECT_EQ(text.rfind(std::string("Failed to load club menu parameters. (") + c.reason, 0), 0u) << text;
        }
    }
}

TEST_F(ClubStateTest, ARequestDuringAFlightIsDroppedAndTakenAfterArrival)
{
    Enter();
    // The command takes effect at once: the mode turns invalid and the target mode holds the
    // destination before any frame has run.
    club->OnCommand(g::ClubState::kTablesId);
    EXPECT_EQ(club->GetMode(), g::Mode_Invalid);
    EXPECT_EQ(club->GetTargetMode(), g::Mode_Tables);
    ClubFrame();
    club->OnCommand(g::ClubState::kBarId);
    club->OnCommand2();
    EXPECT_EQ(club->GetTargetMode(), g::Mode_Tables) << "Bar and Back during the flight";
    Land();
    EXPECT_EQ(club->GetMode(), g::Mode_Tables);
    ExpectAt(club->GetEye(), {-6, 1.5f, 0});
    ExpectAt(club->GetTarget(), {-6, 1, 5});

    // From the tables to the bar the way bends through the centre.
    club->OnCommand(g::ClubState::kBarId);
    EXPECT_EQ(club->GetTargetMode(), g::Mode_Bar);
    ExpectAt(club->GetFlight().path.b1, club->GetCentre());
    Land();
    EXPECT_EQ(club->GetMode(), g::Mode_Bar);
    EXPECT_EQ(BoxText(), "") << "a player with a password may enter the bar";
}

TEST_F(ClubStateTest, TheCameraFollowsTheFlightFromPlaceToPlace)
{
    Enter();
    club->OnCommand(g::ClubState::kNoticeBoardId);
    float lastZ = club->GetEye().z;
    bool moved = false;
    // This is Land written out, because each frame on the way is checked. The mode check after the
    // loop catches a flight that outlasts the limit.
    for (int i = 0; i < kFlightFrames && club->GetMode() == g::Mode_Invalid; ++i) {
        ClubFrame();
        // The entrance and the notice board both have x 0 and y 1.5, so only z changes, from -8 up
        // to 4. The small allowance covers rounding.
        EXPECT_GE(club->GetEye().z, lastZ - 1e-4f) << "the eye never flies back on a straight way";
        moved = moved || club->GetEye().z > -8;
        lastZ = club->GetEye().z;
        const x::Vector3_<float> eye = zo::Camera::current->GetEye();
        EXPECT_NEAR(eye.z, club->GetEye().z, 1e-3f) << "the view is the flight's";
    }
    // Without this the test would pass the frame checks even if the loop never ran.
    EXPECT_TRUE(moved);
    EXPECT_EQ(club->GetMode(), g::Mode_NoticeBoard);
    ExpectAt(club->GetEye(), {0, 1.5f, 4});
}

TEST_F(ClubStateTest, BackAtTheEntranceAsksForTheLobbyElsewhereItFliesBackWithoutAMessage)
{
    game->SetUpToDate(true);
    Online();
    ASSERT_NE(front, nullptr);
    Enter();
    club->OnCommand(g::ClubState::kNoticeBoardId);
    Land();
    // Cleared only after landing, so the list holds nothing but what Back itself sends.
    front->sent.clear();
    // Back returns -1 both here and at the entrance, so only the target mode and the sent messages
    // tell the two cases apart.
    EXPECT_EQ(club->OnCommand2(), -1);
    EXPECT_EQ(club->GetTargetMode(), g::Mode_Default);
    Land();
    EXPECT_EQ(club->GetMode(), g::Mode_Default);
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{}) << "flying back is the club's own";
    EXPECT_EQ(club->OnCommand2(), -1);
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{313}) << "Return2LobbyMessage";
}

TEST_F(ClubStateTest, FromTheLobbyTheClubStartsAtTheEntranceBackFromAGameWhereItWasLeft)
{
    Enter();
    club->OnCommand(g::ClubState::kNoticeBoardId);
    Land();
    game->SetState(g::kStateGame);
    game->SetState(g::kStateClub);
    EXPECT_EQ(club->GetMode(), g::Mode_NoticeBoard) << "back from the game";
    game->SetState(g::kStateLobby);
    game->SetState(g::kStateClub);
    // No frame runs between the state change and this check, so the camera is placed at the
    // entrance directly and does not fly there.
    EXPECT_EQ(club->GetMode(), g::Mode_Default) << "from the lobby";
    ExpectAt(club->GetEye(), {0, 1.5f, -8});
}

TEST_F(ClubStateTest, AVisitorIsRefusedTheBarAndTheBuddyListAndStaysWhereHeIs)
{
    Enter(u"Green Baize", u"");
    for (int32_t id : {g::ClubState::kBarId, g::ClubState::kBuddyListId}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(club->OnCommand(id), 0);
        EXPECT_EQ(BoxText(), "This is open to registered players only.");
        EXPECT_EQ(BoxContext(), 0);
        EXPECT_EQ(club->GetMode(), g::Mode_Default);
        EXPECT_EQ(club->GetTargetMode(), g::Mode_Default);
        // The box is closed so that the next round reads the text of its own refusal, not the one
        // left from this round.
        game->CloseMessageBox(0);
    }
}

TEST_F(ClubStateTest, ChatHintsShowEverywhereButInTheBar)
{
    Enter();
    EXPECT_TRUE(club->CanShowHint());
    club->OnCommand(g::ClubState::kBarId);
    // The mode is still Mode_Invalid here, so the rule goes by where the camera stands and not by
    // where it is heading.
    EXPECT_TRUE(club->CanShowHint()) << "during the flight";
    Land();
    EXPECT_FALSE(club->CanShowHint());
    club->OnCommand(g::ClubState::kNoticeBoardId);
    Land();
    EXPECT_TRUE(club->CanShowHint());
}

TEST_F(ClubStateTest, TheTournamentButtonsFollowTheClubsTypeAndTheEntry)
{
    Enter();
    ui::Window* menu = club->GetMenu();
    auto text106 = [&] { return test::Narrow(x::DynamicCast<ui::GfxButton>(menu->FindChild(106))->text.str); };
    EXPECT_EQ(text106(), "Tournaments");
    EXPECT_TRUE(menu->FindChild(106)->IsVisible());
    EXPECT_FALSE(menu->FindChild(107)->IsVisible());
    EXPECT_FALSE(menu->FindChild(108)->IsVisible());
    game->SetClub(u"Ladder", 1);
    // The type changes while the club is already on the screen, so the buttons are brought up to
    // date by an explicit call.
    club->UpdateTournamentButtons();
    EXPECT_EQ(text106(), "Ladder");
    EXPECT_TRUE(menu->FindChild(107)->IsVisible());
    EXPECT_FALSE(menu->FindChild(108)->IsVisible()) << "not entered";
}

TEST_F(ClubStateTest, TheClockShowsTheServersTimeOfDayAfterAMomentAndWrapsAtMidnight)
{
    Enter();
    game->SetClubTime(23, 59, 59);
    const std::string before = Label(g::ClubState::kTimeId);
    for (int i = 0; i < 12; ++i)   // 0.2 s
        ClubFrame();
    EXPECT_EQ(Label(g::ClubState::kTimeId), before) << "not before 0.3 s";
    // Twelve more frames make 0.4 s, past the 0.3 s wait but short of a full second, so the label
    // still reads 59.
    for (int i = 0; i < 12; ++i)
        ClubFrame();
    EXPECT_EQ(Label(g::ClubState::kTimeId), "Time: 23:59:59");
    game->SetClubTime(23, 59, 59);
    // 59 seconds plus 6 make 65, which carries through minutes and hours to 00:00:05. Six seconds
    // also exceed the wait, so one frame is enough.
    clock.AdvanceSeconds(6);
    ClubFrame();
    EXPECT_EQ(Label(g::ClubState::kTimeId), "Time: 00:00:05");
}

TEST_F(ClubStateTest, TheNameIsPaintedOncePerNewNameANarrowOneAtMostThreeAndAHalfTimesItsSize)
{
    Enter(u"A");
    EXPECT_EQ(Label(g::ClubState::kClubNameId), "A");
    EXPECT_EQ(club->GetNamePaintings(), 1);
    // A single letter would have to grow further to fill its room, so its scale stops at the upper
    // limit.
    EXPECT_FLOAT_EQ(club->GetNameScale(), 3.5f);
    const std::string file = x::file::NativePath(zo::GetProgram()->GetAppDataFolder() + u"~club_name.png");
    ASSERT_TRUE(std::filesystem::exists(file)) << file;

    game->SetState(g::kStateLobby);
    game->SetState(g::kStateClub);
    EXPECT_EQ(club->GetNamePaintings(), 1) << "the same club again";

    // The trip to the lobby makes Enter a real arrival, which is when the new name is noticed.
    game->SetState(g::kStateLobby);
    Enter(u"The Very Long Name Of A Snooker Club Somewhere");
    EXPECT_EQ(club->GetNamePaintings(), 2);
    EXPECT_LT(club->GetNameScale(), 3.5f);
    EXPECT_GT(club->GetNameScale(), 0);
}

TEST_F(ClubStateTest, TheDumpHoldsTheBaseThePanelsAndBothModes)
{
    Enter();
    // The dump is taken with a flight just begun, so that Mode and ModeNext differ and a mix-up of
    // the two would show.
    club->OnCommand(g::ClubState::kBarId);
    x::file::Log log(folder.Path(u"club.log"));
    club->Dump(log);
    // Closed before reading, so that everything written has reached the file.
    log.Close();
    const std::vector<uint8_t> bytes = folder.Read("club.log");
    std::string text;
    // The log holds two bytes per character, low byte first. Taking every second byte is enough
    // for the plain ASCII of the dump.
    for (size_t i = 0; i < bytes.size(); i += 2)
        text += char(bytes[i]);
    const size_t start = text.find("ClubState\r\n");
    ASSERT_NE(start, std::string::npos) << text;
    const std::string expected =
        "ClubState\r\n"
        "{\r\n"
        "  StateObject\r\n"
        "  {\r\n"
        "    DrawCursor: 1\r\n"
        "    WaitMode: 0\r\n"
        "  } //StateObject\r\n"
        "  Substates list\r\n"
        "  {\r\n"
        "    ====Begin substates list\r\n"
        "    ClubSubState\r\n"
        "    {\r\n"
        "    } //ClubSubState\r\n"
        "    ClubSubState\r\n"
        "    {\r\n"
        "    } //ClubSubState\r\n"
        "    ClubSubState\r\n"
        "    {\r\n"
        "    } //ClubSubState\r\n"
        "    ClubSubState\r\n"
        "    {\r\n"
        "    } //ClubSubState\r\n"
        "  } //Substates list\r\n"
        "  Mode: Mode_Invalid\r\n"
        "  ModeNext: Mode_Bar\r\n"
        "} //ClubState\r\n";
    // Only as much text as expected is compared, so whatever the log holds before the heading or
    // after the closing line is ignored.
    EXPECT_EQ(text.substr(start, expected.size()), expected);
}

} // namespace clubstatetest

#endif
