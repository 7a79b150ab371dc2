// The default HUD as a person sees it: the game's layout host under Xvfb over the
// client's data, the score panel's and the status line's texts written as the referee
// writes them, and the frame read back.
#include "tests/ui/LayoutHostFrames.h"

#include <cstring>
#include <string>
#include <vector>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using namespace test;

// A rectangle of the host's frame, in its pixels: the virtual units halved.
struct PixelRect {
    const char* what;
    int id;
    const char* text;
    int left, top, right, bottom;
};
// The labels written, each with the rectangle the layout gives it.
const PixelRect kTexts[] = {
    {"first seat", 0, " Alice  12", 7, 5, 100, 16},
    {"second seat", 1, " 7  Bob", 144, 5, 237, 16},
    {"frames", 90, "1  (3)  0", 102, 5, 142, 16},
    {"break", 17, "Current break: 12", 7, 27, 97, 38},
    {"points on the table", 14, "Points on table: 59", 99, 27, 194, 38},
    {"shot clock", 91, "00:42", 196, 27, 237, 38},
    {"status line", 9, "Take aim", 4, 42, 154, 53},
};

// Pixels of a text drawn in white or yellow: every panel of the layout is darker.
int BrightPixels(const std::vector<uint32_t>& frame, const PixelRect& r)
{
    int bright = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t c = frame.empty() ? 0 : frame[size_t(y * 320 + x)];
            if ((c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 180)
                ++bright;
        }
    return bright;
}

class DefaultHudFrames : public LayoutHostFrames {
protected:
    // The host in a data root of the client's HUD files, the fonts and the pipeline.
    void StartHud()
    {
        folder.MakeFolder("data");
        folder.MakeFolder("data/scene");
        const fs::path from = VK_CLIENT_DATA_DIR, to = folder.Native("data");
        fs::copy_file(from / "scene" / "hud.xml", to / "scene" / "hud.xml");
        for (const char* part : {"textures", "language", "effects", "engine"})
            fs::copy(from / part, to / part, fs::copy_options::recursive);
        ASSERT_TRUE(host.Start(VK_LAYOUT_HOST, {"scene\\hud.xml"}, folder.Native("data")));
        ASSERT_FALSE(host.WaitFor("ready", std::chrono::seconds(60)).empty()) << "the host did not start";
    }
    std::vector<uint32_t> Frame(const std::string& name)
    {
        const std::string file = folder.Native(name);
        host.Send("shot " + file);
        EXPECT_EQ(host.WaitFor("shot "), "shot " + file);
        return ReadPngOfSize(file, 320, 240);
    }
};

TEST_F(DefaultHudFrames, ScorePanelAndStatusLineShowTheirTexts)
{
    StartHud();
    if (HasFatalFailure())
        return;
    const std::vector<uint32_t> empty = Frame("empty.png");
    for (const PixelRect& r : kTexts)
        EXPECT_EQ(BrightPixels(empty, r), 0) << r.what << " before its text";
    for (const PixelRect& r : kTexts)
        host.Send("settext " + std::to_string(r.id) + " " + r.text);
    Settle();
    const std::vector<uint32_t> written = Frame("written.png");
    // A glyph's stems alone give a dozen pixels in the smallest of these texts.
    constexpr int kLeastTextPixels = 12;
    for (const PixelRect& r : kTexts)
        EXPECT_GE(BrightPixels(written, r), kLeastTextPixels) << r.what << ": " << r.text;
    EXPECT_TRUE(MatchesReferencePicture((Source("tests/game/hud/frames") / "default_hud.png").string(), written, 320,
                                        240, 8, 12));
    EXPECT_EQ(host.Quit(), 0);
}

} // namespace

#endif
