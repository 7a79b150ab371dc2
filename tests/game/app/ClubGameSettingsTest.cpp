// The game settings of a table the player opens, as he fills them in: the corrections of
// frames to win and the shot time, the rated rule, OK staying open and Cancel closing.
#include "PlayerListFixture.h"

#include "game/app/club/club_game_settings.h"
#include "game/app/screens/state_club.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxComboBox.h"
#include "ui/uiGfxEdit.h"

#ifdef VK_CLIENT_DATA_DIR

namespace {

using Settings = g::ClubGameSettings;

// Runs the table settings dialog by itself over the lobby and reads back both the messages sent
// and the texts left in its fields. The fixture goes online, builds the settings, takes the dialog
// from them and shows it, in that order, then empties the record of sent messages so that a test
// counts only its own. Tests set controls directly or click them, press OK or Cancel and look at
// what TakeSent returns. The last test uses the club's own settings object instead, to check that
// the club passes on the commands and applies the rated rule.
class ClubGameSettingsTest : public gametest::PlayerListFixture {
protected:
    void SetUp() override
    {
        PlayerListFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(GoOnline());
        game->SetState(g::kStateLobby);   // a screen to show the dialog over
        settings = std::make_unique<Settings>(game.get());
        settings->Build();
        dialog = settings->GetDialog();
        ASSERT_NE(dialog, nullptr);
        settings->Show(game->GetCurrentState()->GetMenu());
        ASSERT_TRUE(dialog->IsActiveModal());
        TakeSent();
    }
    void TearDown() override
    {
        // The settings hold a plain pointer to the game, so they go before the base class tears it
        // down. The dialog pointer came from them and ends here too.
        settings.reset();
        PlayerListFixture::TearDown();
    }
    ui::GfxEdit* Edit(int32_t id) const { return ui::FindChildAs<ui::GfxEdit>(dialog, id); }
    ui::GfxButton* Tick(int32_t id) const { return ui::FindChildAs<ui::GfxButton>(dialog, id); }
    ui::GfxComboBox* Combo(int32_t id) const { return ui::FindChildAs<ui::GfxComboBox>(dialog, id); }
    void Type(int32_t id, const std::u16string& text) { Edit(id)->SetString(text); }
    void SetTimer(bool on)
    {
        // A click flips the tick, so it is made only when the state differs. Clicking regardless
        // would turn a timer that is already on off.
        if (Tick(Settings::kTimer)->pressed != on) {
            ClickOn(Tick(Settings::kTimer));
            // The dialog is shown over the lobby here, so the switch is called by hand in place of
            // the club.
            settings->OnTimerSwitch();   // the club's command 204
        }
        ASSERT_EQ(Tick(Settings::kTimer)->pressed, on);
    }
    // The value of one field of what went to the server, "" when it was not sent.
    static std::string Field(const std::string& sent, const std::string& name)
    {
        // The blank before the name and the equals sign after it keep a name from matching the
        // tail or the start of a longer one.
        const size_t at = sent.find(" " + name + "=");
        if (at == std::string::npos)
            return "";
        // Skips the name and those two characters: "race to" has seven letters, so its value
        // starts nine past the blank. The value ends at the next blank; for the last field, substr
        // stops at the end of the text.
        const size_t from = at + name.size() + 2;
        return sent.substr(from, sent.find(' ', from) - from);
    }

