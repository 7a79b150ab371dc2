#pragma once
#include "engine/frame/zoSystemRequirements.h"

#include <cstdint>

namespace zo {

// The graphics card's shader model, checked before the game starts: the device's vertex
// and pixel shader versions must reach the required ones.
class ShaderVersionTest : public SystemTest {
public:
    ShaderVersionTest(int32_t vsMajor, int32_t vsMinor, int32_t psMajor, int32_t psMinor);

    void Test(SystemRequirementsReport& report) override;
    // A derived test may say it in its own words.
    virtual void ReportFailure(SystemRequirementsReport& report);

    uint32_t GetRequiredVertexShaderVersion() const { return requiredVertexShaderVersion_; }
    uint32_t GetRequiredPixelShaderVersion() const { return requiredPixelShaderVersion_; }

private:
    uint32_t requiredVertexShaderVersion_;
    uint32_t requiredPixelShaderVersion_;
};

// The version words of D3DVS_VERSION and D3DPS_VERSION; each number keeps its low byte,
// so a stray minor number cannot spill into the major one.
constexpr uint32_t VertexShaderVersion(int32_t major, int32_t minor)
{
    return 0xFFFE0000u | (uint32_t(major) & 0xFFu) << 8 | (uint32_t(minor) & 0xFFu);
}
constexpr uint32_t PixelShaderVersion(int32_t major, int32_t minor)
{
    return 0xFFFF0000u | (uint32_t(major) & 0xFFu) << 8 | (uint32_t(minor) & 0xFFu);
}

} // namespace zo
