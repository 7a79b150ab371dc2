// The skinned controls as a person sees and works them, through the layout host under
// Xvfb: one of each at rest and with its state changed, compared by pixels with
// committed pictures, and a button and a slider worked with the mouse.
#include "LayoutHostFrames.h"

#include "tests/support/WaveBuilder.h"

namespace {

using namespace test;

// Virtual units are twice the host window's pixels.
class ControlsHost : public LayoutHostFrames {
protected:
    void OpenControls()
    {
        folder.MakeFolder("data");
        for (const char* name : {"click.wav", "hover.wav"}) {
            const std::vector<uint8_t> wave = SilentWave(22050);
            std::ofstream(folder.Native(std::string("data/") + name), std::ios::binary)
                .write(reinterpret_cast<const char*>(wave.data()), std::streamsize(wave.size()));
        }
        Open({"controls.xml", "/recordsound"}, true);
    }
    int Sounds()
    {
        const std::string line = Ask("sounds");
        return line.empty() ? -1 : std::atoi(line.c_str() + 7);
    }
};

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kButtonGrey = 0x7F7F7F;

TEST_F(ControlsHost, ControlsDrawAndAnswerTheMouse)
{
    OpenControls();
    if (HasFatalFailure())
        return;
    MouseTo(600, 460);   // away from every control
    Settle();
    const std::string start = Shot("start.png");
    EXPECT_TRUE(MatchesPicture(start, "controls_start.png"));
    EXPECT_EQ(PixelAt(start, 7, 48), kBlack) << "the mouse-over picture is not shown yet";
    EXPECT_EQ(PixelAt(start, 12, 52), kButtonGrey);

    // Onto the button: its mouse-over picture, one hover sound.
    const int before = Sounds();
    MouseTo(60, 120);
    EXPECT_TRUE(WaitUntil([&] { return PixelAt(Shot("over.png"), 7, 48) == kButtonGrey; }));
    for (int frames = 0; frames < 3; ++frames)
        Settle();
    EXPECT_EQ(Sounds(), before + 1) << "once for the entry, not every frame";

    // Held: the pressed picture and the press; released over it: the click.
    Shell("xdotool mousedown 1");
    EXPECT_TRUE(SawEvent("event 13 20 push"));
    EXPECT_EQ(PixelAt(Shot("pressed.png"), 12, 52), kBlack) << "the smaller pressed picture";
    EXPECT_EQ(Sounds(), before + 2) << "the click sound at the press";
    Shell("xdotool mouseup 1");
    EXPECT_TRUE(SawEvent("event 4 0 push"));
    EXPECT_EQ(PixelAt(Shot("released.png"), 12, 52), kButtonGrey);

    // The second radio button and the check box: their marks show while they are pressed.
    ClickAt(100, 200);
    EXPECT_TRUE(SawEvent("event 4 0 radioB"));
    ClickAt(160, 200);
    EXPECT_TRUE(SawEvent("event 4 0 check"));
    MouseTo(600, 460);
    Settle();
    const std::string ticked = Shot("ticked.png");
    EXPECT_TRUE(MatchesPicture(ticked, "controls_ticked.png"));
    EXPECT_EQ(PixelAt(ticked, 50, 100), 0xFFFFFFu) << "radioB's mark";
    EXPECT_EQ(PixelAt(ticked, 20, 100), 0x6666CCu) << "radioA shows none";

    // The slider's thumb dragged from its start to the middle of its track.
    Drag(250, 170, 340, 170);
    EXPECT_EQ(GetBecomes(60, "value", "50.000000 0.000000"), "50.000000 0.000000");
    EXPECT_EQ(Get(60, "keySpeed"), "50.000000");
    EXPECT_EQ(host.Quit(), 0);
}

// A person who holds the button a moment: the press and the release reach the host in
// different frames, and the mark that the held button shows lies under the pointer.
TEST_F(ControlsHost, AButtonHeldForAFrameStillClicks)
{
    OpenControls();
    if (HasFatalFailure())
        return;
    struct Case {
        const char* name;
        int x, y;
        int id;
    } cases[] = {
        {"radioA", 40, 200, 30},
        {"check", 160, 200, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MouseTo(c.x, c.y);
        Settle();
        Shell("xdotool mousedown 1");
        EXPECT_TRUE(SawEvent("event 13 " + std::to_string(c.id) + " " + c.name));
        Settle();
        Shell("xdotool mouseup 1");
        EXPECT_TRUE(SawEvent(std::string("event 4 0 ") + c.name));
    }
    MouseTo(600, 460);
    Settle();
    const std::string shot = Shot("held.png");
    EXPECT_EQ(PixelAt(shot, 20, 100), 0xFFFFFFu) << "radioA's mark";
    EXPECT_EQ(PixelAt(shot, 80, 100), 0xFFFFFFu) << "the tick";
    EXPECT_EQ(host.Quit(), 0);
}

} // namespace