    std::unique_ptr<Settings> settings;
    // Belongs to the settings and is valid only as long as they are.
    ui::GfxDialog* dialog = nullptr;
};

TEST_F(ClubGameSettingsTest, ItOpensWithItsTextsAmateurGreenAndRated)
{
    EXPECT_EQ(ui::FindChildAs<ui::GfxLabel>(dialog, Settings::kTitle)->text.str,
              g::Lookup(u"UI.Menu.Club.GameSettings.TextTitle"));
    EXPECT_EQ(Combo(Settings::kLevel)->GetSelectedItem(), 0);
    EXPECT_EQ(Combo(Settings::kTableColour)->GetSelectedItem(), 2);
    EXPECT_EQ(Combo(Settings::kTableColour)->GetSelectedText(), g::Lookup(u"UI.Game.Color.Green"));
    EXPECT_TRUE(Tick(Settings::kRated)->pressed);
    EXPECT_EQ(Tick(Settings::kTimer)->text.str, g::Lookup(u"UI.Menu.Club.GameSettings.TextAddTimer"));
    ASSERT_EQ(Combo(Settings::kAccess)->menu->GetItemCount(), 4);
    EXPECT_EQ(ui::GfxList::GetRowText(Combo(Settings::kAccess)->menu->GetItem(3)), g::Lookup(u"UI.Game.Access.Member"));
    // The lists the layout leaves open show their first item, which OK would send.
    struct Shown {
        int32_t id;
        const char16_t* key;
    } shown[] = {{Settings::kGameType, u"UI.Game.Type.Snooker"},
                 {Settings::kPlayersCount, u"UI.Game.PlayersCount.Count1x1"},
                 {Settings::kAccess, u"UI.Game.Access.Public"}};
    for (const Shown& list : shown) {
        SCOPED_TRACE(list.id);
        EXPECT_EQ(Combo(list.id)->GetSelectedItem(), 0);
        EXPECT_EQ(Combo(list.id)->GetSelectedText(), g::Lookup(list.key));
    }
}

TEST_F(ClubGameSettingsTest, OkCorrectsFramesToWinAndTheShotTimeAndStaysOpen)
{
    struct Case {
        const char16_t* race;
        bool timer;
        const char16_t* seconds;
        const char* sentRace;
        const char* sentTime;
        const char16_t* shownRace;
        const char16_t* shownTime;
    } cases[] = {
        {u"0", true, u"45", "1", "45", u"1", u"45"},
        {u"-3", true, u"10", "1", "30", u"1", u"30"},
        {u"abc", true, u"500", "1", "120", u"1", u"120"},
        {u"0x10", true, u"30", "16", "30", u"0x10", u"30"},
        {u"300", true, u"120", "255", "120", u"255", u"120"},   // one byte on the wire
        {u"7", false, u"45", "7", "120", u"7", u"120"},
        {u"7", false, u"", "7", "120", u"7", u"120"},
    };
    // Frames to win below 1 or not a number become 1, and 300 becomes 255; "0x10" is read as 16
    // but stays as typed. With the timer on, seconds are held between 30 and 120, so 10 gives 30
    // and 500 gives 120. With it off, 120 goes out whatever the field held.
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(std::u16string(c.race) + u" / " + c.seconds));
        ASSERT_NO_FATAL_FAILURE(SetTimer(c.timer));
        EXPECT_EQ(Edit(Settings::kShotTime)->enabled, c.timer);
        Type(Settings::kRaceTo, c.race);
        // SetString writes the text even while the field is disabled, so the cases without a timer
        // really start from 45 or from nothing.
        Type(Settings::kShotTime, c.seconds);
        ClickOn(dialog->buttonOk.GetPtr());
        const std::vector<std::string> out = TakeSent();
        ASSERT_EQ(out.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the id.
        EXPECT_EQ(out[0].rfind(std::to_string(snMsg::GameSettingsMessage::kId), 0), 0u) << out[0];
        EXPECT_EQ(Field(out[0], "race to"), c.sentRace) << out[0];
        EXPECT_EQ(Field(out[0], "shot time"), c.sentTime) << out[0];
        EXPECT_EQ(Edit(Settings::kRaceTo)->GetText(), c.shownRace);
        EXPECT_EQ(Edit(Settings::kShotTime)->GetText(), c.shownTime);
        EXPECT_TRUE(dialog->IsActiveModal()) << "OK keeps the dialog up until the server moves on";
    }
}

TEST_F(ClubGameSettingsTest, TheChoicesTravelAsTheirItemsPlusOne)
{
    Combo(Settings::kLevel)->SetSelectedItem(1);
    Combo(Settings::kPlayersCount)->SetSelectedItem(1);
    Combo(Settings::kAccess)->SetSelectedItem(3);
    Combo(Settings::kTableColour)->SetSelectedItem(7);
    Type(Settings::kRaceTo, u"2");
    ClickOn(dialog->buttonOk.GetPtr());
    // A second press with nothing changed must send the same message again, as the dialog stays
    // open after the first.
    ClickOn(dialog->buttonOk.GetPtr());
    const std::vector<std::string> out = TakeSent();
    ASSERT_EQ(out.size(), 2u) << "each OK sends";
    EXPECT_EQ(out[0], out[1]);
    const g::GameInfo info = settings->TakeChoices();
    // The game type was never touched: its first item, 0, travels as 1. Frames to win is a number
    // and not a list choice, so 2 stays 2.
    EXPECT_EQ(info.gameType, 1);
    EXPECT_EQ(info.difficulty, 2);
    EXPECT_EQ(info.playersCount, 2);
    EXPECT_EQ(info.access, 4);
    EXPECT_EQ(info.tableColour, 8);
    EXPECT_TRUE(info.rated);
    EXPECT_EQ(info.raceTo, 2);
}

