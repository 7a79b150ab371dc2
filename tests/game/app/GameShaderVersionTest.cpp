// The game's shader model check at start-up against the recording device's answers: the
// card's vertex and pixel shader versions, and the lines a failure adds to the report.
#include "game/app/program/shader_version_test.h"
#include "tests/engine/devices/DeviceFixture.h"

#include <gtest/gtest.h>

namespace {

// A failed case compares the report with exactly these two lines, the model before the cards, so a
// changed word or a swapped order fails the test.
const std::u16string kModelLine =
    u"Videocard doesn't support required shader model (Vertex shaders 1.1, Pixel shaders 1.1)";
const std::u16string kCardsLine = u"Supported videocards are GeForce 3 or above and ATI Radeon 8500 or above. "
                                  u"GeForce 4 MX family isn't supported.";

class GameShaderVersionTest : public test::DeviceFixture {};

TEST_F(GameShaderVersionTest, VersionsBelowOneOneFailWithTheModelAndTheCards)
{
    // Direct3D packs a shader version as a kind in the high word (FFFE vertex, FFFF pixel), then
    // major and minor bytes: 0xFFFE0101 is vertex 1.1. Either half below 1.1 fails the whole
    // check, even beside a 3.0 vertex version.
    struct Case {
        const char* what;
        uint32_t vs, ps;
        bool passes;
    } cases[] = {
        {"both 1.1", 0xFFFE0101, 0xFFFF0101, true},
        {"both 2.0", 0xFFFE0200, 0xFFFF0200, true},
        {"vertex 1.0", 0xFFFE0100, 0xFFFF0200, false},
        {"pixel 1.0", 0xFFFE0300, 0xFFFF0100, false},
        {"none", 0, 0, false},
    };
    OpenWindow(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The caps go into the script before the gfx and the device are made, so both start from
        // this case's numbers.
        script->adapters[0].caps.VertexShaderVersion = c.vs;
        script->adapters[0].caps.PixelShaderVersion = c.ps;
        MakeGfx();
        MakeDevice();
        zo::SystemRequirementsReport report;
        g::ShaderVersionTest().Test(report);
        EXPECT_EQ(report.IsPassed(), c.passes);
        if (!c.passes) {
            EXPECT_EQ(report.GetFailures(), (std::vector<std::u16string>{kModelLine, kCardsLine}));
        }
        // The device goes before the gfx, and the next case makes both anew from its own caps.
        zo::SetGfxDevice(nullptr);
        zo::SetGfx(nullptr);
    }
}

// MakeGfx and MakeDevice are not called here. The single line expected also shows that the model
// and cards lines stay out.
TEST_F(GameShaderVersionTest, WithoutADeviceTheTestFailsWithItsOwnLineAlone)
{
    zo::SystemRequirementsReport report;
    g::ShaderVersionTest().Test(report);
    EXPECT_FALSE(report.IsPassed());
    EXPECT_EQ(report.GetFailures(), (std::vector<std::u16string>{u"Failed to test shaders version: no device"}));
}

} // namespace
