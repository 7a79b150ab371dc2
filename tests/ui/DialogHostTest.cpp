// A message box modal over a screen and a wrapped multi-line text with colour codes, in
// the layout host under Xvfb: drawn, clicked with xdotool and compared with pictures.
#include "LayoutHostFrames.h"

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
