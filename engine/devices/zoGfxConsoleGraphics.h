#pragma once
#include "script/console/zoConsoleDevices.h"

namespace zo {

// What the console's graphics variables ("gfx:adapter", "gfx:device", "gfx:mode") read
// and choose of the process's Direct3D object; without one they read nothing.
class GfxConsoleGraphics : public ConsoleGraphics {
public:
    int32_t GetAdapterCount() const override;
    std::u16string GetAdapterDescription(int32_t adapter) const override;
    int32_t GetCurrentAdapter() const override;
    void SelectAdapter(int32_t adapter) override;
    std::vector<int32_t> GetDeviceTypes() const override;
    int32_t GetCurrentDevice() const override;
    void SelectDevice(int32_t device) override;
    bool SelectMode(const std::u16string& text) override;
    DisplayModeInfo GetCurrentMode() const override;
    std::vector<DisplayModeInfo> GetModes() const override;
    bool CanCreateTexture(uint32_t fourcc) const override;
};

GfxConsoleGraphics& GetGfxConsoleGraphics();

} // namespace zo
