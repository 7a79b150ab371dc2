// Message boxes where SDL cannot make its own (an X server without core fonts): the same
// question in our own dialog, worked with the keys a person presses; and where no window
// at all can be made, the default answer with a line that says so.
#include "platform/window/pfSdlMessageBox.h"

#include "platform/window/pfSdlWait.h"
#include "tests/support/ScreenWindow.h"
#include "tests/support/TestProgram.h"
#include "tests/support/XvfbDisplay.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

using namespace pf;

// The dialogs' text colour and the frame of the button that has the focus.
constexpr uint32_t kText = 0x000000, kFocusFrame = 0x0078D7;
constexpr int32_t kMaxTextWidth = 560;
// The cut mark counts as a line, so a text that is too long shows 23 lines of its own and then the
// ellipsis.
constexpr size_t kMaxLines = 24;

// Picks the controls of one kind in the dialog's own order, so the tests can speak of the first
// and the last button. The pointers lead into the dialog's control list: the dialog has to outlive
// them, and a temporary must not be passed.
std::vector<const DialogControl*> Kind(const Dialog& dialog, DialogControlKind kind)
{
    std::vector<const DialogControl*> out;
    for (const DialogControl& c : dialog.GetControls())
        if (c.kind == kind)
            out.push_back(&c);
    return out;
}

TEST(MessageBoxDialog, TextInLinesThatFitAndTheDefaultButtonFirst)
{
    std::vector<int32_t> advances;
    // Measuring an empty text is a probe for the font; the advances it gives are not used. Without
    // the font the widths below would mean nothing, so the test is skipped.
    if (!MeasureDialogText(u"", advances))
        GTEST_SKIP() << "the dialogs' font is not installed";
    std::u16string words;
    // Sixty five-letter words, worda to wordz and round again from worda at i = 26, with one blank
    // between neighbours: 60 * 5 + 59 = 359 characters. The single blanks matter, because the
    // joining below puts back exactly one at each break.
    for (int i = 0; i < 60; ++i)
        words += (i ? u" " : u"") + std::u16string(u"word") + char16_t(u'a' + i % 26);
    // No blank anywhere, so a break has to fall inside the word and no character may be dropped
    // there.
    const std::u16string word(300, u'w');
    struct Case {
        const char* name;
        std::u16string text;
        MessageBoxButtons buttons;
        std::vector<std::u16string> lines;   // empty: checked by the rules below
    } cases[] = {
        {"a line", u"Another User is using this Application", MessageBoxButtons::Ok,
         {u"Another User is using this Application"}},
        // The offline question keeps its blank before the break.
        {"two lines", u"Cannot proceed with update. \nWould you like to start client in offline mode?",
         MessageBoxButtons::YesNo, {u"Cannot proceed with update. ", u"Would you like to start client in offline mode?"}},
        {"empty lines stay", u"a\r\n\nb", MessageBoxButtons::Ok, {u"a", u"", u"b"}},
        {"broken at blanks", words, MessageBoxButtons::YesNo, {}},
        {"a word wider than a line", word, MessageBoxButtons::Ok, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Dialog dialog = MakeMessageBoxDialog(u"Caption", c.text, c.buttons);
        EXPECT_EQ(dialog.GetCaption(), u"Caption");
        std::vector<std::u16string> lines;
        for (const DialogControl* label : Kind(dialog, DialogControlKind::Label)) {
            lines.push_back(label->text);
            std::vector<int32_t> widths;
            MeasureDialogText(label->text, widths);
            int32_t width = 0;
            for (int32_t w : widths)
                width += w;
            EXPECT_LE(width, kMaxTextWidth) << "a line wider than the box";
            EXPECT_LE(label->x + width, dialog.GetWidth());
        }
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines);
        } else {
            // Nothing is lost: the lines, joined where they were broken, are the text.
            EXPECT_GT(lines.size(), 1u);
            // A break at a blank swallows that blank, so one is put back between lines; a break
            // inside the long word swallows nothing, so its pieces are joined bare. The first
            // piece gets no blank, since joined is still empty then.
            std::u16string joined;
            for (const std::u16string& line : lines)
                joined += (joined.empty() || c.text == word ? u"" : u" ") + line;
            EXPECT_EQ(joined, c.text);
        }
        const std::vector<const DialogControl*> buttons = Kind(dialog, DialogControlKind::Button);
        // An assertion that ends the test, because buttons[0] and buttons.back() are read right
        // after it.
        ASSERT_EQ(buttons.size(), c.buttons == MessageBoxButtons::YesNo ? 2u : 1u);
        // The first button takes the focus, so Return gives the default answer.
        EXPECT_EQ(buttons[0]->text, c.buttons == MessageBoxButtons::YesNo ? u"Yes" : u"OK");
        const DialogControl& last = *buttons.back();
        // Centred means that the space left of the first button equals the space right of the
        // last. The tolerance of 1 is for an odd remainder: 201 wide with 80 of buttons leaves
        // 121, split as 60 and 61.
        EXPECT_NEAR(buttons[0]->x, dialog.GetWidth() - (last.x + last.width), 1) << "the buttons are centred";
        EXPECT_GT(buttons[0]->y, lines.size() > 0 ? Kind(dialog, DialogControlKind::Label).back()->y : 0);
        EXPECT_LE(last.y + last.height, dialog.GetHeight());
    }
}

