// A message box modal over a screen and a wrapped multi-line text with colour codes, in
// the layout host under Xvfb: drawn, clicked with xdotool and compared with pictures.
#include "LayoutHostFrames.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

using test::FontOption;
using test::LayoutHostFrames;
using test::MatchesPicture;

bool AnyFrom(const std::vector<std::string>& events, const std::string& sender)
{
    for (const std::string& e : events)
        if (e.size() > sender.size() && e.compare(e.size() - sender.size(), sender.size(), sender) == 0 &&
            e.find(" 9 ") == std::string::npos)
            return true;
    return false;
}

TEST_F(LayoutHostFrames, AMessageBoxIsModalOverTheScreenUntilItsOkIsClicked)
{
    Open({"messagebox.xml", FontOption()}, true);
    host.Send("modal messagebox_dialog.xml");
    EXPECT_EQ(FocusBecomes("ok"), "ok") << "the box's focus goes to its OK";
    EXPECT_TRUE(MatchesPicture(Shot("modal.png"), "messagebox_modal.png"));

    ClickAt(80, 40);   // the screen's button, under the box's modal state
    Settle();
    EXPECT_FALSE(AnyFrom(host.TakeEvents(), "screenButton")) << "the screen is inert while the box is up";

    ClickAt(320, 280);   // OK, centred in the row of the centred box
    EXPECT_TRUE(SawEvent("event 27 0 messageBox"));
    const std::string closed = Shot("closed.png");
    EXPECT_EQ(test::PixelAt(closed, 160, 120), 0x000000u) << "the box is gone";

    ClickAt(80, 40);
    EXPECT_TRUE(SawEvent("event 4 0 screenButton")) << "the screen answers again";
}

// A server's long message in the box: every letter of it (yellow) lies inside the box
// (dark blue) and above its OK (grey), as a person reads it.
TEST_F(LayoutHostFrames, AMessageBoxKeepsALongTextInsideItself)
{
    Open({"messagebox.xml", FontOption()}, true);
    std::string text;
    for (int i = 0; i < 24; ++i)
        text += "word" + std::to_string(i) + " ";
    text += std::string(150, 'W');
    host.Send("modal messagebox_dialog.xml " + text);
    ASSERT_EQ(FocusBecomes("ok"), "ok");
    const std::string shot = Shot("long.png");
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = test::ReadPng(shot, w, h);
    ASSERT_FALSE(pixels.empty());
    const auto channels = [](uint32_t c) { return std::array<int, 3>{int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)}; };
    int boxLeft = w, boxTop = h, boxRight = -1, boxBottom = -1, okTop = h;
    int letters = 0, outside = 0, onOk = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto [r, g, b] = channels(pixels[size_t(y * w + x)]);
                if (pass == 0) {
                    if (std::abs(r - 26) < 6 && std::abs(g - 26) < 6 && std::abs(b - 102) < 6)
                        boxLeft = std::min(boxLeft, x), boxRight = std::max(boxRight, x), boxTop = std::min(boxTop, y),
                        boxBottom = std::max(boxBottom, y);
                    if (std::abs(r - 179) < 6 && std::abs(g - 179) < 6 && std::abs(b - 179) < 6)
                        okTop = std::min(okTop, y);
                } else if (r > 120 && g > 120 && b < r / 2) {
                    ++letters;
                    outside += x < boxLeft || x > boxRight || y < boxTop || y > boxBottom;
                    onOk += y >= okTop;
                }
            }
    ASSERT_LT(boxRight, w) << "no box on the screen";
    EXPECT_GT(letters, 200) << "the text is drawn";
    EXPECT_EQ(outside, 0) << "letters outside the box " << boxLeft << "," << boxTop << " - " << boxRight << ","
                          << boxBottom;
    EXPECT_EQ(onOk, 0) << "letters over or below OK at " << okTop;
}

TEST_F(LayoutHostFrames, AWrappedMultilineTextKeepsItsColoursFromLineToLine)
{
    Open({"multiline.xml", FontOption()}, true);
    host.Send("addtext 60 ^2green words that wrap across the width of this box and go on\\n^7white "
              "^1red\\nred still\\n^3yellow\\n\\nafter an empty line");
    host.Send("get 60 maxLines");
    EXPECT_EQ(host.WaitFor("value "), "value 8");
    EXPECT_TRUE(MatchesPicture(Shot("wrapped.png"), "multiline_wrapped.png"));
}

} // namespace
