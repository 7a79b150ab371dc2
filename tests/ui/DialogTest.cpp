// Dialogs shown modal over a screen, answered by clicks and keys, laid out by their
// button row and text; menu panels that pass the focus on.
#include "UiFixture.h"

#include "ui/uiGfxDialog.h"
#include "ui/uiGfxMenuPanel.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace ui;
using test::Seen;
using V2 = x::Vector2_<float>;

// A dialog whose answers the test decides, writing down its callbacks in order.
class AskingDialog : public GfxDialog {
public:
    // The dialog asks this before it answers OK; with false the click has no effect beyond being
    // taken.
    bool AcceptOk() override { return acceptOk; }
    bool AcceptShow() override { return acceptShow; }
    void Ok(GfxDialog*) { log.push_back("ok"); }
    void Cancel(GfxDialog*) { log.push_back("cancel"); }
    void Closed(GfxDialog*) { log.push_back("close"); }
    // Call it after ShowModal, which drops the connections of an earlier showing. Connected
    // before, the callbacks would be gone by the time a button is clicked.
    void ConnectAll()
    {
        onOk.Connect(this, &AskingDialog::Ok);
        onCancel.Connect(this, &AskingDialog::Cancel);
        onClose.Connect(this, &AskingDialog::Closed);
    }
    bool acceptOk = true;
    bool acceptShow = true;
    // One log for all three callbacks, so that the order between them can be checked and not just
    // that they ran.
    std::vector<std::string> log;
};

// 'a' to 'z' 6 wide, lines 10 high, without textures.
x::H<zo::Font> BoxFont()
{
    // Only the 26 small letters have glyphs. A space has none and adds nothing to a width, which
    // the line counts of the long text test depend on.
    x::H<zo::Font> font(new zo::Font);
    font->charset = new zo::Charset;
    font->charset->lineHeight = 10;
    // The picture's rectangle gives the glyph its width of 6 and needs no texture, since the text
    // is measured here and never drawn.
    for (char16_t c = u'a'; c <= u'z'; ++c)
        font->charset->glyphs[c] = new zo::Image({0, 0, 6, 10}, nullptr);
    return font;
}

// The numbers in the tests come from this setup: a screen of 640 by 480, a dialog of 400 by 100,
// and three buttons of 80 by 20 whose top at y 60 lies 40 above the dialog's lower edge.
class Dialogs : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        root = Make("root", 1, 0, 0, 640, 480);
        screenButton = Add(root.GetPtr(), "screen", 2, 10, 10, 50, 20);
        dialog = new AskingDialog;
        dialog->name = u"dialog";
        dialog->size.SetOffset({400, 100});
        // The parts get 101 for OK, 102 for Cancel and 103 for Ignore. The tests use 101 to send
        // the focus to OK.
        int32_t id = 101;
        // Holds the address of each handle to reach the dialog's own parts. The first entry spells
        // out std::pair, which fixes the type for the two after it.
        for (auto [part, name] : {std::pair{&dialog->buttonOk, u"ok"}, {&dialog->buttonCancel, u"cancel"},
                                  {&dialog->buttonIgnore, u"ignore"}}) {
            (*part)->name = name;
            (*part)->id = id++;
            (*part)->size.SetOffset({80, 20});
            (*part)->pos.SetOffset({0, 60});
        }
        // Comes after the parts have their sizes, because the button row is laid out from them.
        dialog->SetSize({400, 100});
    }
    void TearDown() override
    {
        dialog = nullptr;   // its parts may still hold the focus
        UiFixture::TearDown();
    }
    float X(const x::H<GfxButton>& b) { return b->pos.GetValue().x; }
    // A click in the middle of the part, a second after the last.
    std::vector<Seen> ClickOn(Window* w)
    {
        const Rect r = w->GetRect();
        // The move gets a step of its own, so the pointer already rests on the part when the press
        // arrives.
        MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Step();
        clock.AdvanceSeconds(1);
        Hub().MouseButton(0, true);
        Step();
        Hub().MouseButton(0, false);
        // Returns what the step after the release reports. The results of the steps for the move
        // and the press are dropped.
        return Step();
    }
    // Keeps the answers of a dialog and drops the rest, such as focus or mouse events, so that a
    // test can compare whole lists. A click stays in, which lets a test show that a button's click
    // was not passed on.
    static std::vector<Seen> DialogCodes(const std::vector<Seen>& events)
    {
        std::vector<Seen> out;
        for (const Seen& e : events)
            if (e.code == kEventClick || e.code == kEventEscape || (e.code >= 27 && e.code <= 29))
                out.push_back(e);
        return out;
    }

    Window* screenButton = nullptr;
    x::H<AskingDialog> dialog;
};

