// The program state base: its shortcuts, its menu's events and their verdicts, the
// waiting mode, the hint and the checks of its construction.
#include "GameFixture.h"

#include "base/xObjectXml.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/2d/zoFont.h"

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;

// A menu whose update reports the events the test put in.
class ScriptedMenu : public ui::Window {
public:
    // The events are handed over once: after the clear, a second update without new ones reports
    // nothing.
    void Update(ui::EventList& list) override
    {
        for (const ui::Event& event : events)
            ui::Append(list, event);
        events.clear();
    }
    std::vector<ui::Event> events;
};

// A state that writes down its hooks; command 1 changes the screen.
class RecordingState : public g::StateObject {
public:
    // The game pointer goes to the base unchecked, so a null one raises the base's own error; the
    // construction test relies on this.
    explicit RecordingState(g::Game* game) : StateObject(game, g::kStateLobby) {}
    int32_t OnCommand1() override { return Note("OnCommand1", -1); }
    int32_t OnCommand2() override { return Note("OnCommand2", 1); }
    // The base sees the id first, and a result other than 0 is passed on without a note. So 3, 4
    // and 5 return the base's -1 and leave no entry, while 8 and 9 are written down. 9 answers 1
    // and the others 0, which lets a case show that both verdicts let the next event through.
    int32_t OnCommand(int32_t id) override
    {
        if (const int32_t result = StateObject::OnCommand(id); result != 0)
            return result;
        return Note("OnCommand " + std::to_string(id), id == 9 ? 1 : 0);
    }
    void OnBeginWait() override { Note("OnBeginWait", 0); }
    void OnEndWait() override { Note("OnEndWait", 0); }
    void OnCancelWait() override { Note("OnCancelWait", 0); }
    bool CanShowHint() override { return hints; }

    std::vector<std::string> calls;
    bool hints = true;

private:
    // Writes the call down and passes the verdict through, so a hook is one line; the hooks
    // without a result drop it.
    int32_t Note(const std::string& call, int32_t result)
    {
        calls.push_back(call);
        return result;
    }
};

// A click as a button with the id reports it: the command is the sender's id.
ui::Event ClickEvent(int32_t id)
{
    // The event holds a bare pointer to its sender, so the windows are kept here until the program
    // ends. When the vector grows only the handles move, and pointers given out earlier stay
    // valid.
    static std::vector<x::H<ui::Window>> buttons;
    buttons.push_back(new ui::Window);
    buttons.back()->id = id;
    return {0, 0, ui::kEventClick, buttons.back().GetPtr()};
}
ui::Event EscapeKey() { return {0, 0, ui::kEventEscape, nullptr}; }

class StateObjectTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        Build();
        menu = new ScriptedMenu;
        // The state is the test's own and is not entered in the game's table; the tests drive it
        // by StateFrame, not by the game's frames.
        state = std::make_unique<RecordingState>(game.get());
        state->SetMenu(menu);
    }
    void TearDown() override
    {
        // The state was built on the game's pointer, so it goes before the fixture's teardown.
        state.reset();
        menu = nullptr;
        GameFixture::TearDown();
    }
    void StateFrame(const std::vector<ui::Event>& events)
    {
        Step();
        // The events must be in the menu before OnUpdate, which collects them through the menu's
        // Update.
        menu->events = events;
        state->OnUpdate();
    }

    x::H<ScriptedMenu> menu;
    std::unique_ptr<RecordingState> state;
};