TEST(MessageBoxDialog, AHugeTextStillGivesABoxThatFitsTheScreen)
{
    // Two kinds of excess in one text: 20000 short lines of 17 characters with their breaks, then
    // one word of 200000 characters without a blank, 540000 characters together.
    std::u16string huge;
    for (int i = 0; i < 20000; ++i)
        huge += u"line of an error\n";
    huge += std::u16string(200000, u'x');
    const Dialog dialog = MakeMessageBoxDialog(u"Critical Error", huge, MessageBoxButtons::Ok);
    const std::vector<const DialogControl*> labels = Kind(dialog, DialogControlKind::Label);
    ASSERT_EQ(labels.size(), kMaxLines);
    EXPECT_EQ(labels.back()->text, u"\u2026") << "the cut is shown";
    EXPECT_LE(dialog.GetHeight(), 600);
    EXPECT_LE(dialog.GetWidth(), kMaxTextWidth + 64);
}

TEST(MessageBoxDialog, HowTheDialogEndsIsTheAnswer)
{
    // Closing is not the same as the default: with Yes and No, IDCANCEL gives No, while
    // DefaultMessageBoxAnswer below gives Yes. A box with just OK has one answer, so cancelling it
    // gives Ok as well.
    struct Case {
        int32_t result;
        MessageBoxButtons buttons;
        MessageBoxAnswer answer;
    } cases[] = {
        {6, MessageBoxButtons::YesNo, MessageBoxAnswer::Yes},          // the Yes button
        {7, MessageBoxButtons::YesNo, MessageBoxAnswer::No},           // the No button
        {IDCANCEL, MessageBoxButtons::YesNo, MessageBoxAnswer::No},    // Esc, or closed
        {IDOK, MessageBoxButtons::Ok, MessageBoxAnswer::Ok},
        {IDCANCEL, MessageBoxButtons::Ok, MessageBoxAnswer::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        EXPECT_EQ(MessageBoxDialogAnswer(c.result, c.buttons), c.answer);
    }
    EXPECT_EQ(DefaultMessageBoxAnswer(MessageBoxButtons::YesNo), MessageBoxAnswer::Yes);
    EXPECT_EQ(DefaultMessageBoxAnswer(MessageBoxButtons::Ok), MessageBoxAnswer::Ok);
}

TEST(SdlMessageBoxes, WithoutAnyWindowTheDefaultAnswersAndALineSaysSo)
{
    test::ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    test::ScopedEnv display("DISPLAY", ":0");
    unsetenv("DISPLAY");
    std::vector<std::string> lines;
    std::unique_ptr<MessageBoxes> boxes = MakeSdlMessageBoxes([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(boxes->Ask(u"Snooker update manager", u"Start offline?", MessageBoxButtons::YesNo,
                         MessageBoxIcon::Information),
              MessageBoxAnswer::Yes);
    EXPECT_EQ(boxes->Ask(u"Critical Error", u"It broke", MessageBoxButtons::Ok, MessageBoxIcon::Error),
              MessageBoxAnswer::Ok);
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 can match just at the start, so this asks whether the line begins with
    // the prefix.
    EXPECT_EQ(lines[0].rfind("message box [Snooker update manager] Start offline? cannot be shown: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("SDL's offscreen driver shows no window"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("answered yes"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("answered ok"), std::string::npos) << lines[1];
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the box let SDL's video go again";
}

class FontlessDisplay : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and gtest then leaves the test body out, so the tests may use
    // display_ without a check of their own.
    void SetUp() override
    {
        if (access("/usr/bin/xdotool", X_OK) != 0)
            GTEST_SKIP() << "xdotool is not installed";
        display_ = std::make_unique<test::XvfbDisplay>(640, 480, test::XFonts::BuiltInOnly);
        if (!display_->Running())
            GTEST_SKIP() << display_->Error();
        on_ = std::make_unique<test::ScopedEnv>("DISPLAY", display_->Name());
        driver_ = std::make_unique<test::ScopedEnv>("SDL_VIDEODRIVER", "x11");
    }

    // A person who finds the box, sees its text and presses the keys. Whatever the person
    // cannot do, the box is ended from outside, so a lost window fails the test instead of
    // leaving the box waiting for ever.
    std::thread Person(const std::string& caption, const std::string& keys)
    {
        // Caption and keys are captured by copy because the thread outlives the call, and the
        // caller's strings may be temporaries, as with "From the worker".
        return std::thread([this, caption, keys] {
            const test::ScreenWindow box(display_->Name(), caption);
            // The focus frame shows that the dialog is drawn and a button has the focus; keys
            // pressed earlier could miss it.
            if (box.Found() && box.WaitForColour(kFocusFrame)) {
                // Stored and not acted on: the keys are pressed even when the text is missing, so
                // Ask can still return and the test reports the missing text through seen_.
                seen_ = box.WaitForColour(kText);
                box.Press(keys);
                return;
            }
            forced_ = true;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        });
    }

    std::unique_ptr<test::XvfbDisplay> display_;
    std::unique_ptr<test::ScopedEnv> on_, driver_;
    std::atomic<bool> seen_{false}, forced_{false};
};

TEST_F(FontlessDisplay, OurDialogAsksWhereSdlsBoxCannotAndTheKeysAnswer)
{
    std::vector<std::string> unseen;
    std::unique_ptr<MessageBoxes> boxes = MakeSdlMessageBoxes([&](const std::string& line) { unseen.push_back(line); });
    struct Case {
        const char* keys;
        MessageBoxButtons buttons;
        MessageBoxAnswer answer;
    } cases[] = {
        {"Return", MessageBoxButtons::YesNo, MessageBoxAnswer::Yes},
        {"Escape", MessageBoxButtons::YesNo, MessageBoxAnswer::No},
        {"Tab Return", MessageBoxButtons::YesNo, MessageBoxAnswer::No},
        {"Return", MessageBoxButtons::Ok, MessageBoxAnswer::Ok},
    };
    int asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // A caption of its own each time: the person never finds the box before it.
        const std::string caption = "Question " + std::to_string(++asked);
        seen_ = forced_ = false;
        // Started ahead of Ask, which blocks this thread until the box is answered.
        std::thread person = Person(caption, c.keys);
        const MessageBoxAnswer answer = boxes->Ask(std::u16string(caption.begin(), caption.end()),
                                                   u"Would you like to start client in offline mode?", c.buttons,
                                                   MessageBoxIcon::Information);
        person.join();
        EXPECT_FALSE(forced_) << "no box came";
        EXPECT_TRUE(seen_) << "the box shows no text";
        EXPECT_EQ(answer, c.answer);
    }
    // The streamed part is evaluated on failure, when unseen has an entry, so front() is not
    // reached on an empty list.
    EXPECT_TRUE(unseen.empty()) << unseen.front();
}

TEST_F(FontlessDisplay, AWorkersQuestionIsShownByTheThreadThatPumpsTheEvents)
{
    // The updater's shape: the main thread pumps its splash's events while a worker asks.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::unique_ptr<MessageBoxes> boxes = MakeSdlMessageBoxes();
    // -1 means no answer yet and keeps the loop below pumping; the loop relies on the answers' own
    // numbers being 0 or more.
    std::atomic<int> answer{-1};
    std::thread person = Person("From the worker", "Return");
    {
        // Made before the worker starts, so that the worker's question finds a thread to be handed
        // to, and kept until the worker is joined.
        EventThread events;
        std::thread worker([&] {
            answer = int(boxes->Ask(u"From the worker", u"Update now?", MessageBoxButtons::YesNo,
                                    MessageBoxIcon::Information));
        });
        SDL_Event event;
        // The short limit brings the loop back to its check of answer when no event comes.
        while (answer < 0)
            WaitSdlEvent(&event, 10);
        worker.join();
    }
    person.join();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_FALSE(forced_) << "no box came";
    EXPECT_TRUE(seen_);
    EXPECT_EQ(answer, int(MessageBoxAnswer::Yes));
}

} // namespace
