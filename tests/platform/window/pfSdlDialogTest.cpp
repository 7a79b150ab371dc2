// The real dialog window on a private X server: drawn with its captions, worked with the
// keys a person presses (xdotool) while the modal loop runs.
#include "platform/window/pfDialog.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/ScreenWindow.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDisplay.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace pf;

std::string Output(const std::string& command) { return test::CommandOutput(command); }

class Lists : public DialogProcedure {
public:
    void OnInit(Dialog& dialog) override
    {
        for (const char16_t* text : {u"one", u"two", u"three"})
            dialog.AddEntry(10, text, 0);
        dialog.Select(10, 0);
        dialog.AddEntry(20, u"only", 0);
        dialog.Select(20, 0);
    }
    void OnCommand(Dialog& dialog, int32_t id, int32_t notification) override
    {
        if (notification == BN_CLICKED)
            dialog.End(id);
    }
};

// The button a test clicks when the keys did not end the dialog.
constexpr int32_t kStop = 99;
// The frame of the control with the focus, which only a painted dialog shows.
constexpr uint32_t kKeysDialogFocus = 0x0078D7;

// Each dialog has a title of its own, so the person never finds the window of the one
// before while it is still going away.
Dialog MakeKeysDialog()
{
    static int made = 0;
    std::vector<DialogControl> controls(6);
    controls[0] = {30, DialogControlKind::Label, u"Choose", 10, 10, 80, 22, true, {}, -1};
    controls[1] = {10, DialogControlKind::DropDown, u"", 100, 10, 120, 22, true, {}, -1};
    controls[2] = {20, DialogControlKind::DropDown, u"", 100, 40, 120, 22, true, {}, -1};
    controls[3] = {IDOK, DialogControlKind::Button, u"OK", 10, 150, 80, 26, true, {}, -1};
    controls[4] = {IDCANCEL, DialogControlKind::Button, u"Cancel", 100, 150, 80, 26, true, {}, -1};
    controls[5] = {kStop, DialogControlKind::Button, u"Stop", 190, 150, 40, 26, true, {}, -1};
    const std::string title = "Keys test " + std::to_string(++made);
    return Dialog(std::u16string(title.begin(), title.end()), 240, 190, std::move(controls));
}

class SdlDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (access("/usr/bin/xdotool", X_OK) != 0)
            GTEST_SKIP() << "xdotool is not installed";
        display_ = std::make_unique<test::XvfbDisplay>(320, 240);
        if (!display_->Running())
            GTEST_SKIP() << display_->Error();
        setenv("DISPLAY", display_->Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        if (display_ && display_->Running())
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        display_.reset();
    }
    // Runs the dialog while a person presses the keys; also counts the dark pixels of the
    // OK button's caption as the screen shows them before the keys.
    int32_t RunWithKeys(Dialog& dialog, const std::string& keys, int* captionPixels = nullptr)
    {
        // Whatever the person could not do, the run is ended from outside, so a lost window
        // or a lost click fails the test instead of leaving the modal loop waiting for ever.
        bool forced = false;
        auto force = [&] {
            forced = true;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        };
        const std::u16string& caption = dialog.GetCaption();
        const std::string title(caption.begin(), caption.end());
        std::thread person([&] {
            const test::ScreenWindow window(display_->Name(), title, 30);
            // Painted once the focus frame shows: the modal loop runs and reads the keys.
            if (!window.Found() || !window.WaitForColour(kKeysDialogFocus, 30))
                return force();
            if (captionPixels) {
                int dark = 0;
                for (uint32_t pixel : test::ReadScreen(display_->Name(), window.X() + 10, window.Y() + 150, 80, 26))
                    dark += (pixel >> 8 & 0xFF) < 100 ? 1 : 0;
                *captionPixels = dark;
            }
            window.Press(keys);
            // A dialog the keys did not end is stopped with a click, so the test ends.
            const auto ended = [&] { return dialog.HasEnded(); };
            if (!test::WaitUntil(ended))
                Output("timeout 10 xdotool mousemove --sync " +
                       std::to_string(window.X() + 210) + " " + std::to_string(window.Y() + 163) + " click 1 2>/dev/null");
            if (!test::WaitUntil(ended))
                force();
        });
        std::unique_ptr<DialogFrontEnd> dialogs = MakeSdlDialogs();
        Lists procedure;
        const int32_t result = dialogs->Run(dialog, procedure, nullptr);
        person.join();
        EXPECT_FALSE(forced) << "neither the keys nor the stop click reached the dialog";
        return forced ? kStop : result;
    }

    std::unique_ptr<test::XvfbDisplay> display_;
};

TEST_F(SdlDialog, EscapeCancelsAndTabReachesTheLastButton)
{
    Dialog first = MakeKeysDialog();
    int dark = 0;
    EXPECT_EQ(RunWithKeys(first, "Escape", &dark), IDCANCEL);
    EXPECT_GT(dark, 10) << "the caption \"OK\" is drawn";
    // List, list, OK, Cancel: Space presses the button with the focus.
    Dialog second = MakeKeysDialog();
    EXPECT_EQ(RunWithKeys(second, "Tab Tab Tab space"), IDCANCEL);
}

TEST_F(SdlDialog, ReturnPressesTheFocusedButton)
{
    Dialog first = MakeKeysDialog();
    EXPECT_EQ(RunWithKeys(first, "Return"), IDOK);
    Dialog second = MakeKeysDialog();
    EXPECT_EQ(RunWithKeys(second, "Tab Tab Tab Return"), IDCANCEL);
}

} // namespace
