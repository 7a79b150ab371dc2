// The popup menu and the HUD's command buttons: the menu's items for practice and for
// network play, which commands the situation allows, the practice commands, the autosave
// toggle, and the buttons on recording callbacks (the chalk on the recording sound device).
#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundBuffer.h"
#include "game/table/snooker_balls_placer.h"
#include "game/table/snooker_undo_list.h"
#include "platform/sound/pfSoundRecording.h"
#include "tests/game/referee/RefereeScreenFixture.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

namespace {

using refereetest::Narrow16;
using refereetest::ScreenTest;
using refereetest::V3;

// The one list that the callbacks write and the tests read. Reached through a function, it needs
// no capture in the lambdas. It outlives each test, so SetUp empties it, and tests that check
// several commands empty it between them.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Callbacks with an argument add it to their word, so a test can check the value sent as well as
// the call: a join for seat 3 is recorded as "join 3".
void RecordEveryCallback()
{
    g::GameCallbackTable& c = g::GameCallbacks;
    c.help = [] { Calls().push_back("help"); };
    c.buddyList = [] { Calls().push_back("buddies"); };
    c.playersOnline = [] { Calls().push_back("players"); };
    c.reportAbuse = [] { Calls().push_back("abuse"); };
    c.pageModerator = [] { Calls().push_back("moderator"); };
    c.invite = [] { Calls().push_back("invite"); };
    c.kick = [] { Calls().push_back("kick"); };
    c.options = [] { Calls().push_back("options"); };
    c.standUp = [] { Calls().push_back("stand up"); };
    c.startGame = [] { Calls().push_back("start"); };
    c.joinGame = [](int32_t seat) { Calls().push_back("join " + std::to_string(seat)); };
    // The type tells two commands apart that share this callback: the concede button sends 1 and
    // the rerack button 0.
    c.rerackRequest = [](int32_t type) { Calls().push_back("rerack " + std::to_string(type)); };
    c.tableTap = [](const std::u16string& name) { Calls().push_back("tap " + Narrow16(name)); };
    c.leaveGame = [] { Calls().push_back("leave"); };
}

// A menu as "id text" lines, "---" before an item with a line above it, " >" after an
// item with a submenu; every item's colours are checked on the way.
std::string Describe(ui::GfxContextMenu* menu)
{
    // A missing menu becomes text too, so a case can expect the absence of a submenu just as it
    // expects its items.
    if (!menu)
        return "<none>";
    std::string s;
    for (int32_t i = 0; i < menu->GetItemCount(); ++i) {
        auto* item = x::DynamicCast<ui::GfxContextMenu::Node>(menu->GetItem(i));
        if (!item)
            return s + "<not an item>";
        // EXPECT and not ASSERT, as a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_EQ(item->text.normalColor, (x::Color4_<float>{0, 0, 0, 1})) << item->id;
        EXPECT_EQ(item->text.disabledColor, (x::Color4_<float>{0.5f, 0.5f, 0.5f, 1})) << item->id;
        // The bar goes between items and the dashes join the id that follows: item 992 with a line
        // above it, coming after 98, adds "|---992 Undo shot".
        s += (s.empty() ? "" : "|") + std::string(item->separator ? "---" : "") + std::to_string(item->id) + " " +
             Narrow16(item->text.str) + (item->GetChildMenu() ? " >" : "");
    }
    return s;
}

class PopupTest : public ScreenTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the recording callbacks replace whatever it put in the
        // same slots.
        ScreenTest::SetUp();
        Calls().clear();
        RecordEveryCallback();
    }
    bool Enabled(int32_t hudId) const { return HudChild(hudId)->enabled; }
};

