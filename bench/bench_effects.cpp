// Loading an effect of four techniques, each with its own vertex and pixel shader: our
// front end, glslang and SPIRV-Cross for every body, then (on OpenGL) the separate
// programs linked by validating every technique. Side by side the peer: the same
// libraries called directly on the same bodies as plain HLSL (glslang's HLSL front end
// in its Direct3D 9 mode to SPIR-V, SPIRV-Cross to GLSL 450 for separate shader objects,
// each stage linked as a separate OpenGL program), with none of the effect around them.
// The OpenGL device runs on Mesa's software renderer under a private Xvfb.
// "ratio" is the libraries' time over the effect's (goal: at least 0.8, that is the
// effect's own work adds at most a quarter).
#include "platform/fx/pfEffect.h"
#include "platform/gfx/pfGfxRecording.h"
#include "platform/gfx/pfGlFunctions.h"
#include "tests/support/GlStage.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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

// The peer's compiler settings are the effect's own: HLSL in glslang's Direct3D 9 mode,
// legalised, for OpenGL 4.5, and a Direct3D 9 POSITION output made the position.
constexpr int kHlslVersion = 100;
const EShMessages kMessages = EShMessages(EShMsgReadHlsl | EShMsgHlslDX9Compatible | EShMsgSpvRules |
                                          EShMsgHlslLegalization);

// HLSL to SPIR-V through glslang's own interface.
bool PeerSpirv(const std::string& bodies, const std::string& entry, bool vertex, std::vector<uint32_t>& spirv)
{
    const EShLanguage language = vertex ? EShLangVertex : EShLangFragment;
    glslang::TShader shader(language);
    const char* strings[] = {bodies.c_str()};
    const int lengths[] = {int(bodies.size())};
    shader.setStringsWithLengths(strings, lengths, 1);
    shader.setEntryPoint(entry.c_str());
    shader.setSourceEntryPoint(entry.c_str());
    if (vertex)
        shader.setPreamble("#define POSITION SV_Position\n#define POSITION0 SV_Position\n");
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientOpenGL, kHlslVersion);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    shader.setAutoMapLocations(true);
    shader.setAutoMapBindings(true);
    if (!shader.parse(GetDefaultResources(), kHlslVersion, false, kMessages))
        return false;
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(kMessages))
        return false;
    glslang::SpvOptions options;
    options.disableOptimizer = false;
    spirv.clear();
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &options);
    return !spirv.empty();
}

// SPIR-V to GLSL 450 for a separate program, the constants' block flattened to an array
// (as spirv-cross --flatten-ubo does), through SPIRV-Cross's C interface.
bool PeerGlsl(const std::vector<uint32_t>& spirv, std::string& glsl)
{
    spvc_context context = nullptr;
    if (spvc_context_create(&context) != SPVC_SUCCESS)
        return false;
    bool ok = false;
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    spvc_compiler_options options = nullptr;
    spvc_resources resources = nullptr;
    if (spvc_context_parse_spirv(context, spirv.data(), spirv.size(), &ir) == SPVC_SUCCESS &&
        spvc_context_create_compiler(context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) ==
            SPVC_SUCCESS &&
        spvc_compiler_create_compiler_options(compiler, &options) == SPVC_SUCCESS &&
        spvc_compiler_create_shader_resources(compiler, &resources) == SPVC_SUCCESS) {
        spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 450);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_SEPARATE_SHADER_OBJECTS, SPVC_TRUE);
        spvc_compiler_install_compiler_options(compiler, options);
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
        ok = true;
        for (size_t i = 0; i < count; ++i)
            ok = ok && spvc_compiler_flatten_buffer_block(compiler, list[i].id) == SPVC_SUCCESS;
        const char* text = nullptr;
        if (ok && spvc_compiler_compile(compiler, &text) == SPVC_SUCCESS)
            glsl = text;
        else
            ok = false;
    }
    spvc_context_destroy(context);
    return ok;
}

// The GLSL as a separate OpenGL program, linked and let go, as the effect's shaders are.
bool PeerLink(const std::string& glsl, bool vertex)
{
    const char* code = glsl.c_str();
    const GLuint program = pf::gl::CreateShaderProgramv(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, 1, &code);
    GLint linked = 0;
    pf::gl::GetProgramiv(program, GL_LINK_STATUS, &linked);
    pf::gl::DeleteProgram(program);
    return linked != 0;
}

// Every stage of every technique, as the effect's load makes them.
bool PeerLoad(const std::string& bodies)
{
    std::vector<uint32_t> spirv;
    std::string glsl;
    for (int i = 0; i < kTechniques; ++i)
        for (const bool vertex : {true, false}) {
            const std::string entry = (vertex ? "Vs" : "Ps") + std::to_string(i);
            if (!PeerSpirv(bodies, entry, vertex, spirv) || !PeerGlsl(spirv, glsl) || !PeerLink(glsl, vertex))
                return false;
        }
    return true;
}

// glslang's process-wide tables, made once as the effect's compiler makes its own.
void StartGlslang()
{
    static const bool ready = glslang::InitializeProcess();
    (void)ready;
}

void BM_PeerLibraries(benchmark::State& state)
{
    if (!TheStage().device) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    StartGlslang();
    const std::string bodies = Bodies();
    for (auto _ : state)
        if (!PeerLoad(bodies)) {
            state.SkipWithError("the libraries do not compile or link the bodies");
            return;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTechniques * 2);
}
BENCHMARK(BM_PeerLibraries)->Unit(benchmark::kMillisecond);

// Both in turns in one run, so that the ratio compares like with like on a busy machine.
void BM_EffectVsLibraries(benchmark::State& state)
{
    IDirect3DDevice9* device = TheStage().device;
    if (!device) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    StartGlslang();
    const std::string text = Effect(), bodies = Bodies();
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = Load(device, text);
        const auto middle = std::chrono::steady_clock::now();
        const bool compiled = PeerLoad(bodies);
        const auto end = std::chrono::steady_clock::now();
        if (!loaded || !compiled) {
            state.SkipWithError(loaded ? "the libraries do not compile or link the bodies" : "the effect does not load");
            return;
        }
        const double a = std::chrono::duration<double>(middle - start).count();
        ours += a;
        peer += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(a);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["effect_ms"] = ours / n * 1e3;
    state.counters["libraries_ms"] = peer / n * 1e3;
    state.counters["ratio"] = peer / ours;
}
BENCHMARK(BM_EffectVsLibraries)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
