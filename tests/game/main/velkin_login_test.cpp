// velkin's first screen as a person meets it: the login screen, read back from a private
// X server with llvmpipe and compared with its picture; a name typed there is the one the
// settings keep for the next start.
#include "tests/support/PngPictures.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDisplay.h"

#include "tests/game/main/VelkinRun.h"
#include "tests/game/main/VelkinScreens.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkinlogin {

namespace fs = std::filesystem;

// The login screen's panel: the title, the two fields, the hint and the buttons, without
// the status line and the cursor's corner.
constexpr int kPanelLeft = 150, kPanelTop = 100, kPanelWidth = 660, kPanelHeight = 480;
// The caret blinks in the focused name field.
constexpr int kCaretPixels = 120;

class VelkinLogin : public velkinscreens::ScreenTest {};

TEST_F(VelkinLogin, TheLoginScreenIsDrawnAndKeepsATypedName)
{
    ASSERT_GT(Start({u"/debug"}), 0);

    // The screen once two looks agree but for the caret.
    ASSERT_TRUE(velkintest::LoginScreenComes(run_.Display())) << "no login screen";
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string picture = std::string(source) + "/tests/game/main/frames/login_screen.png";
    std::vector<uint32_t> panel;
    EXPECT_TRUE(test::WaitUntil([&] {
        panel = velkintest::ReadScreen(run_.Display(), kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
        return !panel.empty() &&
               test::MatchesReferencePicture(picture, panel, kPanelWidth, kPanelHeight, 8, kCaretPixels);
        // The first screen of a start beside other starts on busy cores comes late.
    }, test::kPatience * 3));
    EXPECT_TRUE(test::MatchesReferencePicture(picture, panel, kPanelWidth, kPanelHeight, 8, kCaretPixels));

    // A click in the name field, the kept name ("Visitor" on a first start) taken back
    // from its end and another typed, each key read by a frame of its own.
    constexpr int kNameFieldX = 330, kNameFieldY = 170;
    velkinscreens::ClickAt({kNameFieldX, kNameFieldY});
    velkinscreens::Keys("End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
    velkinscreens::Type("ann");
    std::vector<uint32_t> typed;
    EXPECT_TRUE(test::WaitUntil([&] {
        typed = velkintest::ReadScreen(run_.Display(), kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
        return !typed.empty() && !test::MatchesReferencePicture(picture, typed, kPanelWidth, kPanelHeight, 8, kCaretPixels);
    })) << "the name field did not change";

    EXPECT_EQ(Stop(), 0);
    const std::string settings = velkintest::ReadUtf16File(run_.Home().UserFolder() / "config.xml");
    EXPECT_NE(settings.find("lastLogin=\"ann\""), std::string::npos) << settings;
}

} // namespace velkinlogin
