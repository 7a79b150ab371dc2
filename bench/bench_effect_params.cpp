// The parameters an effect sets again for every object it draws (the per-object semantic
// rows and a controller-driven matrix), applied for 10,000 objects, side by side with the
// same products, inverses and light terms written directly to the same handles: the
// view's and the lights' per-frame values once, each object's own values once. Goal: the
// parameters at most 1.5 times the direct time. Both sides end with equal parameter
// values, checked before the timing starts.
#include "bench/BenchRecordingDevice.h"
#include "bench/BenchScratch.h"
#include "base/xMatrix.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectFunctionParam.h"
#include "engine/render/zoEffectPartFactory.h"
#include "platform/gfx/pfGfxRecording.h"
#include "platform/os/pfFiles.h"
#include "script/console/zoEnvironment.h"
#include "engine/frame/zoProgram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using M = x::Matrix4x4;
using V3 = x::Vector3_<float>;
using V4 = x::Vector4_<float>;

constexpr int kObjects = 10000;
// Must match the size of Bones in the declarations below: ApplyDirectly writes this many matrices
// to it in one block.
constexpr int kPalette = 4;

// Every per-object row, in the declaration's order.
constexpr const char* kDeclarations = R"(
float4x4 W0 : matWorld;
float4x4 W1 : matWorldT;
float4x4 W2 : matWorldIT;
float4x4 W3 : matWorldView;
float4x4 W4 : matWorldViewIT;
float4x4 W5 : matWorldViewProj;
float4x4 W6 : matWorldViewProjT;
float4x4 W7 : World;
float4x4 W8 : WorldInverse;
float4x4 W9 : WorldInverseTranspose;
float4x4 W10 : WorldView;
float4x4 W11 : WorldViewInverse;
float4x4 W12 : WorldViewInverseTranspose;
float4x4 W13 : WorldViewProjection;
float4x4 W14 : WorldViewProjectionInverse;
float4x4 W15 : WorldViewProjectionInverseTranspose;
float4 EyeObj : vecEyePosObject;
float4 PosObj[4] : vecLightPosObject;
float4 DirObj[2] : vecLightDirObject;
float4 Lit : vecLightPointLighting;
float4x4 Bones[4] : WORLDMATRIXARRAY;
float4x4 Ctl < string filename = "m.xml"; >;
technique T { pass P0 { } }
)";

// The device state holds a bare pointer to this object, so it has to outlive that use; ~Stage
// points the state back at its default lights first.
class Lights : public zo::LightArray {
public:
    int32_t GetLightCount() const override { return int32_t(lights.size()); }
    const zo::LightInfo& GetLight(int32_t i) const override { return lights[size_t(i)]; }
    std::vector<zo::LightInfo> lights;
};

// What the direct side computes as the parameters do.
V3 PointTimes(const V3& p, const M& m)
{
    // Points are row vectors, with the translation in row 3. An affine matrix gives w = 1, and a w
    // of 0 skips the division. With a pure translation of (5, 6, 7), the point (1, 2, 3) becomes
    // (6, 8, 10).
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    const float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    return w != 0 ? V3(x / w, y / w, z / w) : V3(x, y, z);
}

// Row 3 is left out, so a translation has no effect on a direction. The result is not normalised;
// the caller does that.
V3 DirectionTimes(const V3& d, const M& m)
{
    return {d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0], d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
            d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]};
}

// The effect's data folder.
struct Folder : bench::ScratchFolder {
    Folder() : ScratchFolder("params") { std::filesystem::create_directories(Path("effects/pipeline")); }
};

// Copies the cells in the same row order. Where a parameter wants the transpose,
// SetMatrixTranspose does it at the time of setting.
pf::D3DXMATRIX D3D(const M& m)
{
    pf::D3DXMATRIX out;
    std::memcpy(out.m, m.m, sizeof out.m);
    return out;
}

