#pragma once
#include "engine/render/zoShaderVersionTest.h"

namespace g {

// The game's shader model check: vertex and pixel shaders 1.1, and a failure that says
// which cards the game runs on.
class ShaderVersionTest : public zo::ShaderVersionTest {
public:
    ShaderVersionTest();

    void ReportFailure(zo::SystemRequirementsReport& report) override;
};

} // namespace g
