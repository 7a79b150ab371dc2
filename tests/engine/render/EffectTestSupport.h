#pragma once
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectManager.h"
#include "platform/os/pfFiles.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/TempFolder.h"

#include <string>
#include <vector>

namespace rendertest {

// A pass that runs no shader of its own, and the two bodies the shader passes compile.
constexpr const char* kBodies = R"(
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4 VS(float4 position : POSITION) : POSITION { return mul(position, WorldViewProjection); }
float4 PS() : COLOR { return float4(1, 1, 1, 1); }
)";

// A technique of one pass: its annotations as written inside "< >", and its shader
// targets ("" for a stage the pass leaves alone).
inline std::string Technique(const std::string& name, const std::string& annotations, const std::string& vs = "",
                             const std::string& ps = "")
{
    std::string pass = "pass P0 {";
    if (!vs.empty())
        pass += " VertexShader = compile " + vs + " VS();";
    if (!ps.empty())
        pass += " PixelShader = compile " + ps + " PS();";
    pass += " }";
    return "technique " + name + " < " + annotations + " > { " + pass + " }\n";
}

// The recording device, the console environment and a data folder as the current folder,
// with the disk as the only pack. Effect files are written under "effects".
class EffectFixture : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        MakeAll();
        pf::SetCurrentFolder(folder.Native());
        folder.MakeFolder("effects");
        folder.MakeFolder("effects/pipeline");
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        program->lines.clear();
    }
    void TearDown() override
    {
        effects.clear();
        x::g_PackManager.Reset();
        DeviceFixture::TearDown();
    }

    // "effects/<name>" holding the bodies and the techniques.
    void Write(const std::string& name, const std::string& techniques, const std::string& before = kBodies)
    {
        folder.Write("effects/" + name, before + techniques);
    }
    // Loads "effects\<name>" as the engine does and keeps it until the test ends.
    zo::Effect& Load(const std::u16string& name)
    {
        x::H<zo::Effect> effect;
        zo::LoadEffect(effect, u"effects\\" + name, false, true);
        EXPECT_TRUE(effect);
        effects.push_back(effect);
        return *effect;
    }
    zo::EffectManager& Manager() { return *zo::GetEffectManager(); }
    // The table entry of a type and complexity, as the manager numbers them.
    uint32_t Entry(const std::u16string& type, uint32_t complexity)
    {
        return *Manager().GetTechniqueIndex(type, complexity);
    }
    std::u16string TechniqueAt(const zo::Effect& effect, uint32_t entry)
    {
        const auto& table = effect.GetTechniques();
        return entry < table.size() && table[entry] ? table[entry]->name : u"(none)";
    }
    void SetText(const std::u16string& name, const std::u16string& value)
    {
        auto* var = environment->FindVar<x::script::StringVar>(name);
        ASSERT_NE(var, nullptr) << test::Narrow(name);
        var->Set(value);
    }
    // A 4 by 4 DDS file of one A8R8G8B8 colour.
    static std::vector<uint8_t> DdsFile(uint32_t argb = 0xFF204060)
    {
        std::vector<uint8_t> file{'D', 'D', 'S', ' '};
        auto put = [&file](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                file.push_back(uint8_t(v >> (8 * i)));
        };
        // size; caps, height, width, pixel format, mip count; height, width, pitch, depth, mips
        for (uint32_t v : {124u, 0x1u | 0x2 | 0x4 | 0x1000 | 0x20000, 4u, 4u, 16u, 0u, 1u})
            put(v);
        for (int i = 0; i < 11; ++i)
            put(0);
        // the pixel format: RGB with alpha, 32 bits, the masks; then the caps
        for (uint32_t v : {32u, 0x41u, 0u, 32u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u, 0x1000u, 0u, 0u,
                           0u, 0u})
            put(v);
        for (int i = 0; i < 16; ++i)
            put(argb);
        return file;
    }
    // The run log's lines holding the part, as many as there are.
    size_t Count(const std::u16string& part) const { return program->Holding(part).size(); }

    test::TempFolder folder;
    std::vector<x::H<zo::Effect>> effects;
};

} // namespace rendertest
