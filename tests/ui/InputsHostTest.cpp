// The edit field, the list and the combo box as a person works them, through the layout
// host under Xvfb: typing, selecting and copying, the editing menu, the wheel and a click
// on a row, a choice in the drop-down; frames compared with committed pictures.
#include "LayoutHostFrames.h"

#include <cctype>

namespace {

using namespace test;

class InputsHost : public LayoutHostFrames {
protected:
    std::string Get(int id, const std::string& property)
    {
        host.Send("get " + std::to_string(id) + " " + property);
        const std::string line = host.WaitFor("value ");
        return line.empty() ? line : line.substr(6);
    }
    // The property once it reads the text, or what it read last.
    std::string GetBecomes(int id, const std::string& property, const std::string& text)
    {
        std::string value;
        for (int attempt = 0; attempt < 40 && (value = Get(id, property)) != text; ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return value;
    }
    std::string ClipboardBecomes(const std::string& text)
    {
        std::string line;
        for (int attempt = 0; attempt < 40; ++attempt) {
            host.Send("clipboard");
            line = host.WaitFor("clipboard");
            if (line == "clipboard " + text)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return line.size() > 10 ? line.substr(10) : std::string();
    }
    // Every event line seen so far is kept, so one batch can answer several waits.
    bool Saw(const std::string& event)
    {
        for (int attempt = 0; attempt < 40; ++attempt) {
            for (const std::string& e : host.TakeEvents())
                events.push_back(e);
            for (auto it = events.begin(); it != events.end(); ++it)
                if (*it == event) {
                    events.erase(events.begin(), it + 1);
                    return true;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    std::string Events() const
    {
        std::string all;
        for (const std::string& e : events)
            if (e.rfind("event 9 ", 0) != 0)
                all += e + "; ";
        return all;
    }
    // One key at a time, each waited for: the editor types the keys of one frame in key
    // order, so keys that meet in a slow frame would swap.
    void TypeSlowly(int id, const std::string& text)
    {
        std::string typed = Get(id, "string");
        for (char c : text) {
            typed += c;
            // Shift is read as the frame finds it, so it is held across the key.
            if (std::isupper(static_cast<unsigned char>(c)))
                Shell(std::string("xdotool keydown shift sleep 0.2 key ") + char(std::tolower(c)) + " sleep 0.2 keyup shift");
            else
                Shell(std::string("xdotool type '") + c + "'");
            GetBecomes(id, "string", typed);
        }
    }
    void ClickAt(int vx, int vy, int button = 1)
    {
        MouseTo(vx, vy);
        Shell("xdotool click " + std::to_string(button));
    }

    std::vector<std::string> events;
};

TEST_F(InputsHost, EditListAndComboBoxAnswerTheMouseAndTheKeys)
{
    Open({"inputs.xml"}, true);
    if (HasFatalFailure())
        return;
    MouseTo(600, 460);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(MatchesPicture(Shot("start.png"), "inputs_start.png"));

    // Typed into the field: the change and Enter's click with id 0, the text readable.
    ClickAt(100, 40);
    EXPECT_EQ(FocusBecomes("edit"), "edit");
    TypeSlowly(10, "Hello, 42");
    Shell("xdotool keydown Return sleep 0.2 keyup Return");
    EXPECT_TRUE(Saw("event 30 10 edit"));
    EXPECT_TRUE(Saw("event 4 0 edit"));
    EXPECT_EQ(GetBecomes(10, "string", "Hello, 42"), "Hello, 42");

    // Enter passed the press up and the root took the focus: a click right of the text
    // puts the caret at its end, Shift+Home selects back to the start and Ctrl+C puts the
    // selection on the system clipboard.
    ClickAt(250, 40);
    EXPECT_EQ(FocusBecomes("edit"), "edit");
    Shell("xdotool keydown shift sleep 0.2 key Home sleep 0.2 keyup shift keydown ctrl sleep 0.2 key c sleep 0.2 keyup ctrl");
    EXPECT_EQ(ClipboardBecomes("Hello, 42"), "Hello, 42");

    // The editing menu at the mouse: its first item selects all, so typing replaces it.
    ClickAt(60, 40);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ClickAt(60, 40, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ClickAt(70, 47);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(FocusBecomes("edit"), "edit");
    Shell("xdotool type --delay 150 'z'");
    EXPECT_EQ(GetBecomes(10, "string", "z"), "z");

    // One wheel notch scrolls three rows of 30; the row under the mouse is then row 3.
    MouseTo(100, 115);
    Shell("xdotool click 5");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Shell("xdotool click 1");
    EXPECT_TRUE(Saw("event 15 3 list")) << Events() << Get(20, "selectedItem");
    EXPECT_TRUE(Saw("event 17 3 list"));
    MouseTo(600, 460);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(MatchesPicture(Shot("scrolled.png"), "inputs_scrolled.png"));

    // The combo box's button opens the drop-down under it; the second item is chosen.
    ClickAt(540, 40);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    MouseTo(400, 94);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(MatchesPicture(Shot("menu.png"), "inputs_menu.png"));
    Shell("xdotool click 1");
    EXPECT_TRUE(Saw("event 31 1 combo"));
    EXPECT_EQ(host.Quit(), 0);
}

} // namespace