// The recording device, the console environment, a data folder with the effect and its
// control file, and one world matrix per object.
struct Stage : benchstage::RecordingDevice {
    Stage()
    {
        // The order matters from here to LoadEffect: the files must be written, a pack added and
        // the part factories installed before the effect is loaded by its relative name.
        pf::SetCurrentFolder(folder.Path());
        folder.Write("effects/params.fx", kDeclarations);
        folder.Write("effects/m.xml", R"x(<control><matrix offset="(1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1)"/></control>)x");
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        zo::InstallEffectPartFactories();
        zo::LoadEffect(effect, u"effects\\params.fx", false, true);
        if (!effect || !effect->GetInterface()) {
            std::fprintf(stderr, "the effect did not load\n");
            std::exit(1);
        }
        fx = effect->GetInterface();
        // Gathers the parameters from both lists, skipping null entries. The declarations hold 22
        // of them, the number that TheStage() checks.
        for (const auto* list : {&effect->GetEffectParameters(), &effect->GetParameters()})
            for (const x::H<zo::EffectParam>& p : *list)
                if (p)
                    perObject.push_back(p.GetPtr());

        zo::GfxDeviceState& s = State();
        s.view.SetLookAt({4, 5, -6}, {0, 0, 0}, {0, 1, 0});
        s.projection.SetPerspectiveFov(1.0f, 0.75f, 1, 100);
        // Each palette matrix gets its own x offset, 1 to 4, so a mixed-up entry would show in the
        // comparison of values.
        for (int i = 0; i < kPalette; ++i)
            s.palette[i].m[3][0] = float(i + 1);
        s.paletteCount = kPalette;
        const float positions[2][3] = {{1, 2, 3}, {-4, 1, 2}};
        // Two point lights (type 1) and, below, one directional light (type 3) are fewer than the
        // 4 and 2 array elements, so the padding of unused elements is exercised as well.
        for (const auto& p : positions) {
            zo::LightInfo& point = lights.lights.emplace_back();
            point.light.Type = 1;
            point.light.Position = {p[0], p[1], p[2]};
            point.light.Diffuse = {0.5f, 0.6f, 0.7f, 0.8f};
            point.light.Attenuation0 = 2, point.light.Attenuation1 = 1, point.light.Attenuation2 = 20;
        }
        zo::LightInfo& sun = lights.lights.emplace_back();
        sun.light.Type = 3;
        sun.light.Direction = {0.3f, -1, 0.2f};
        s.currentLights = &lights;
        // Every object gets its own rotation and an x scale from 1 to just under 2. The uneven
        // scale makes the inverse transpose differ from the matrix itself. Positions form a grid
        // of 100 columns: object 1234 sits at (3.4, 1.2, 3).
        for (int i = 0; i < kObjects; ++i) {
            M w;
            w.SetRotationXY(0.001f * float(i), 0.7f - 0.0002f * float(i));
            w.ScaleRows({1 + 0.0001f * float(i), 1, 1});
            w.m[3][0] = float(i % 100) * 0.1f, w.m[3][1] = float(i / 100) * 0.1f, w.m[3][2] = 3;
            worlds.push_back(w);
        }
        // ApplyDirectly addresses these by position: 0 to 15 are W0 to W15, then 16 EyeObj, 17
        // Lit, 18 Bones and 19 Ctl. A name added or moved here must be matched there.
        for (const char* name : {"W0", "W1", "W2", "W3", "W4", "W5", "W6", "W7", "W8", "W9", "W10", "W11", "W12",
                                 "W13", "W14", "W15", "EyeObj", "Lit", "Bones", "Ctl"})
            handles.push_back(fx->GetParameterByName(nullptr, name));
        // The light arrays are set one element at a time, so a handle is kept for each element.
        for (uint32_t e = 0; e < 4; ++e)
            positionElements.push_back(fx->GetParameterElement(fx->GetParameterByName(nullptr, "PosObj"), e));
        for (uint32_t e = 0; e < 2; ++e)
            directionElements.push_back(fx->GetParameterElement(fx->GetParameterByName(nullptr, "DirObj"), e));
    }
    // The light pointer is put back first because lights is a member and goes away with the stage.
    // The effect is released while the device and the factories are still in place, and only then
    // are those taken down.
    ~Stage()
    {
        State().currentLights = &State().defaultLights;
        effect = nullptr;
        zo::SetEffectParamFactories(nullptr);
        zo::SetEffectPassConditionFactories(nullptr);
        x::g_PackManager.Reset();
        zo::SetGfxDevice(nullptr);
        zo::SetGfx(nullptr);
        zo::SetProgram(nullptr);
        zo::SetEnvironment(nullptr);
    }
    static zo::GfxDeviceState& State() { return zo::GetGfxDevice()->state; }