TEST_F(StateObjectTest, AHandlerThatChangesTheScreenDropsTheRestOfTheFramesEvents)
{
    struct Case {
        const char* what;
        std::vector<ui::Event> events;
        std::vector<std::string> calls;
    } cases[] = {
        {"-1 first", {ClickEvent(1), ClickEvent(9), EscapeKey()}, {"OnCommand1"}},
        {"handled ones go on", {ClickEvent(9), ClickEvent(8), ClickEvent(1), ClickEvent(9)}, {"OnCommand 9", "OnCommand 8", "OnCommand1"}},
        {"Escape is command 2", {EscapeKey(), ClickEvent(9)}, {"OnCommand2", "OnCommand 9"}},
        {"a press is no click", {{1, 0, ui::kEventPress, nullptr}}, {}},
        {"a click without a sender is command 0", {{9, 0, ui::kEventClick, nullptr}}, {"OnCommand 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One state serves all the cases, so the notes of the case before are dropped first.
        state->calls.clear();
        StateFrame(c.events);
        // In the second case 9 answers 1 and 8 answers 0, and both go on; command 1 answers -1, so
        // the last click on 9 leaves no note.
        EXPECT_EQ(state->calls, c.calls);
    }
}

TEST_F(StateObjectTest, EscapeWhileWaitingCancelsTheWaitWithoutACommand)
{
    state->BeginWait();
    state->BeginWait();   // once only
    StateFrame({EscapeKey()});
    // The order matters: the cancel hook runs before the end hook, and no OnCommand2 stands among
    // them because the wait took the key.
    EXPECT_EQ(state->calls, (std::vector<std::string>{"OnBeginWait", "OnCancelWait", "OnEndWait"}));
    EXPECT_FALSE(state->IsWaiting());
    state->calls.clear();
    // The same key after the wait is an ordinary command 2 again.
    StateFrame({EscapeKey()});
    EXPECT_EQ(state->calls, (std::vector<std::string>{"OnCommand2"}));
}

TEST_F(StateObjectTest, TheExitAndRefreshButtonsOfEveryLayout)
{
    struct Case {
        int32_t id;
        int32_t box;   // the context asked, -1 for none
    } cases[] = {{3, g::kAskAppExit}, {4, g::kAskAppExit}, {5, -1}, {0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        game->SetState(g::kStateLogin);   // the box shows over the current state's menu
        // A box left open by the case before would still give its context: the row for 5 expects
        // -1 right after the row for 4 has asked.
        if (ui::GfxDialog* box = game->GetMessageBox(); box && box->IsActiveModal())
            box->Close();
        // Command 5 is handled, with -1, though it asks nothing; command 0 is unknown to the base
        // and comes back as 0 from the recording override.
        EXPECT_EQ(state->OnCommand(c.id), c.id == 0 ? 0 : -1);
        EXPECT_EQ(BoxContext(), c.box);
    }
}

TEST_F(GameFixture, AltWithF4AsksToLeaveAndLeavesTheF4AndADPressPending)
{
    Build();
    // Alt is held down by Press while the other keys are only tapped, so the frame sees them
    // together.
    Press(pf::kKeyLeftAlt);
    Tap(pf::kKeyF4);
    Tap(pf::kKeyD);
    Frame();
    EXPECT_EQ(BoxContext(), g::kAskAppExit);
    zo::Keyboard& keyboard = *zo::GetKeyboard();
    EXPECT_TRUE(keyboard.GetKey(pf::kKeyF4).WasPressed(false));
    // With both keys tapped only F4 is acted on; the D press is not taken, unlike in the next test
    // where D comes alone.
    EXPECT_TRUE(keyboard.GetKey(pf::kKeyD).WasPressed(false));
}

TEST_F(GameFixture, AltWithDIsTakenAndWithoutAServerAsksNothing)
{
    Build();
    Press(pf::kKeyRightAlt);
    Tap(pf::kKeyD);
    Frame();
    EXPECT_EQ(BoxContext(), -1);
    EXPECT_FALSE(zo::GetKeyboard()->GetKey(pf::kKeyD).WasPressed(false));
}

TEST_F(GameFixture, F4OrDWithoutAltDoNothing)
{
    Build();
    Tap(pf::kKeyF4);
    Tap(pf::kKeyD);
    Frame();
    EXPECT_EQ(BoxContext(), -1);
}

TEST_F(StateObjectTest, AHintIsCutToItsWidthAndStaysTenSecondsAfterItWasLastShown)
{
    // The hint's lower edge is at 460 and its width is 280; the position and size checked below
    // follow from these two.
    state->SetupHint({0.5f, 0.6f, 0.7f, 0.7f}, 460, 280, false);
    ui::GfxLabel* hint = state->GetHint();
    ASSERT_NE(hint, nullptr);
    // The screens' own face at its size, not the console's small one at half of it.
    ASSERT_TRUE(hint->text.font && hint->text.font->charset);
    zo::Font sans;
    sans.Load(u"language\\english\\fonts\\sans14.xml");
    EXPECT_EQ(hint->text.font->GetHeight(), sans.GetHeight());
    const float scale = hint->text.scale.GetValue();
    EXPECT_EQ(scale, 1.0f);
    const zo::Font& font = *hint->text.font;
    const float h = font.GetHeight() * scale + 4;

    const std::u16string longText(200, u'W');
    state->ShowHint(longText);
    const std::u16string shown = hint->text.str;
    // Guards the subtraction below: a text shorter than three characters would wrap the unsigned
    // length round.
    ASSERT_GT(shown.size(), 3u);
    const size_t kept = shown.size() - 3;
    EXPECT_EQ(shown, longText.substr(0, kept) + u"...");
    // Three characters fewer than those that fit.
    EXPECT_LE(font.GetTextWidth(longText.substr(0, kept + 3).c_str(), scale), 280);
    // Together with the check above this pins the cut exactly: if 20 letters fit into 280 and 21
    // do not, 17 are kept and the three full stops follow.
    EXPECT_GT(font.GetTextWidth(longText.substr(0, kept + 4).c_str(), scale), 280);
    EXPECT_EQ(hint->GetPos(), (ui::Window::V2{0, 460 - h}));
    EXPECT_EQ(hint->size.GetValue(), (ui::Window::V2{280, h}));
    EXPECT_TRUE(hint->IsVisible());

    // Sixty frames count as a second, so this is six seconds. The second text must start the ten
    // seconds anew, or the hint would be gone during the nine that follow.
    for (int i = 0; i < 6 * 60; ++i)
        StateFrame({});
    state->ShowHint(u"again");
    EXPECT_EQ(hint->text.str, u"again");
    for (int i = 0; i < 9 * 60; ++i)
        StateFrame({});
    EXPECT_TRUE(hint->IsVisible()) << "15 seconds after the first, 9 after the second";
    // 540 frames and these 70 make 610, just past the 600 of ten seconds.
    for (int i = 0; i < 70; ++i)
        StateFrame({});
    EXPECT_FALSE(hint->IsVisible());

    // Not one character fits: the text is shown whole; right-aligned it ends at the edge.
    state->SetupHint({0.5f, 0.6f, 0.7f, 0.7f}, 420, 0.5f, true);
    // The width of 0.5 is less than one letter, so there is nothing sensible to cut to.
    state->ShowHint(u"WW");
    EXPECT_EQ(hint->text.str, u"WW");
    // The position is the left edge: half a unit short of the window's 640, so that the hint ends
    // exactly there.
    EXPECT_EQ(hint->GetPos().x, 640 - 0.5f);

    // A state that takes no hints shows none.
    state->hints = false;
    state->ShowHint(u"not shown");
    EXPECT_EQ(hint->text.str, u"WW");
}

TEST_F(StateObjectTest, ActivationEndsTheWaitAndShowsReadyAndLeavingClosesTheMenusModalWindows)
{
    auto status = x::H<ui::GfxLabel>(new ui::GfxLabel);
    // The state finds its status label in the menu by this id; without it the texts below would
    // have nowhere to appear.
    status->id = g::StateObject::kStatusLabelId;
    menu->AddChild(status.GetPtr());
    state->BeginWait();
    // Drops the note of OnBeginWait, so that only what Activate calls is compared.
    state->calls.clear();
    state->Activate();
    EXPECT_EQ(state->calls, (std::vector<std::string>{"OnEndWait"}));
    EXPECT_TRUE(game->stateSwitched);
    EXPECT_EQ(status->text.str, g::Lookup(u"UI.Messages.Ready"));
    state->Refresh();
    EXPECT_EQ(status->text.str, g::Lookup(u"UI.Messages.Updating"));
    state->Ready();
    EXPECT_EQ(status->text.str, g::Lookup(u"UI.Messages.Ready"));

    x::H<ui::Window> modal(new ui::Window);
    modal->ShowModal(menu.GetPtr());
    ASSERT_TRUE(menu->modalChild);
    state->Leave();
    EXPECT_FALSE(menu->modalChild);
}

TEST_F(GameFixture, AStateNeedsItsGameAndAnIdOfTheTableAndAMenuToShow)
{
    Build();
    struct Case {
        g::Game* game;
        int32_t id;
        const char* error;
    } cases[] = {
        {nullptr, 9, "Invalid game pointer."},
        {nullptr, 1, "Invalid game pointer."},
        {game.get(), 7, "Invalid state ID."},
        {game.get(), -1, "Invalid state ID."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        try {
            // A null game already raises here, since the lobby's id is a valid one. With the real
            // game this state is built, and the next line gets the row's id.
            RecordingState state(c.game);
            g::StateObject other(c.game, c.id);
            FAIL() << "built";
        } catch (const x::Exception& e) {
            EXPECT_EQ(test::Narrow(e.GetText()), c.error);
        }
    }
    g::StateObject state(game.get(), g::kStateLobby);
    x::H<ui::Window> menu(new ui::Window);
    state.SetMenu(menu);
    try {
        state.SetMenu(nullptr);
        FAIL() << "took no menu";
    } catch (const x::Exception& e) {
        EXPECT_EQ(test::Narrow(e.GetText()), "Invalid menu pointer.");
    }
    // The refused null must leave the menu set before in place.
    EXPECT_EQ(state.GetMenu(), menu.GetPtr());
}

} // namespace

#endif
