#include "tests/platform/fx/EffectFixture.h"

#include <cstring>

namespace {

using namespace pf;
using test::EffectRecording;

TEST_F(EffectRecording, SmokeTechniqueRuns)
{
    Load(std::string(test::kShaders) + R"(
technique Main < int complexity = 2; string Type = "Default"; >
{
    pass P0 { VertexShader = compile vs_1_1 Vs(); PixelShader = compile ps_2_0 Ps(); AlphaBlendEnable = true; }
}
)");
    D3DXHANDLE t = effect_->GetTechnique(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(effect_->ValidateTechnique(t), D3D_OK);
    uint32_t passes = 0;
    EXPECT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(effect_->BeginPass(0), D3D_OK);
    EXPECT_EQ(effect_->EndPass(), D3D_OK);
    EXPECT_EQ(effect_->End(), D3D_OK);
    for (const std::string& call : script_->calls)
        std::printf("%s\n", call.c_str());
}

} // namespace
