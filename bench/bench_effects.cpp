// Loading an effect of four techniques, each with its own vertex and pixel shader: our
// front end, glslang and SPIRV-Cross for every body, then (on OpenGL) the separate
// programs linked by validating every technique. Side by side the peers' way to the
// same GLSL: glslangValidator and spirv-cross run on the same bodies as plain HLSL,
// one process per stage and per step. The OpenGL device runs on Mesa's software
// renderer under a private Xvfb. Goal: the load no slower than the tools.
#include "platform/fx/pfEffect.h"
#include "platform/gfx/pfGfxRecording.h"
#include "tests/support/GlStage.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace pf;

constexpr int kSize = 16;
constexpr int kTechniques = 4;

// The bodies: plain HLSL that both the effect and the tools read.
std::string Bodies()
{
    std::string text = R"(
float4x4 worldViewProjection;
float4x4 world;
float4 lightDirection;
float4 tint;
sampler2D diffuseSampler;
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; float4 colour : COLOR0; };
)";
    for (int i = 0; i < kTechniques; ++i) {
        const std::string n = std::to_string(i);
        text += "VsOut Vs" + n + "(float4 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0)\n{\n"
                "    VsOut o;\n    o.position = mul(position, worldViewProjection);\n"
                "    float3 n = normalize(mul(normal, (float3x3)world));\n"
                "    o.colour = saturate(dot(n, -lightDirection.xyz)) * tint * " + n + ".5;\n"
                "    o.uv = uv * " + n + ".0 + 0.25;\n    return o;\n}\n"
                "float4 Ps" + n + "(float2 uv : TEXCOORD0, float4 colour : COLOR0) : COLOR\n{\n"
                "    float4 t = tex2D(diffuseSampler, uv);\n"
                "    for (int k = 0; k < " + std::to_string(i + 1) + "; ++k) t = t * 0.9 + colour * 0.1;\n"
                "    return t * colour;\n}\n";
    }
    return text;
}

std::string Effect()
{
    std::string text = Bodies();
    for (int i = 0; i < kTechniques; ++i) {
        const std::string n = std::to_string(i);
        text += "technique T" + n + " < int complexity = " + std::to_string(i % 3) + "; >\n{\n    pass P\n    {\n"
                "        VertexShader = compile vs_2_0 Vs" + n + "();\n"
                "        PixelShader = compile ps_2_0 Ps" + n + "();\n        ZEnable = true;\n    }\n}\n";
    }
    return text;
}

test::GlStageOnOwnDisplay& TheStage()
{
    static test::GlStageOnOwnDisplay stage(kSize, false);
    return stage;
}

// One load: compile, then validate every technique (on OpenGL, the programs' link).
bool Load(IDirect3DDevice9* device, const std::string& text)
{
    ID3DXEffect* effect = nullptr;
    if (D3DXCreateEffect(device, text.data(), uint32_t(text.size()), nullptr, nullptr, 0, nullptr, &effect, nullptr) !=
        D3D_OK)
        return false;
    bool ok = true;
    for (int t = 0; t < kTechniques; ++t)
        ok = ok && effect->ValidateTechnique(effect->GetTechnique(uint32_t(t))) == D3D_OK;
    effect->Release();
    return ok;
}

void BM_LoadEffectOpenGL(benchmark::State& state)
{
    IDirect3DDevice9* device = TheStage().device;
    if (!device) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const std::string text = Effect();
    for (auto _ : state)
        if (!Load(device, text)) {
            state.SkipWithError("the effect does not load");
            return;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTechniques * 2);
}
BENCHMARK(BM_LoadEffectOpenGL)->Unit(benchmark::kMillisecond);

void BM_LoadEffectRecording(benchmark::State& state)
{
    IDirect3D9* d3d = MakeRecordingDirect3D(MakeDefaultRecordingScript());
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = p.BackBufferHeight = kSize;
    p.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device);
    const std::string text = Effect();
    for (auto _ : state)
        if (!Load(device, text)) {
            state.SkipWithError("the effect does not load");
            break;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTechniques * 2);
    device->Release();
    d3d->Release();
}
BENCHMARK(BM_LoadEffectRecording)->Unit(benchmark::kMillisecond);

// The tools on the same bodies: HLSL to SPIR-V, then SPIR-V to GLSL 450 for separate
// shader objects, each stage its own two processes, as a build script would run them.
void BM_PeerTools(benchmark::State& state)
{
    char folder[] = "/tmp/vk-bench-fx-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string dir = folder;
    std::ofstream(dir + "/bodies.hlsl") << Bodies();
    std::string script;
    for (int i = 0; i < kTechniques; ++i)
        for (const char* stage : {"vert", "frag"}) {
            const std::string entry = std::string(stage[0] == 'v' ? "Vs" : "Ps") + std::to_string(i);
            const std::string spv = dir + "/" + entry + ".spv";
            script += "glslangValidator -D --hlsl-dx9-compatible -V -S " + std::string(stage) + " -e " + entry +
                      " -o " + spv + " " + dir + "/bodies.hlsl >/dev/null && spirv-cross --version 450 "
                      "--separate-shader-objects --flatten-ubo " + spv + " --output " + spv + ".glsl >/dev/null && ";
        }
    script += "true";
    for (auto _ : state)
        if (std::system(script.c_str()) != 0) {
            state.SkipWithError("glslangValidator or spirv-cross failed (are glslang-tools and spirv-cross there?)");
            break;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTechniques * 2);
    std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_PeerTools)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
