#pragma once
#include "platform/window/pfWindow.h"

#include <memory>
#include <string>

namespace updater {

// The updater's splash: a 640 by 480 picture with a progress bar along its foot.
struct SplashLayout {
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    static constexpr int kBarX = 20;
    static constexpr int kBarY = 440;
    static constexpr int kBarWidth = 600;
    static constexpr int kBarHeight = 20;
    static constexpr int kFadeInMilliseconds = 400;
    static constexpr int kFadeOutMilliseconds = 100;
    // The bar as the system's progress control draws it: a frame, a light trough, a green fill.
    static constexpr uint32_t kBarFrame = 0xBCBCBC;
    static constexpr uint32_t kBarTrough = 0xE6E6E6;
    static constexpr uint32_t kBarFill = 0x06B025;
    static constexpr uint32_t kNoPicture = 0x000000;

    // The filled width inside the frame for a position of 0..100.
    static int FillWidth(int position);
};

class SplashScreen {
public:
    // Null when the window cannot be made; a missing picture only leaves the window plain.
    static std::unique_ptr<SplashScreen> Create(const std::u16string& picturePath, std::string& error);

    void Paint(int barPosition);
    pf::Window& GetWindow() { return *window_; }

private:
    std::unique_ptr<pf::Window> window_;
    std::unique_ptr<pf::Bitmap> picture_;
};

} // namespace updater
