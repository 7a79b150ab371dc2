// The window tree as a person sees and works it: the layout host under Xvfb, moved and
// clicked by xdotool, its frames compared with small committed pictures.
#include "LayoutHostFrames.h"

namespace {

using namespace test;

TEST_F(LayoutHostFrames, MouseFocusClickAndTabWalks)
{
    Open({"nested.xml"});
    if (HasFatalFailure())
        return;
    const std::string start = Shot("start.png");
    EXPECT_TRUE(MatchesPicture(start, "nested_start.png"));
    EXPECT_EQ(PixelAt(start, 40, 40), 0xFFFFFFu) << "one's frame, at twice its units";

    MouseTo(120, 120);   // over "one", which takes the focus from the mouse
    EXPECT_EQ(FocusBecomes("one"), "one");
    const std::string focused = Shot("one.png");
    EXPECT_TRUE(MatchesPicture(focused, "nested_one_focused.png"));
    EXPECT_EQ(PixelAt(focused, 40, 40), 0xFFFF00u) << "its focus frame turns yellow";
    EXPECT_TRUE(SawEvent("event 9 0 one"));

    Shell("xdotool click 1");
    EXPECT_TRUE(SawEvent("event 13 11 one"));
    EXPECT_EQ(FocusBecomes("root"), "root") << "a plain window hands the press to the root";

    // Shift is read as the frame finds it: it is held until the Tab was taken.
    const auto shiftTab = [this] { Chord("shift", "Tab"); };
    const auto key = [](const char* name) { return [name] { Shell(std::string("xdotool key ") + name); }; };
    const auto hover = [this](int x, int y) { return [this, x, y] { MouseTo(2 * x, 2 * y); }; };
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* focus;
        const char* event;   // reported as well, or null
    } steps[] = {
        {"hover again", hover(61, 60), "one", nullptr},
        {"Tab inside the group", key("Tab"), "two", nullptr},
        {"Tab out of the group's last", key("Tab"), "right", nullptr},
        {"a window without processTabs reports", key("Tab"), "right", "event 21 20 right"},
        {"hover", hover(70, 150), "two", nullptr},
        {"Shift+Tab inside the group", shiftTab, "one", nullptr},
        {"Shift+Tab out of the group's first", shiftTab, "right", nullptr},
        {"hover in the panel", hover(230, 60), "three", nullptr},
        {"a control right in a panel keeps the focus", key("Tab"), "three", nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        Settle();   // a focus that must stay is read only after the host took the key
        EXPECT_EQ(FocusBecomes(s.focus), s.focus);
        if (s.event) {
            EXPECT_TRUE(SawEvent(s.event));
        }
    }
    host.Send("get 11 name");
    EXPECT_EQ(host.WaitFor("value "), "value one");
    host.Send("get 20 isPanel");
    EXPECT_EQ(host.WaitFor("value "), "value 1");
    EXPECT_EQ(host.Quit(), 0);
}

TEST_F(LayoutHostFrames, AllFramesWithTheirNames)
{
    Open({"nested.xml", "/allframes", "/font=fonts\\" + fs::path(VK_UI_FONT).filename().string()}, true);
    if (HasFatalFailure())
        return;
    MouseTo(400, 100);   // over "three"
    EXPECT_EQ(FocusBecomes("three"), "three");
    EXPECT_TRUE(MatchesPicture(Shot("all.png"), "nested_all_frames.png"));
    EXPECT_EQ(host.Quit(), 0);
}

TEST_F(LayoutHostFrames, ALayoutThatDoesNotLoadEndsTheHost)
{
    ASSERT_TRUE(host.Start(VK_LAYOUT_HOST, {"..\\outside.xml"}, Source("tests/ui/layouts").string()));
    EXPECT_EQ(host.Quit(std::chrono::seconds(60)), 2);
}

} // namespace