    // Every per-object parameter for one object, through the engine's objects.
    void ApplyParameters(const M& world)
    {
        // The device state carries the object's matrix to the parameters, so it has to be set
        // before the first Apply().
        State().world = world;
        for (zo::EffectParam* p : perObject)
            p->Apply();
    }

    // The same values, computed and set by hand.
    void ApplyDirectly(const M& w)
    {
        const zo::GfxDeviceState& s = State();
        // With row vectors the products read left to right: world, then view, then projection.
        const M wv = w * s.view, wvp = wv * s.projection;
        // Each inverse is computed once and shared. The world inverse serves three matrix rows as
        // well as the eye and the light terms.
        const M iw = zo::InverseOf(w), iwv = zo::InverseOf(wv), iwvp = zo::InverseOf(wvp);
        const pf::D3DXMATRIX dw = D3D(w), dwv = D3D(wv), dwvp = D3D(wvp), diw = D3D(iw), diwv = D3D(iwv),
                             diwvp = D3D(iwvp);
        const pf::D3DXHANDLE* h = handles.data();
        fx->SetMatrix(h[0], &dw);
        fx->SetMatrixTranspose(h[1], &dw);
        // Setting an inverse through the transposing call yields the inverse transpose without
        // another matrix.
        fx->SetMatrixTranspose(h[2], &diw);
        fx->SetMatrix(h[3], &dwv);
        fx->SetMatrixTranspose(h[4], &diwv);
        fx->SetMatrix(h[5], &dwvp);
        fx->SetMatrixTranspose(h[6], &dwvp);
        fx->SetMatrix(h[7], &dw);
        fx->SetMatrix(h[8], &diw);
        fx->SetMatrixTranspose(h[9], &diw);
        fx->SetMatrix(h[10], &dwv);
        fx->SetMatrix(h[11], &diwv);
        fx->SetMatrixTranspose(h[12], &diwv);
        fx->SetMatrix(h[13], &dwvp);
        fx->SetMatrix(h[14], &diwvp);
        fx->SetMatrixTranspose(h[15], &diwvp);
        // The world inverse brings the eye into the object's space. frameEye comes from
        // BeginFrame(), which must have run since the view last changed.
        const V3 eye = PointTimes(frameEye, iw);
        const pf::D3DXVECTOR4 eyeValue{eye.x, eye.y, eye.z, 1};
        fx->SetVector(h[16], &eyeValue);
        // One walk over the device's lights gives the object's light terms.
        const zo::LightArray& array = *s.currentLights;
        // points counts the point lights met, even past the end of the position array, while
        // directions stops at the number of direction elements.
        size_t points = 0, directions = 0;
        pf::D3DXVECTOR4 sum{0, 0, 0, 1};
        for (int32_t i = 0; i < array.GetLightCount(); ++i) {
            const pf::D3DLIGHT9& l = array.GetLight(i).light;
            if (l.Type == 3 && directions < directionElements.size()) {
                V3 d = DirectionTimes({l.Direction.x, l.Direction.y, l.Direction.z}, iw);
                const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                // The world scale changes the length, so the direction is normalised again. A zero
                // vector stays as it is, which avoids dividing by zero.
                if (length > 0)
                    d = V3(d.x / length, d.y / length, d.z / length);
                const pf::D3DXVECTOR4 value{d.x, d.y, d.z, 1};
                fx->SetVector(directionElements[directions++], &value);
            }
            if (l.Type != 1)
                continue;
            if (points < positionElements.size()) {
                const V3 p = PointTimes({l.Position.x, l.Position.y, l.Position.z}, iw);
                const pf::D3DXVECTOR4 value{p.x, p.y, p.z, 1};
                fx->SetVector(positionElements[points], &value);
            }
            // The count goes up for each point light, but only the first eight add to the sum; the
            // ninth finds points at 8 and is skipped.
            if (points++ >= 8)
                continue;
            // The light fades linearly from full strength at Attenuation1 to nothing at
            // Attenuation2, scaled by Attenuation0. Object 0 at (0, 0, 3) and the light at (1, 2,
            // 3) are about 2.236 apart: f = 1.236 / 19 = 0.065, t = 0.935 * 2 = 1.87, and red
            // grows by 0.5 * 1.87 = 0.935.
            const float dx = l.Position.x - w.m[3][0], dy = l.Position.y - w.m[3][1], dz = l.Position.z - w.m[3][2];
            const float squared = dx * dx + dy * dy + dz * dz;
            const float d = squared <= 1e-12f ? 0.0f : std::sqrt(squared);
            const float reach = 1 / (l.Attenuation2 - l.Attenuation1);
            const float f = std::min(std::max(d - l.Attenuation1, 0.0f) * reach, 1.0f);
            const float t = (1 - f) * l.Attenuation0;
            sum.x += l.Diffuse.r * t;
            sum.y += l.Diffuse.g * t;
            sum.z += l.Diffuse.b * t;
            sum.w += l.Diffuse.a * t;
        }
        const pf::D3DXVECTOR4 pad{0, 0, 0, 1};
        // Elements without a light are overwritten too, or they would keep old values. With this
        // stage's lights, that means positions 2 and 3 and direction 1.
        for (; points < positionElements.size(); ++points)
            fx->SetVector(positionElements[points], &pad);
        for (; directions < directionElements.size(); ++directions)
            fx->SetVector(directionElements[directions], &pad);
        fx->SetVector(h[17], &sum);
        fx->SetValue(h[18], s.palette, uint32_t(kPalette * sizeof(M)));
        // The same matrix for each object, yet set each time, since the parameter side also
        // applies Ctl for every object.
        fx->SetMatrix(h[19], &controlled);
    }