TEST_F(Dialogs, TheButtonRowIsCentredWithItsGaps)
{
    // The mask has 1 for OK, 2 for Cancel and 4 for Ignore. The other numbers are left edges, and
    // -1 marks a button whose place is not checked. With buttons of 80 and gaps of 20, mask 3
    // gives a row of 180, so it starts at (400 - 180) / 2 = 110 and Cancel follows at 210.
    struct Case {
        uint32_t mask;
        float ok, cancel, ignore;
    } cases[] = {
        {1, 160, -1, -1},
        {3, 110, 210, -1},
        {7, 60, 160, 260},
        {4, 60, 160, 260},   // Ignore shown lays out the whole row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        dialog->ShowButtons(c.mask);
        // Sets the same size again on purpose: the row is laid out anew for the buttons just
        // chosen.
        dialog->SetSize({400, 100});
        if (c.ok >= 0) {
            EXPECT_EQ(X(dialog->buttonOk), c.ok);
        }
        if (c.cancel >= 0) {
            EXPECT_EQ(X(dialog->buttonCancel), c.cancel);
        }
        if (c.ignore >= 0) {
            EXPECT_EQ(X(dialog->buttonIgnore), c.ignore);
        }
        EXPECT_EQ(dialog->buttonOk->pos.GetValue().y, 60) << "buttons keep their height";
        EXPECT_EQ(dialog->label->size.GetValue().x, 400);
    }
}

