/*
 * Draws the updater's splash window, a picture with a progress bar over it. Create must succeed
 * before Paint, which redraws the whole window for the position it is given.
 */
#include "updater/splash.h"

#include <algorithm>

namespace updater {

int SplashLayout::FillWidth(int position)
{
    // The frame takes one pixel on each side, leaving 598. Multiplying first keeps the fraction:
    // position 25 gives 14950 / 100 = 149, rounded down.
    return (kBarWidth - 2) * std::clamp(position, 0, 100) / 100;
}

std::unique_ptr<SplashScreen> SplashScreen::Create(const std::u16string& picturePath, std::string& error)
{
    auto splash = std::unique_ptr<SplashScreen>(new SplashScreen);
    splash->window_ = pf::Window::CreateBorderless(SplashLayout::kWidth, SplashLayout::kHeight, error);
    if (!splash->window_)
        return nullptr;
    std::string ignored;
    splash->picture_ = pf::LoadBitmapFile(picturePath, ignored);
    return splash;
}

void SplashScreen::Paint(int barPosition)
{
    using L = SplashLayout;
    pf::Window& window = *window_;
    if (picture_)
        window.DrawBitmap(*picture_, 0, 0);
    else
        window.FillRect(0, 0, L::kWidth, L::kHeight, L::kNoPicture);
    // Painted from back to front: the trough covers all but the frame's edge, and the fill covers
    // the trough's left part.
    window.FillRect(L::kBarX, L::kBarY, L::kBarWidth, L::kBarHeight, L::kBarFrame);
    window.FillRect(L::kBarX + 1, L::kBarY + 1, L::kBarWidth - 2, L::kBarHeight - 2, L::kBarTrough);
    window.FillRect(L::kBarX + 1, L::kBarY + 1, L::FillWidth(barPosition), L::kBarHeight - 2, L::kBarFill);
    window.Present();
}

} // namespace updater
