#pragma once
#include "script/console/zoConsoleDevices.h"

namespace zo {

// The process's graphics device as the console variables drive it: its capabilities,
// the sampler and render states they set and the screenshots of "MakeScreenshot" and
// "aviDemo". Without a device it reports no capabilities and sets nothing.
class GfxConsoleDevice : public ConsoleGfxDevice {
public:
    GraphicsCaps GetCaps() const override;
    void SetSamplerState(uint32_t stage, uint32_t state, uint32_t value) override;
    void SetRenderState(uint32_t state, uint32_t value) override;
    bool MakeScreenshot(const std::u16string& folder, std::u16string& fileName) override;
};

GfxConsoleDevice& GetGfxConsoleDevice();

} // namespace zo