TEST_F(PopupTest, TheMenuHoldsThePracticeOrTheNetworkItems)
{
    Table();
    struct Case {
        bool practice;
        std::string root, replay, game, practiceMenu;
    } cases[] = {
        {true, "1 Replay >|3 Game >|6 Help|9 Practice >|8 Exit",
         "11 Load frame|12 Save frame|13 [ON] Autosave frame|14 Current replay", "36 Setup|31 Rerack",
         "90 Snooker|91 Short Snooker|92 Mini Snooker|93 The Line-Up|94 The Colours|95 Re-Spotted black|"
         "96 Reds Scattered|---98 Edit position|---992 Undo shot|---99 Load...|991 Save..."},
        {false, "1 Replay >|3 Game >|6 Help|8 Exit", "12 Save frame|13 [ON] Autosave frame",
         "36 Setup|30 Start|312 Stand Up|34 Invite|32 Concede|31 Rerack|37 Chairman|313 Report Abuse|33 Watch|"
         "38 Players list|39 Buddy list|35 Kick",
         "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.practice);
        // Both cases run on one referee, practice first, so the network pass also shows that the
        // practice submenu is gone once the game is set up again.
        ASSERT_TRUE(ref->SetupGame(2, c.practice));
        EXPECT_EQ(Describe(Menu()), c.root);
        EXPECT_EQ(Describe(Submenu(1)), c.replay);
        EXPECT_EQ(Describe(Submenu(3)), c.game);
        EXPECT_EQ(Describe(Submenu(9)), c.practiceMenu);
    }
    // A layout that does not load as a menu leaves the screen without one.
    folder.Write("ui/popupmenu.xml", "<GfxList/>");
    // The broken layout does not fail the setup, which still returns true; only the menu is
    // absent.
    ASSERT_TRUE(ref->SetupGame(2, true));
    EXPECT_EQ(Menu(), nullptr);
    // Updating the buttons and clicking the menu button must both cope with the absent menu. There
    // is no value to check here: the test passes by getting through them.
    ref->UpdateButtons();
    Click(13);
}

TEST_F(PopupTest, AMenuLayoutThatDoesNotLoadIsLoggedWithItsFileAndReason)
{
    Table();
    struct Case {
        const char* why;
        const char* text;
        // The start of the expected line. The first two hold the whole message up to its line end;
        // the third stops after the colon, leaving the wording of the reason open.
        std::u16string logged;
    } cases[] = {
        {"another class", "<GfxList/>", u"^1ui\\popupmenu.xml: no context menu in the file\n"},
        {"no class", "<NoSuchMenu/>", u"^1ui\\popupmenu.xml: no context menu in the file\n"},
        {"a value that does not read", "<GfxContextMenu id='many'/>", u"^1ui\\popupmenu.xml: GfxContextMenu id=\"many\": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        folder.Write("ui/popupmenu.xml", c.text);
        // Lines of the earlier setups are dropped, so the count of one below belongs to this case
        // alone.
        program->lines.clear();
        ASSERT_TRUE(ref->SetupGame(2, true));
        EXPECT_EQ(Menu(), nullptr);
        const std::vector<std::u16string> lines = program->Holding(u"popupmenu.xml");
        ASSERT_EQ(lines.size(), 1u);
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        EXPECT_EQ(lines[0].rfind(c.logged, 0), 0u) << Narrow16(lines[0]);
        EXPECT_EQ(lines[0].back(), u'\n');
    }
}

TEST_F(PopupTest, TheButtonsAndGameItemsFollowTheSituationTogether)
{
    Table();
    // Marks the side a command lacks: the buddy list has no HUD button in this table and the table
    // tap no menu item.
    constexpr int32_t kNone = -1;
    // start, stand up, concede, kick, invite, rerack, moderator, buddy list, report abuse, table tap
    const std::pair<int32_t, int32_t> commands[] = {{33, 30}, {331, 312}, {34, 32}, {36, 35}, {37, 34},
                                                    {38, 31}, {39, 37}, {kNone, 39}, {304, 313}, {303, kNone}};
    enum Seat { NoSeat, Visitor, Member };
    struct Case {
        const char* what;
        bool local, watcher;
        int32_t state;
        bool gameEnd;
        Seat seat;
        // For example "1101101110" allows start, stand up, kick, invite, moderator, buddy list and
        // report abuse, and refuses concede, rerack and table tap.
        const char* enabled;   // one digit a command, in the order above
    } cases[] = {
        {"a watcher without a seat", false, true, 1, false, NoSeat, "0000000000"},
        {"a member before the start", false, false, 1, false, Member, "1101101110"},
        {"a member waiting for the opponent", false, false, 2, false, Member, "0110111110"},
        {"a member while a shot runs", false, false, 7, false, Member, "0000001111"},
        {"a member after the game", false, false, 9, true, Member, "1110011110"},
        {"a visitor at the table", false, false, 3, false, Visitor, "0010010000"},
        {"a seated member watching", false, true, 8, false, Member, "0000000110"},
        {"practice while a shot runs", true, true, 7, false, Visitor, "0000010001"},
        {"practice choosing a ball", true, true, 3, false, Visitor, "0000010000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ref->SetupGame(2, c.local));
        // Even without a seat a player is added, but as somebody else's: the fourth argument is
        // false then, so this client owns no player.
        ASSERT_TRUE(ref->AddPlayer(0, u"ann", c.seat == Member ? EPlayerType_Member : EPlayerType_Visitor,
                                   c.seat != NoSeat, u"", u""));
        // The situation is written straight into the fields, after the setup and the seating so
        // that these cannot overwrite it. UpdateButtons then has to work from the fields alone.
        ref->Watcher = c.watcher;
        ref->State = c.state;
        ref->GameEnd = c.gameEnd;
        ref->UpdateButtons();
        // State 1 is the time before the start; from 2 on the game counts as started.
        EXPECT_EQ(ref->Started, c.state > 1);
        for (size_t i = 0; i < std::size(commands); ++i) {
            const auto [hudId, menuId] = commands[i];
            const bool expected = c.enabled[i] == '1';
            SCOPED_TRACE(testing::Message() << "HUD " << hudId << ", menu " << menuId);
            if (hudId != kNone) {
                EXPECT_EQ(Enabled(hudId), expected);
            }
            ui::GfxList::Node* item = Item(3, menuId);
            // The practice Game submenu holds only Setup and Rerack, so there a missing item is
            // passed over. In network play each command with a menu id must have its item.
            if (menuId != kNone && (item || !c.local)) {
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(item->selectable, expected);
            }
        }
    }
}

TEST_F(PopupTest, TheNextFrameStartedByTheServerTakesBackTheOfferToStart)
{
    Table();
    ASSERT_TRUE(ref->SetupGame(2, false));
    ASSERT_TRUE(ref->AddPlayer(0, u"ann", EPlayerType_Member, true, u"", u""));
    ASSERT_TRUE(ref->AddPlayer(1, u"bob", EPlayerType_Member, false, u"", u""));
    ref->SetWatcher(false);
    // The first frame is over: the server offers the start.
    ref->SetWatchMode();
    // The offer to start needs the game end as well as the watch mode; the button update then puts
    // it on the status line and enables the button.
    ref->SetGameEnd(true);
    ref->UpdateButtons();
    ASSERT_EQ(Text(9), u"Press Start button");
    ASSERT_TRUE(Shown(9));
    ASSERT_TRUE(Enabled(33));
    // Both pressed Start; the server starts the frame, bob breaks and ann watches, or ann
    // breaks.
    for (bool annBreaks : {false, true}) {
        SCOPED_TRACE(annBreaks ? "ann breaks" : "bob breaks");
        // Each pass goes back to the finished game first, so the second does not profit from the
        // first having cleared the offer.
        ref->SetWatchMode();
        ref->SetGameEnd(true);
        ASSERT_TRUE(ref->StartFrame(true));
        if (annBreaks)
            ref->SetShotMode();
        else
            ref->SetWatchMode();
        // Called after the mode is chosen, as the server's messages would leave it: frame started,
        // then shot or watch.
        ref->UpdateButtons();
        EXPECT_FALSE(ref->GameEnd);
        // Window 9 carried the offer. It must vanish for the watcher, and for the breaking player
        // show the turn's own text instead.
        EXPECT_EQ(Shown(9), annBreaks);
        if (annBreaks) {
            EXPECT_EQ(Text(9), u"Select ball");
        }
        EXPECT_FALSE(Enabled(33));
        EXPECT_FALSE(Item(3, 30)->selectable);
    }
}

TEST_F(PopupTest, CurrentReplayAndUndoAreSelectableOnlyInTheirStates)
{
    StartPractice();
    // The current replay is selectable in states 3, 4 and 6 whether or not a shot can be undone.
    // Undo needs both a stored shot and state 3 or 9.
    struct Case {
        int32_t state;
        bool undoable;
        bool currentReplay, undo;
    } cases[] = {
        {3, true, true, true},   {3, false, true, false}, {4, true, true, false}, {6, true, true, false},
        {8, true, false, false}, {9, true, false, true},  {9, false, false, false}, {10, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << (c.undoable ? ", a shot to undo" : ""));
        // Entries stay from one case to the next, so the list is emptied before the case decides
        // whether to store one.
        ref->GetUndoList()->Clear();
        if (c.undoable)
            ref->GetUndoList()->Push(*ref);
        ref->State = c.state;
        // The items are refreshed through the regular Update here, not through UpdateButtons; the
        // check that follows makes sure that Update did not move the state on and spoil the case.
        ref->Update();
        ASSERT_EQ(ref->GetState(), c.state);
        EXPECT_EQ(Item(1, 14)->selectable, c.currentReplay);
        EXPECT_EQ(Item(9, 992)->selectable, c.undo);
    }
}

TEST_F(PopupTest, PracticeCommandsRestartTakeBackAndLetBallsBeDragged)
{
    StartPractice();
    // Undo takes the shot back to the turn that played it.
    const V3 before = BallPosition(0);
    ref->shot.BookedBallType = 3;
    // The snapshot is taken before the ball is moved and the state changed, so it holds the
    // position that undo must bring back.
    ref->GetUndoList()->Push(*ref);
    const float moved[3] = {before.x + 0.2f, before.y, before.z};
    table->solver->SetBallPosition(0, moved);
    ref->State = g::ERefereeState_FrameOver;
    Submenu(9)->onItemChosen.Fire(992);
    EXPECT_NEAR(BallPosition(0).x, before.x, 1e-5f);
    EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
    // The booking was 3 when the snapshot was taken, yet it comes back as -1: the player chooses
    // the ball again after an undo.
    EXPECT_EQ(ref->shot.BookedBallType, -1);
    EXPECT_EQ(ref->GetUndoList()->GetCount(), 0u);

    // Each game type starts at once, in the middle of a shot too, with its own layout.
    for (int32_t id = 90; id <= 96; ++id) {
        SCOPED_TRACE(id);
        // A running shot and a score of 12 are planted so that a restart that kept either would
        // show.
        ref->State = g::ERefereeState_ShotRunning;
        ref->players[0].Score = 12;
        Submenu(9)->onItemChosen.Fire(id);
        // Item ids run in step with the game types: 90 gives type 1 and 96 gives type 7.
        EXPECT_EQ(ref->GameType, id - 89);
        EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
        EXPECT_EQ(ref->players[0].Score, 0);
        // Balls the game type does not use must be off the table, and those it uses on it.
        for (int32_t ball = 0; ball < table->solver->GetBallCount(); ++ball)
            EXPECT_EQ(!Potted(ball), ref->GetPlacer()->IsBallUsed(ref->GameType, ball)) << "ball " << ball;
    }

    // Edit position lasts until the next frame starts.
    Submenu(9)->onItemChosen.Fire(98);
    EXPECT_TRUE(table->DragBallsCheat);
    // Two updates show that dragging is not switched off by the passing of frames, only by the new
    // frame below.
    ref->Update();
    ref->Update();
    EXPECT_TRUE(table->DragBallsCheat);
    Submenu(3)->onItemChosen.Fire(31);
    EXPECT_FALSE(table->DragBallsCheat) << "Rerack starts a new frame";
    EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall);

    // Other ids, and the Watch item, do nothing.
    for (int32_t id : {97, 0, 33}) {
        Submenu(9)->onItemChosen.Fire(id);
        Submenu(3)->onItemChosen.Fire(id);
    }
    // Covers the whole test: in practice even Rerack starts the frame here and sends no request
    // through the callbacks.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PopupTest, TheAutosaveItemTogglesItsTextAndTheSetting)
{
    Table();
    ASSERT_TRUE(ref->SetupGame(2, true));
    // Autosave begins switched on, so the first choice turns it off and the second on again.
    const char16_t* texts[] = {u"[OFF] Autosave frame", u"[ON] Autosave frame"};
    for (const char16_t* text : texts) {
        Submenu(1)->onItemChosen.Fire(13);
        EXPECT_EQ(Item(1, 13)->text.str, text);
        // The expected setting is read from the text itself: the third character is N in "[ON]"
        // and F in "[OFF]".
        EXPECT_EQ(ref->ReplayAutoSave, text[1] == u'O' && text[2] == u'N');
    }
    // A menu built while autosave is off says so.
    ref->ReplayAutoSave = false;
    ASSERT_TRUE(ref->SetupGame(2, false));
    EXPECT_EQ(Item(1, 13)->text.str, texts[0]);
}

TEST_F(PopupTest, CommandButtonsAndItemsReachTheGame)
{
    Table();
    SeatPlayers(2, false);
    struct Case {
        // A row with a HUD id clicks that button. With -1 the item is fired at the submenu named
        // by the second number, where 0 stands for the root menu.
        int32_t hudId;   // or -1 for the menu item
        int32_t menu, item;
        const char* call;
    } cases[] = {
        {33, 0, 0, "start"},         {331, 0, 0, "stand up"},   {34, 0, 0, "rerack 1"},
        {35, 0, 0, "options"},       {36, 0, 0, "kick"},        {37, 0, 0, "invite"},
        {38, 0, 0, "rerack 0"},      {39, 0, 0, "moderator"},   {304, 0, 0, "abuse"},
        {332, 0, 0, "abuse"},        {50, 0, 0, "join 0"},      {53, 0, 0, "join 3"},
        {-1, 3, 38, "players"},      {-1, 3, 39, "buddies"},    {-1, 3, 311, "leave"},
        {-1, 0, 6, "help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Calls().clear();
        if (c.hudId >= 0)
            Click(c.hudId);
        else
            (c.menu ? Submenu(c.menu) : Menu())->onItemChosen.Fire(c.item);
        // Comparing the whole list also catches a command that fires twice or sets off a second
        // callback.
        EXPECT_EQ(Calls(), std::vector<std::string>{c.call});
    }
    // In practice the moderator and the abuse report go nowhere.
    ASSERT_TRUE(ref->SetupGame(2, true));
    // Emptied after the setup, so only the three clicks count.
    Calls().clear();
    for (int32_t id : {39, 304, 332})
        Click(id);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PopupTest, TheTableButtonsChalkTapSlideAndOpenTheMenu)
{
    // The chalk sound on the recording device.
    pf::sound::RecordingSound recording;
    zo::g_Sound = new zo::Sound(nullptr);
    zo::g_Sound->SetCooperativeLevel();
    folder.MakeFolder("sounds");
    folder.MakeFolder("sounds/3d");
    folder.Write("sounds/3d/r_chalk.wav", test::SilentWave(100));
    // The fixture's own referee was made before the sound device and the wave file existed; a new
    // one is needed to have a chalk sound.
    NewReferee();
    ASSERT_NE(ref->GetChalkSound(), nullptr);
    Table();
    SeatPlayers(2, false);
    // The chalk goes to the player of the current shot, here seat 1, and the tap further down
    // takes its name from the same field.
    ref->shot.Player = 1;
    Click(28);
    EXPECT_EQ(ref->players[1].Chalk, 4);
    EXPECT_EQ(pf::sound::RecordingSound::Of(ref->GetChalkSound()->GetInterface())->plays, 1);

    // The tap names the seat at the table; without one nothing is sent.
    Click(303);
    ref->shot.Player = -1;
    Click(303);
    EXPECT_EQ(Calls(), std::vector<std::string>{"tap bob"});

    // The panels slide with their position animations; their toggle windows swap.
    for (int32_t panel : {101, 102})
        for (int i = 0; i < 2; ++i)
            HudChild(panel)->pos.GetAnims().push_back(new zo::LinearAnim<x::Vector2_<float>>);
    struct Toggle {
        int32_t button, panel, showWindow, hideWindow;
        // A pointer to the member lets one loop check both panels' flags.
        bool g::SnookerGameReferee::*flag;
    } toggles[] = {{75, 101, 81, 82, &g::SnookerGameReferee::ChatPanelShow},
                   {76, 102, 83, 84, &g::SnookerGameReferee::ButtonPanelShow}};
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.button);
        // The panels start hidden, so the first click shows and the second hides.
        for (bool shown : {true, false}) {
            Click(t.button);
            EXPECT_EQ((*ref).*t.flag, shown);
            EXPECT_EQ(HudChild(t.panel)->pos.GetCurrentAnim(), shown ? 0 : 1);
            // The window offering to show the panel is visible only while the panel is hidden, and
            // its partner the other way round.
            EXPECT_EQ(Shown(t.showWindow), !shown);
            EXPECT_EQ(Shown(t.hideWindow), shown);
        }
    }

    // The menu opens over its button only while the button takes clicks.
    HudChild(13)->SetEnabled(false);
    // A disabled button has to swallow the click; the same click after enabling proves that the
    // button was the only obstacle.
    Click(13);
    EXPECT_FALSE(Menu()->IsVisible());
    HudChild(13)->SetEnabled(true);
    Click(13);
    EXPECT_TRUE(Menu()->IsVisible());
    EXPECT_TRUE(Menu()->IsActiveModal());
    Menu()->Close();

    // The referee holds the chalk sound, so it goes before the sound device, and both go before
    // the local recording object leaves scope.
    ref.reset();
    zo::g_Sound.Reset();
}

} // namespace