    // The per-frame values the direct side keeps.
    void BeginFrame()
    {
        // The translation row of the inverse view is the camera's position in the world.
        const M inverse = zo::InverseOf(State().view);
        frameEye = V3(inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]);
        // The same numbers as the offset in m.xml; change both together or the check in TheStage()
        // fails.
        controlled = D3D(M(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1));
    }

    // Every numeric cell of the effect's parameters.
    std::vector<float> Values()
    {
        // Cells follow the parameter order, arrays in full, so two snapshots can be compared place
        // by place. A float4x4 has 64 bytes and gives 16 cells.
        std::vector<float> out;
        pf::D3DXEFFECT_DESC description{};
        fx->GetDesc(&description);
        for (uint32_t i = 0; i < description.Parameters; ++i) {
            const pf::D3DXHANDLE h = fx->GetParameter(nullptr, i);
            pf::D3DXPARAMETER_DESC d{};
            fx->GetParameterDesc(h, &d);
            std::vector<float> cells(d.Bytes / 4);
            fx->GetFloatArray(h, cells.data(), uint32_t(cells.size()));
            out.insert(out.end(), cells.begin(), cells.end());
        }
        return out;
    }

    // Declared before the other members and so destroyed after them.
    Folder folder;
    x::H<zo::Effect> effect;
    pf::ID3DXEffect* fx = nullptr;
    // Plain pointers into the effect's own lists, valid only while effect is held.
    std::vector<zo::EffectParam*> perObject;
    Lights lights;
    std::vector<M> worlds;
    std::vector<pf::D3DXHANDLE> handles, positionElements, directionElements;
    V3 frameEye;
    pf::D3DXMATRIX controlled;
};