// The width is that of the text plus 40 for the margins, held between 220 and 620 and never less
// than the button row needs. Fifty letters take 300 and give 340; "ok" would need 52 and gets 220;
// three buttons take 280 and give 320.
TEST_F(Dialogs, SetTextSizesTheDialogBetweenItsLimits)
{
    dialog->label->text.font = BoxFont();
    // Ten high is one line of this font, so each line beyond the first adds 10 to the dialog's
    // height.
    dialog->label->size.SetOffset({400, 10});
    struct Case {
        const char* name;
        uint32_t mask;
        std::u16string text;
        float width, height;
    } cases[] = {
        {"short text, OK alone", 1, u"ok", 220, 100},
        // 580 inside the margins hold 96 letters: three lines, two more than the label's.
        {"long text", 1, std::u16string(200, u'w'), 620, 120},
        {"between", 1, std::u16string(50, u'w'), 340, 100},
        {"three buttons are wider than a short text", 7, u"ok", 320, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->ShowButtons(c.mask);
        dialog->SetText(c.text, true);
        EXPECT_EQ(dialog->size.GetValue().x, c.width);
        EXPECT_EQ(dialog->size.GetValue().y, c.height);
        // Wrapping puts line breaks into the label's text. Without them it must be the given text
        // again.
        std::u16string unbroken = dialog->label->text.str;
        std::erase(unbroken, u'\n');
        EXPECT_EQ(unbroken, c.text);
    }
    dialog->ShowButtons(1);
    dialog->SetText(u"ok", true);
    // The dialog is 220 wide now, so the single button moves to (220 - 80) / 2 = 70.
    EXPECT_EQ(X(dialog->buttonOk), 70) << "the row is laid out again";
}

// The lines of the label's text and the widest of them in the box font.
std::vector<std::u16string> Lines(const std::u16string& text)
{
    // Starts with one empty line, so an empty text counts as one line and a break at the end opens
    // another.
    std::vector<std::u16string> lines(1);
    for (char16_t c : text)
        if (c == u'\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    return lines;
}

// Wraps texts of several kinds and checks the number of lines, the width of each, the growth of
// the dialog and that no letter is lost unless an ellipsis says so.
TEST_F(Dialogs, ALongTextStaysInsideTheBox)
{
    const x::H<zo::Font> font = BoxFont();
    dialog->label->text.font = font;
    dialog->label->size.SetOffset({400, 10});
    dialog->ShowButtons(1);
    std::u16string words;
    for (int i = 0; i < 50; ++i)
        words += u"abcde ";
    // Drops the last space, which no word follows, so that the spaces left are those between
    // words.
    words.pop_back();
    // The codes take no width: 600 letters at 96 a line make seven lines, the last one partly
    // filled.
    std::u16string colours = u"^1" + std::u16string(300, u'r') + u"^2" + std::u16string(300, u'g');
    // The third text shows the count best: "abc" and "last" keep a line each, and 100 letters at
    // 30 a line need four, six in all.
    struct Case {
        const char* name;
        std::u16string text;
        size_t lines;
        bool ellipsis;
    } cases[] = {
        // Nineteen words of 30 a line (the font draws no space); broken at their spaces,
        // which the breaks take.
        {"words", words, 3, false},
        {"one word longer than the box", std::u16string(200, u'w'), 3, false},
        // The box is as wide as the first line asks, 220: 30 letters a line.
        {"its own breaks kept", u"abc\n" + std::u16string(100, u'x') + u"\nlast", 6, false},
        {"colour codes never split nor measured", colours, 7, false},
        // The box grows to the screen's height, 480: 38 lines more than the label's one.
        {"past the screen", std::u16string(100000, u'z'), 39, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->SetText(c.text, true);
        const std::vector<std::u16string> lines = Lines(dialog->label->text.str);
        EXPECT_EQ(lines.size(), c.lines);
        // The margins take 40 of the dialog's width, and no line may reach into them.
        for (const std::u16string& line : lines)
            EXPECT_LE(font->GetTextWidth(line.c_str(), 1), dialog->size.GetValue().x - 40) << line.size();
        // The layout's height of 100 already has room for one line. Three lines make 120, and 39
        // make 480, the height of the screen.
        const float height = 100 + 10 * float(lines.size() - 1);
        EXPECT_EQ(dialog->size.GetValue().y, height);
        EXPECT_LE(dialog->size.GetValue().y, 480);
        EXPECT_EQ(dialog->buttonOk->pos.GetValue().y, height - 40) << "OK stays below the text";
        EXPECT_EQ(lines.back().ends_with(u"..."), c.ellipsis);
        if (!c.ellipsis) {
            std::u16string shown = dialog->label->text.str, text = c.text;
            // Breaks between words stand in place of the spaces, so they are turned back into
            // spaces. In the other texts a break was added or was there before, and it is removed
            // on both sides.
            if (c.text == words) {
                std::replace(shown.begin(), shown.end(), u'\n', u' ');
            } else {
                std::erase(shown, u'\n');
                std::erase(text, u'\n');
            }
            EXPECT_EQ(shown, text) << "nothing of the text is lost";
        }
    }
    // Follows the text that filled the screen: the height must come from the layout again and not
    // from the last size.
    dialog->SetText(u"ok", true);
    EXPECT_EQ(dialog->size.GetValue().y, 100) << "the next text starts from the layout's height";
    EXPECT_EQ(dialog->buttonOk->pos.GetValue().y, 60);

    // Without resize, or in a dialog with children of its own, the text keeps to the
    // label's lines and ends in an ellipsis there.
    dialog->SetText(words, false);
    EXPECT_EQ(Lines(dialog->label->text.str).size(), 1u);
    EXPECT_LE(font->GetTextWidth(dialog->label->text.str.c_str(), 1), 400);
    EXPECT_TRUE(dialog->label->text.str.ends_with(u"..."));
    EXPECT_EQ(dialog->size.GetValue().y, 100);
    // A child of the dialog's own keeps it from growing, even though the next call asks for a
    // resize.
    Add(dialog.GetPtr(), "child", 9, 0, 20, 50, 20);
    dialog->SetText(words, true);
    EXPECT_EQ(Lines(dialog->label->text.str).size(), 1u);
    EXPECT_EQ(dialog->size.GetValue().y, 100);
}

TEST_F(Dialogs, OkIsAnsweredOnlyWhenTheDialogAcceptsIt)
{
    dialog->ShowButtons(1);
    dialog->SetSize({400, 100});
    dialog->ShowModal(root.GetPtr(), true);
    // Centred over the root: (640 - 400) / 2 = 120 and (480 - 100) / 2 = 190.
    EXPECT_EQ(dialog->GetPos(), (V2{120, 190}));
    dialog->ConnectAll();
    dialog->acceptOk = false;
    EXPECT_EQ(DialogCodes(ClickOn(dialog->buttonOk.GetPtr())), std::vector<Seen>{}) << "the click is taken";
    EXPECT_TRUE(dialog->IsActiveModal());
    EXPECT_TRUE(dialog->log.empty());

    dialog->acceptOk = true;
    EXPECT_EQ(DialogCodes(ClickOn(dialog->buttonOk.GetPtr())),
              (std::vector<Seen>{{kEventDialogOk, 0, "dialog"}}));
    EXPECT_EQ(dialog->log, (std::vector<std::string>{"ok", "close"}));
    EXPECT_FALSE(dialog->IsVisible());
    // The dialog is hidden at once, but its owner lets go of it in the next step, so modalChild
    // must not be checked earlier.
    Step();
    EXPECT_EQ(root->modalChild, nullptr) << "the owner ends the modal state";

    // Shown again, the callbacks of the last showing are gone.
    dialog->log.clear();
    // Showing clears the connections, so whoever wants the callbacks connects anew for every
    // showing.
    dialog->ShowModal(root.GetPtr(), true);
    ClickOn(dialog->buttonOk.GetPtr());
    EXPECT_TRUE(dialog->log.empty());
    EXPECT_EQ(dialog->onOk.GetConnectionCount() + dialog->onClose.GetConnectionCount(), 0u);
}

TEST_F(Dialogs, TheScreenUnderAModalDialogTakesNoInput)
{
    dialog->ShowModal(root.GetPtr(), true);
    const std::vector<Seen> events = ClickOn(screenButton);
    // The list may hold other events; what counts is that none was sent by the button under the
    // dialog.
    for (const Seen& e : events)
        EXPECT_NE(e.sender, "screen") << e;
}

TEST_F(Dialogs, EscapeCancelsAndClosesWithoutAnEvent)
{
    // Set before showing, because the focus moves to that part while the dialog is being shown.
    dialog->autoFocusChildID = 101;
    dialog->ShowModal(root.GetPtr(), true);
    EXPECT_EQ(Focus(), "ok") << "the dialog's focus goes to the part with the id";
    dialog->ConnectAll();
    Tap(pf::kKeyEscape);
    EXPECT_EQ(DialogCodes(Step()), std::vector<Seen>{});
    // The callbacks are how Escape is told apart from OK: cancel comes first, then close, and no
    // event goes out.
    EXPECT_EQ(dialog->log, (std::vector<std::string>{"cancel", "close"}));
    EXPECT_FALSE(dialog->IsActiveModal());
    Step();
    EXPECT_EQ(root->modalChild, nullptr);
}

TEST_F(Dialogs, WithoutAutoFocusTheFocusStaysAndABackgroundClickMovesNothing)
{
    // Gives the focus to the screen before the dialog shows, so there is something that could
    // wrongly be taken away.
    ASSERT_TRUE(screenButton->SetFocus());
    dialog->ShowModal(root.GetPtr(), true);
    EXPECT_EQ(Focus(), "screen");
    // The middle lies at 200, 50 in the dialog, just above the buttons, which begin at 60.
    ClickOn(dialog.GetPtr());   // the middle of the dialog is no part
    EXPECT_EQ(Focus(), "screen");
}

TEST_F(Dialogs, WithoutOwnerTheDialogIsCentredOnTheScreenAndModalToNothing)
{
    dialog->ShowModal(nullptr, true);
    EXPECT_EQ(dialog->GetPos(), (V2{120, 190}));
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_FALSE(dialog->IsActiveModal());
    dialog->ConnectAll();
    // Without an owner the dialog never became modal, so the call has nothing to close and the
    // callbacks stay silent.
    dialog->Close();
    EXPECT_TRUE(dialog->log.empty()) << "only the active modal window closes";
}

TEST_F(Dialogs, ADialogThatRefusesToShowClosesAtOnce)
{
    // Must be set before ShowModal, which asks AcceptShow and gives up the modal state again
    // before it returns.
    dialog->acceptShow = false;
    dialog->ShowModal(root.GetPtr(), false);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_FALSE(dialog->IsActiveModal());
}

TEST_F(Dialogs, TabRunsRoundTheChildrenAndTheButtonsBothWays)
{
    Add(dialog.GetPtr(), "field", 201, 10, 30, 50, 20);
    dialog->autoFocusChildID = 101;
    dialog->ShowModal(root.GetPtr(), true);
    ASSERT_EQ(Focus(), "ok");
    std::vector<std::string> forward, backward;
    // Three buttons and the field make a ring of four, so four presses visit each part once and
    // end where they began.
    for (int i = 0; i < 4; ++i) {
        Tap(pf::kKeyTab);
        Step();
        forward.push_back(Focus());
    }
    EXPECT_EQ(forward, (std::vector<std::string>{"cancel", "ignore", "field", "ok"}));
    // Shift stays down over the whole loop and is given a step first, so that it counts as held
    // when the first Tab arrives.
    Press(pf::kKeyLeftShift);
    Step();
    for (int i = 0; i < 4; ++i) {
        Tap(pf::kKeyTab);
        Step();
        backward.push_back(Focus());
    }
    Release(pf::kKeyLeftShift);
    Step();
    EXPECT_EQ(backward, (std::vector<std::string>{"field", "ignore", "cancel", "ok"}));
    // The focus is back on OK here. With Cancel and Ignore hidden, the next part in the ring is
    // the field.
    dialog->ShowButtons(1);
    Tap(pf::kKeyTab);
    Step();
    EXPECT_EQ(Focus(), "field") << "hidden buttons are passed over";
}

TEST_F(Dialogs, CopiesShareTheirPartsAndStartWithoutCallbacks)
{
    dialog->ConnectAll();
    dialog->SetSourceWindow(screenButton);
    // The copy takes the handles of the buttons and the label and makes no parts of its own.
    // Changing a part through the copy therefore changes the original too.
    x::H<Window> copy(dialog->Clone());
    auto* c = static_cast<GfxDialog*>(copy.GetPtr());
    EXPECT_EQ(c->buttonOk, dialog->buttonOk);
    EXPECT_EQ(c->label, dialog->label);
    EXPECT_EQ(c->sourceWindow.Get(), screenButton);
    EXPECT_EQ(c->onOk.GetConnectionCount(), 0u);
    // Parent and parts do not mirror each other: the button names the first dialog as its parent
    // even when it is reached through the copy.
    EXPECT_EQ(dialog->buttonOk->GetParent(), dialog.GetPtr());
    EXPECT_EQ(dialog->GetChildCount(), 0) << "the parts are no children";
}

// --- menu panels ---------------------------------------------------------------------------------

TEST_F(Dialogs, AMenuPanelPassesTheFocusOnAndReportsEscapeAtTheTop)
{
    x::H<GfxMenuPanel> panel(new GfxMenuPanel);
    panel->name = u"panel";
    panel->size.SetOffset({640, 480});
    Window* first = Add(panel.GetPtr(), "first", 3, 100, 100, 50, 20);
    Add(panel.GetPtr(), "second", 4, 100, 200, 50, 20);
    // Disabled, so the panel has to pass over it when it looks for a child to take the focus.
    first->enabled = false;
    // The panel takes the place of the fixture's screen, so that the mouse and keys reach it as
    // the topmost window.
    root = panel.GetPtr();
    // The middle is at 320, 240, away from both children, so the click lands on the panel itself.
    ClickOn(panel.GetPtr());
    EXPECT_EQ(Focus(), "second") << "the first child that accepts";
    // The call succeeds although the focus ends up on a child and not on the window that was
    // asked.
    EXPECT_TRUE(panel->SetFocus());
    EXPECT_EQ(Focus(), "second") << "the panel never holds the focus itself";
    Tap(pf::kKeyEscape);
    // The event names the child that had the focus as its sender, not the panel, and it comes out
    // once.
    EXPECT_EQ(Only(Step(), kEventEscape), (std::vector<Seen>{{kEventEscape, 0, "second"}}));
}

} // namespace
