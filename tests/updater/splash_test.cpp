/*
 * Compares what the splash window shows with the shipped picture, which is decoded here
 * independently of the code under test. ExpectLayout holds the checks for picture and progress bar
 * and takes the pixel reader as a parameter, so the same checks run on the window's own pixels and
 * on a capture of an X screen. The tests choose the SDL video driver through the environment
 * before creating the splash, offscreen for the first two and x11 for the last.
 */
#include "updater/splash.h"

#include "tests/support/ScreenWindow.h"
#include "tests/support/XvfbDisplay.h"
#include "tests/support/UpdaterInstall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace updater;

using L = SplashLayout;

// The shipped picture, read here without SDL: an 8-bit BMP with its palette.
class ShippedPicture {
public:
    ShippedPicture() : bytes_(test::ReadBytes(SPLASH_PICTURE)) {}

    // An 8-bit BMP with a full palette has 54 header bytes and 256 * 4 palette bytes, so pixels
    // can start at 1078. Offsets 18, 22 and 28 hold width, height and bits per pixel. The size
    // test comes first because the reads after it do not check their range.
    bool Valid() const { return bytes_.size() > 1078 && U16(28) == 8 && U32(18) == L::kWidth && U32(22) == L::kHeight; }
    uint32_t Pixel(int x, int y) const
    {
        // BMP rows are padded to a multiple of four bytes: a width of 637 would take 640, and 640
        // stays 640.
        const uint32_t row = (L::kWidth + 3u) & ~3u;
        // Rows are stored from the bottom up, so y = 0 is the last row in the file. Offset 10
        // holds where the pixels start.
        const uint8_t index = Byte(U32(10) + (L::kHeight - 1 - y) * row + x);
        // Palette entries follow the headers, four bytes each in the order blue, green, red,
        // unused.
        const size_t entry = 54 + index * 4u;
        return (Byte(entry + 2) << 16) | (Byte(entry + 1) << 8) | Byte(entry);
    }

private:
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which would
    // spoil the values put together from them.
    uint32_t Byte(size_t at) const { return static_cast<uint8_t>(bytes_[at]); }
    uint32_t U16(size_t at) const { return Byte(at) | (Byte(at + 1) << 8); }
    uint32_t U32(size_t at) const { return U16(at) | (U16(at + 2) << 16); }
    std::string bytes_;
};

// Where the layout is checked: corners and middle of the picture, and the bar's frame,
// fill and trough at a given position.
template <class ReadPixel>
void ExpectLayout(const ShippedPicture& picture, int position, ReadPixel read)
{
    for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}, {420, 230}, {100, 430}, {30, 465}}) {
        SCOPED_TRACE(testing::Message() << "picture at " << x << "," << y);
        EXPECT_EQ(read(x, y), picture.Pixel(x, y));
    }
    const int fill = L::FillWidth(position);
    EXPECT_EQ(read(L::kBarX, L::kBarY), L::kBarFrame);
    EXPECT_EQ(read(L::kBarX + L::kBarWidth - 1, L::kBarY + L::kBarHeight - 1), L::kBarFrame);
    // Inside the one-pixel frame the fill covers kBarX + 1 to kBarX + fill and the trough the
    // rest. An empty bar has no fill to read and a full one no trough, hence the two conditions.
    if (fill > 0) {
        EXPECT_EQ(read(L::kBarX + 1, L::kBarY + 10), L::kBarFill);
        EXPECT_EQ(read(L::kBarX + fill, L::kBarY + 10), L::kBarFill);
    }
    if (fill < L::kBarWidth - 2) {
        EXPECT_EQ(read(L::kBarX + fill + 1, L::kBarY + 10), L::kBarTrough);
        EXPECT_EQ(read(L::kBarX + L::kBarWidth - 2, L::kBarY + 10), L::kBarTrough);
    }
    EXPECT_EQ(read(L::kBarX - 1, L::kBarY - 1), picture.Pixel(L::kBarX - 1, L::kBarY - 1));
    EXPECT_EQ(read(L::kBarX + L::kBarWidth, L::kBarY + L::kBarHeight), picture.Pixel(L::kBarX + L::kBarWidth, L::kBarY + L::kBarHeight));
}

TEST(Splash, PictureAndBar)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ShippedPicture picture;
    ASSERT_TRUE(picture.Valid());
    std::string error;
    auto splash = SplashScreen::Create(std::filesystem::path(SPLASH_PICTURE).u16string(), error);
    ASSERT_TRUE(splash) << error;
    for (int position : {0, 37, 100}) {
        SCOPED_TRACE(position);
        splash->Paint(position);
        ExpectLayout(picture, position, [&](int x, int y) { return splash->GetWindow().ReadPixel(x, y); });
    }
    EXPECT_EQ(L::FillWidth(0), 0);
    EXPECT_EQ(L::FillWidth(100), 598);
    // Positions above 100 are held at the full width, so the fill cannot run over the frame.
    EXPECT_EQ(L::FillWidth(250), 598);
}

TEST(Splash, MissingPictureLeavesThePlainWindow)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto splash = SplashScreen::Create(u"no-such-splash.bmp", error);
    ASSERT_TRUE(splash) << error;
    splash->Paint(50);
    EXPECT_EQ(splash->GetWindow().ReadPixel(320, 100), L::kNoPicture);
    EXPECT_EQ(splash->GetWindow().ReadPixel(L::kBarX + 1, L::kBarY + 1), L::kBarFill);
}

// The splash as a player sees it: on a real X server, centred, faded in, and taken from
// the screen itself.
TEST(Splash, ScreenshotUnderXvfb)
{
    test::XvfbDisplay display(1024, 768);
    if (!display.Running())
        GTEST_SKIP() << "no X server for the screenshot: " << display.Error();
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ShippedPicture picture;
    ASSERT_TRUE(picture.Valid());

    std::string error;
    auto splash = SplashScreen::Create(std::filesystem::path(SPLASH_PICTURE).u16string(), error);
    ASSERT_TRUE(splash) << error;
    // Painted before the fade so that the window already has its content while it appears.
    splash->Paint(0);
    splash->GetWindow().Fade(true, L::kFadeInMilliseconds);
    const int position = 42;
    splash->Paint(position);
    EXPECT_EQ(splash->GetWindow().X(), (1024 - L::kWidth) / 2);
    EXPECT_EQ(splash->GetWindow().Y(), (768 - L::kHeight) / 2);

    const std::vector<uint32_t> shot = test::ReadScreen(display.Name(), 0, 0, 1024, 768);
    ASSERT_EQ(shot.size(), 1024u * 768u);
    const int left = (1024 - L::kWidth) / 2;
    const int top = (768 - L::kHeight) / 2;
    // Turns window coordinates into an index into the capture. With a 640 by 480 window, left is
    // 192 and top is 144, so (0, 0) reads element 144 * 1024 + 192 = 147648.
    auto screen = [&](int px, int py) { return shot[static_cast<size_t>(top + py) * 1024 + static_cast<size_t>(left + px)]; };
    ExpectLayout(picture, position, screen);
    // Outside the window the screen is untouched.
    EXPECT_NE(screen(-2, -2), picture.Pixel(0, 0));

    splash->GetWindow().Fade(false, L::kFadeOutMilliseconds);
}

} // namespace