TEST_F(ClubGameSettingsTest, ShortAndMiniSnookerCannotBeRated)
{
    for (int32_t type : {1, 2}) {
        // Set directly, because the pass before left it unticked and the rule needs a tick to
        // remove.
        Tick(Settings::kRated)->pressed = true;
        Combo(Settings::kGameType)->SetSelectedItem(type);
        settings->ApplyRatedRule();
        EXPECT_FALSE(Tick(Settings::kRated)->pressed) << type;
        // The rule has to hold each time it is applied, not only when the game type changes.
        ClickOn(Tick(Settings::kRated));   // ticked by the player
        settings->ApplyRatedRule();
        EXPECT_FALSE(Tick(Settings::kRated)->pressed) << type;
    }
    Combo(Settings::kGameType)->SetSelectedItem(0);
    // The loop left the tick off, so this click puts it on, and with item 0 the rule must leave it
    // there.
    ClickOn(Tick(Settings::kRated));
    settings->ApplyRatedRule();
    EXPECT_TRUE(Tick(Settings::kRated)->pressed);
}

TEST_F(ClubGameSettingsTest, CancelClampsTheShotTimeSendsOnlyTheCancelAndCloses)
{
    ASSERT_NO_FATAL_FAILURE(SetTimer(true));
    Type(Settings::kShotTime, u"500");
    ClickOn(dialog->buttonCancel.GetPtr());
    const std::vector<std::string> out = TakeSent();
    ASSERT_EQ(out.size(), 1u);
    // The blank after the id keeps a longer id with the same first digits from passing.
    EXPECT_EQ(out[0].rfind(std::to_string(snMsg::GSettingsCancelMessage::kId) + " ", 0), 0u) << out[0];
    EXPECT_EQ(Edit(Settings::kShotTime)->GetText(), u"120");
    EXPECT_FALSE(dialog->IsActiveModal());

    // Shown again, it keeps its values and answers once per press.
    settings->Show(game->GetCurrentState()->GetMenu());
    // Showing it a second time while it is open must not hook up the buttons twice, or the single
    // OK below would send two messages.
    settings->Show(game->GetCurrentState()->GetMenu());
    ClickOn(dialog->buttonOk.GetPtr());
    EXPECT_EQ(TakeSent().size(), 1u);
}

TEST_F(ClubGameSettingsTest, WithoutAControllerNothingIsSent)
{
    // Built with a null controller: the dialog must still open and take both presses, but has
    // nobody to send through.
    Settings offline(nullptr);
    offline.Build();
    ASSERT_NE(offline.GetDialog(), nullptr);
    offline.Show(game->GetCurrentState()->GetMenu());
    ASSERT_TRUE(offline.GetDialog()->IsActiveModal());
    ClickOn(offline.GetDialog()->buttonOk.GetPtr());
    ClickOn(offline.GetDialog()->buttonCancel.GetPtr());
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(ClubGameSettingsTest, TheClubShowsItWhenTheServerAsksAndRulesItEveryFrame)
{
    auto* club = dynamic_cast<g::ClubState*>(game->GetState(g::kStateClub));
    ASSERT_NE(club, nullptr);
    ASSERT_NE(club->GetGameSettings(), nullptr);
    game->SetState(g::kStateClub);
    ASSERT_EQ(game->GetCurrentState(), club);
    game->ShowClubGameSettings();
    // This dialog is the club's own, not the one the fixture built, so the checks below look up
    // its controls afresh.
    ui::GfxDialog* shown = club->GetGameSettings()->GetDialog();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->IsActiveModal());

    auto* type = ui::FindChildAs<ui::GfxComboBox>(shown, Settings::kGameType);
    auto* rated = ui::FindChildAs<ui::GfxButton>(shown, Settings::kRated);
    // Ticked before the game type changes. Nothing here calls ApplyRatedRule, so only the frame
    // can take the tick away.
    rated->pressed = true;
    type->SetSelectedItem(2);
    Frame();
    EXPECT_FALSE(rated->pressed) << "mini snooker is never rated";

    // The timer's tick reaches the club as its command, which opens the seconds.
    auto* timer = ui::FindChildAs<ui::GfxButton>(shown, Settings::kTimer);
    auto* seconds = ui::FindChildAs<ui::GfxEdit>(shown, Settings::kShotTime);
    const bool before = timer->pressed;
    // OnTimerSwitch is not called by hand here as SetTimer does; the click alone must lead to it.
    // The state before is kept because the test does not assume how the timer starts.
    ClickOn(timer);
    ASSERT_NE(timer->pressed, before);
    EXPECT_EQ(seconds->enabled, timer->pressed);
}

} // namespace

#endif