// The stage is built and checked once, on the first call, and lives until the program exits.
// Callers fetch it before their timed loops, so neither step is measured.
Stage& TheStage()
{
    static Stage stage;
    static const bool checked = [] {
        // Both sides, each after the other's values were cleared, give the same cells.
        stage.BeginFrame();
        stage.ApplyDirectly(stage.worlds[17]);
        const std::vector<float> direct = stage.Values();
        // The identity pass puts other values into the cells that depend on the world matrix, so a
        // match there for object 17 cannot be left over from the direct side.
        stage.ApplyParameters(M::Identity);
        stage.ApplyParameters(stage.worlds[17]);
        const std::vector<float> applied = stage.Values();
        // The comparison is bit for bit, with no tolerance. Reordering the arithmetic on one side
        // can change the rounding and end the program here. The sizes are compared first, so
        // memcmp stays within both arrays.
        if (stage.perObject.size() != 22 || direct.size() != applied.size() ||
            std::memcmp(direct.data(), applied.data(), direct.size() * 4) != 0) {
            std::fprintf(stderr, "the parameters and the direct side disagree (%zu parameters)\n",
                         stage.perObject.size());
            std::exit(1);
        }
        return true;
    }();
    (void)checked;
    return stage;
}

void Parameters(benchmark::State& state)
{
    Stage& stage = TheStage();
    for (auto _ : state) {
        for (const M& world : stage.worlds)
            stage.ApplyParameters(world);
        // Makes the compiler treat the written memory as read, so the stores are not dropped.
        benchmark::ClobberMemory();
    }
    // One iteration covers all the objects, so the reported item rate is in objects, not frames.
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void Direct(benchmark::State& state)
{
    Stage& stage = TheStage();
    for (auto _ : state) {
        // Once per iteration, inside the timing, so the direct side pays for its per-frame values,
        // and before the objects, which read them.
        stage.BeginFrame();
        for (const M& world : stage.worlds)
            stage.ApplyDirectly(world);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

} // namespace

BENCHMARK(Direct)->Unit(benchmark::kMicrosecond);
BENCHMARK(Parameters)->Unit(benchmark::kMicrosecond);

// The ratio line: the best of a few alternating runs of each side.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The registered benchmarks only print their own reports. The ratio below is timed separately
    // and does not use their results.
    benchmark::RunSpecifiedBenchmarks();
    Stage& stage = TheStage();
    // Gives the shortest of 15 rounds in seconds, since interruptions can only make a round
    // longer.
    auto time = [](auto&& run) {
        double best = 1e30;
        for (int round = 0; round < 15; ++round) {
            const auto start = std::chrono::steady_clock::now();
            run();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    };
    double direct = 1e30, params = 1e30;
    // Three alternating pairs give each side 45 rounds, spread over the same stretch of time; the
    // best of them counts.
    for (int pair = 0; pair < 3; ++pair) {
        direct = std::min(direct, time([&] {
                              stage.BeginFrame();
                              for (const M& world : stage.worlds)
                                  stage.ApplyDirectly(world);
                          }));
        params = std::min(params, time([&] {
                              for (const M& world : stage.worlds)
                                  stage.ApplyParameters(world);
                          }));
    }
    // Seconds become microseconds for all the objects together. 3000 us against 2000 us gives
    // 1.50, just within the goal. The ratio is only printed; the exit code is 0 either way.
    std::printf("per-object parameters for %d objects: %.0f us, direct %.0f us, ratio %.2f (goal at most 1.5)\n",
                kObjects, params * 1e6, direct * 1e6, params / direct);
    benchmark::Shutdown();
    return 0;
}
