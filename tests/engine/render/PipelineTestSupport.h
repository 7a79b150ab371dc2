#pragma once
#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"
#include "tests/engine/render/EffectTestSupport.h"
#include "tests/support/PipelineFakes.h"

#include <memory>
#include <string>
#include <vector>

namespace rendertest {

// A technique of fixed-function passes; each entry is one pass's annotations.
inline std::string Passes(const std::string& technique, const std::vector<std::string>& passes,
                          const std::string& annotations = "")
{
    std::string text = "technique " + technique + " < " + annotations + " > {";
    for (size_t i = 0; i < passes.size(); ++i)
        text += " pass P" + std::to_string(i) + " < " + passes[i] + " > { }";
    return text + " }\n";
}

// Effects of one, two and three passes, materials over them and marked elements, with
// the draws noted in one log.
class PipelineFixture : public EffectFixture {
protected:
    void TearDown() override
    {
        zo::SetGlobalPipeline(nullptr);
        elements.clear();
        materials.clear();
        EffectFixture::TearDown();
    }

    // The effect "effects\<name>" with one technique of the given passes.
    zo::Effect& MakeEffect(const std::string& name, const std::vector<std::string>& passes,
                           const std::string& annotations = "")
    {
        Write(name, Passes("T", passes, annotations), "");
        return Load(std::u16string(name.begin(), name.end()));
    }
    zo::Material* MakeMaterial(zo::Effect& effect)
    {
        materials.emplace_back(new zo::Material(x::H<zo::Effect>(&effect)));
        return materials.back().GetPtr();
    }
    // An element with the material, its technique set as the pipeline would.
    test::MarkedElement& MakeElement(char mark, zo::Material* material)
    {
        elements.emplace_back(new test::MarkedElement(mark, material, &log));
        test::MarkedElement& element = *elements.back();
        if (material && material->GetEffect())
            element.technique = material->GetEffect()->GetCurrentTechnique();
        return element;
    }
    std::string Drawn()
    {
        const std::string out = test::Joined(log);
        log.clear();
        return out;
    }
    size_t ScreenQuads() const { return script->Calls("DrawPrimitiveUP(6,2").size(); }

    std::vector<x::H<zo::Material>> materials;
    std::vector<x::H<test::MarkedElement>> elements;
    std::vector<std::string> log;
};

} // namespace rendertest
