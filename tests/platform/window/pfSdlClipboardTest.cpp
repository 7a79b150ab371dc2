/*
 * Starts SDL's video on a private X server, then sets and reads back several texts through one
 * clipboard object, the last of them empty.
 */
#include "platform/window/pfSdlClipboard.h"
#include "tests/support/TestProgram.h"
#include "tests/support/XvfbDisplay.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// Text put on the system's clipboard comes back whole, outside the first plane too.
TEST(SdlClipboard, TextRoundTripsThroughTheSystem)
{
    test::XvfbDisplay display(320, 240);
    if (!display.Running())
        GTEST_SKIP() << "no X server: " << display.Error();
    // Both variables must be set before SDL's video starts, which is when it picks driver and
    // display.
    test::ScopedEnv on("DISPLAY", display.Name());
    test::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        // The inner block destroys the clipboard before the video subsystem is shut down.
        std::unique_ptr<pf::Clipboard> clipboard = pf::MakeSdlClipboard();
        const std::u16string texts[] = {u"snooker", u"\u0439\u0419 147", u"\U0001F3B1 break", u""};
        for (const std::u16string& text : texts) {
            EXPECT_TRUE(clipboard->SetText(text));
            EXPECT_EQ(clipboard->GetText(), text);
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
