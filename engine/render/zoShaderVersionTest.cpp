/*
 * Compares the device's shader version words with the required ones, and adds a failure to the
 * report if there is no device or either word is too low.
 */
#include "engine/render/zoShaderVersionTest.h"

#include "base/xFormat.h"
#include "engine/devices/zoGfxDevice.h"

namespace zo {

namespace {

// "major.minor" of a version word.
std::u16string VersionText(uint32_t version)
{
    // Masks off the high half that tells vertex from pixel words: 0xFFFE0300 gives "3.0".
    return x::FormatString(u"%d.%d", int32_t((version >> 8) & 0xFF), int32_t(version & 0xFF));
}

} // namespace

ShaderVersionTest::ShaderVersionTest(int32_t vsMajor, int32_t vsMinor, int32_t psMajor, int32_t psMinor)
    : requiredVertexShaderVersion_(VertexShaderVersion(vsMajor, vsMinor)),
      requiredPixelShaderVersion_(PixelShaderVersion(psMajor, psMinor))
{
}

void ShaderVersionTest::Test(SystemRequirementsReport& report)
{
    GfxDevice* device = GetGfxDevice();
    if (!device) {
        report.AddFailure(u"Failed to test shaders version: no device");
        return;
    }
    // Words of one kind share their high half, so a plain compare orders them by major, then minor
    // number: 0xFFFE0200 is below 0xFFFE0300.
    if (device->caps.VertexShaderVersion < requiredVertexShaderVersion_ ||
        device->caps.PixelShaderVersion < requiredPixelShaderVersion_)
        ReportFailure(report);
}

void ShaderVersionTest::ReportFailure(SystemRequirementsReport& report)
{
    report.AddFailure(u"Videocard doesn't support required shader model (Vertex shaders " +
                      VersionText(requiredVertexShaderVersion_) + u", Pixel shaders " +
                      VersionText(requiredPixelShaderVersion_) + u")");
}

} // namespace zo
