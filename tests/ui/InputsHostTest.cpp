// The edit field, the list and the combo box as a person works them, through the layout
// host under Xvfb: typing, selecting and copying, the editing menu, the wheel and a click
// on a row, a choice in the drop-down; frames compared with committed pictures.
#include "LayoutHostFrames.h"

namespace {

using namespace test;

class InputsHost : public LayoutHostFrames {
protected:
    std::string ClipboardBecomes(const std::string& text)
    {
        const std::string line = AnswerBecomes([&] { return Ask("clipboard"); }, "clipboard " + text);
        return line.size() > 10 ? line.substr(10) : std::string();
    }
    // Every event line seen so far is kept, so one batch can answer several waits.
    bool Saw(const std::string& event)
    {
        return WaitUntil([&] {
            for (const std::string& e : host.TakeEvents())
                events.push_back(e);
            for (auto it = events.begin(); it != events.end(); ++it)
                if (*it == event) {
                    events.erase(events.begin(), it + 1);
                    return true;
                }
            return false;
        });
    }
    std::string Events() const
    {
        std::string all;
        for (const std::string& e : events)
            if (e.rfind("event 9 ", 0) != 0)
                all += e + "; ";
        return all;
    }

    std::vector<std::string> events;
};

TEST_F(InputsHost, EditListAndComboBoxAnswerTheMouseAndTheKeys)
{
    Open({"inputs.xml"}, true);
    if (HasFatalFailure())
        return;
    MouseTo(600, 460);
    Settle();
    EXPECT_TRUE(MatchesPicture(Shot("start.png"), "inputs_start.png"));

    // Typed into the field: the change and Enter's click with id 0, the text readable.
    ClickAt(100, 40);
    EXPECT_EQ(FocusBecomes("edit"), "edit");
    EXPECT_TRUE(TypeInto(10, "Hello, 42"));
    Shell("xdotool key Return");
    EXPECT_TRUE(Saw("event 30 10 edit"));
    EXPECT_TRUE(Saw("event 4 0 edit"));
    EXPECT_EQ(GetBecomes(10, "string", "Hello, 42"), "Hello, 42");

    // Enter passed the press up and the root took the focus: a click right of the text
    // puts the caret at its end, Shift+Home selects back to the start and Ctrl+C puts the
    // selection on the system clipboard.
    ClickAt(250, 40);
    EXPECT_EQ(FocusBecomes("edit"), "edit");
    Chord("shift", "Home");
    Chord("ctrl", "c");
    EXPECT_EQ(ClipboardBecomes("Hello, 42"), "Hello, 42");

    // The editing menu at the mouse: its first item selects all, so typing replaces it.
    ClickAt(60, 40);
    Settle();
    ClickAt(60, 40, 3);
    Settle();
    ClickAt(70, 47);
    EXPECT_EQ(FocusBecomes("edit"), "edit");
    Shell("xdotool key z");
    EXPECT_EQ(GetBecomes(10, "string", "z"), "z");

    // One wheel notch scrolls three rows of 30; the row under the mouse is then row 3.
    ClickAt(100, 115, 5);
    Settle();
    Shell("xdotool click 1");
    EXPECT_TRUE(Saw("event 15 3 list")) << Events() << Get(20, "selectedItem");
    EXPECT_TRUE(Saw("event 17 3 list"));
    MouseTo(600, 460);
    Settle();
    EXPECT_TRUE(MatchesPicture(Shot("scrolled.png"), "inputs_scrolled.png"));

    // The combo box's button opens the drop-down under it; the second item is chosen.
    ClickAt(540, 40);
    Settle();
    MouseTo(400, 94);
    Settle();
    EXPECT_TRUE(MatchesPicture(Shot("menu.png"), "inputs_menu.png"));
    Shell("xdotool click 1");
    EXPECT_TRUE(Saw("event 31 1 combo"));
    EXPECT_EQ(host.Quit(), 0);
}

} // namespace
