#pragma once
#include "base/xSmartPtr.h"
#include "platform/gfx/pfGfxTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zo {

// One display mode a device type can run full screen, with every rate Direct3D reported
// for its size and format and the vertex processing a device in it is created with.
struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
    pf::D3DFORMAT format = pf::D3DFMT_UNKNOWN;
    std::vector<int32_t> refreshRates;
    int32_t vertexProcessing = 0;

    // "800 x 600 x 24 x 85": size, the colour bits of the format, rate.
    std::u16string ToText() const;
    int32_t MatchScore(int32_t askedWidth, int32_t askedHeight, int32_t bits, int32_t refresh) const;
};

// One device type of an adapter with the modes it offers.
class DeviceInfo : public x::RefCount {
public:
    DisplayMode GetCurrentMode() const;
    DisplayMode GetMode(int32_t index) const;
    // "HAL", "REF", "SW" or "Unknown".
    std::u16string GetTypeName() const;
    // Picks the mode that best matches "w x h x bits x rate"; false when none scores.
    bool SelectMode(const std::u16string& text);

    pf::D3DDEVTYPE type = pf::D3DDEVTYPE_HAL;
    pf::D3DCAPS9 caps{};
    std::u16string name;
    pf::D3DMULTISAMPLE_TYPE multisampleType = pf::D3DMULTISAMPLE_NONE;
    std::vector<DisplayMode> modes;
    int32_t currentMode = 0;
};

// One display adapter with the device types that offer at least one mode.
class AdapterInfo : public x::RefCount {
public:
    DeviceInfo* GetCurrentDevice() const;
    DeviceInfo* GetDevice(int32_t index) const;   // null outside the list
    void SetCurrentDevice(int32_t index);         // outside the list: 0

    pf::D3DADAPTER_IDENTIFIER9 identifier{};
    pf::D3DDISPLAYMODE desktopMode{};
    int32_t ordinal = 0;
    std::vector<x::H<DeviceInfo>> devices;
    int32_t currentDevice = 0;
};

// "none", "2 samples" .. "16 samples", else "unknown".
std::u16string MultisampleName(uint32_t type);
// "Surface", "Volume", "Texture", "Volume texture", "Cube texture", "Vertex buffer",
// "Index buffer", else "Unknown".
std::u16string ResourceTypeName(uint32_t type);

// The dumps of an adapter's identifier and of present parameters in the program's log;
// nothing without a program.
void LogAdapterInfo(const AdapterInfo& adapter);
void LogPresentParameters(const pf::D3DPRESENT_PARAMETERS& parameters);

} // namespace zo
