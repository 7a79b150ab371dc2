/*
 * Measures vertex throughput by drawing one dense grid many times through the test's effect. The
 * constructor builds the grid and keeps its vertex count, Start takes the multiplier from the
 * effect, Draw issues the repeats, and PrintReport turns the repeat rate into a vertex rate. The
 * report therefore depends on Start having run.
 */
#include "devtools/zoVertexProcessingTest.h"

#include "base/xFormat.h"
#include "devtools/zoVPTestGeometryGeneratorMeshFilter.h"
#include "engine/console/zoExtendedEffects.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoVertexTypes.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoMesh.h"
#include "engine/render/zoSplitMesh.h"
#include "ui/2d/zoImageRenderer.h"

namespace zo {

namespace {

constexpr float kVirtualWidth = 640, kVirtualHeight = 480;

} // namespace

void VertexProcessingTest::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"VertexProcessingTest", &x::NewObject<VertexProcessingTest>);
}

VertexProcessingTest::VertexProcessingTest()
{
    // The grid is built as a software mesh first, so the vertex count is known even when there is
    // no device to hold the drawable mesh.
    VPTestGeometryGeneratorMeshFilter generator;
    generator.SetParameters({kGridLevel});
    x::H<SWMesh> grid(new SWMesh);
    generator.Apply(*grid);
    vertexCount_ = grid->vertexCount;
    // The grid's buffers live on the device; without one the test draws nothing.
    if (GfxDevice* device = GetGfxDevice(); device && device->GetInterface())
        mesh_ = new SplittedHWMesh(grid.GetPtr(), false);
}

VertexProcessingTest::~VertexProcessingTest() = default;

void VertexProcessingTest::Start()
{
    AbstractPerformanceTest::Start();
    // Without an effect the multiplier keeps its value, 0 at first, and the reported rate is then
    // 0 as well.
    if (HasEffect())
        multiplier = ReadMultiplier();
}

void VertexProcessingTest::Draw(BaseTexture* texture, const x::Color4_<float>& colour, int32_t count)
{
    ImageRenderer* images = GetImageRenderer();
    GfxDevice* device = GetGfxDevice();
    if (images == nullptr || device == nullptr || !device->GetInterface())
        return;
    // The renderer's colour is shared with its other users, so it is put back at the end.
    const x::Color4_<float> saved = images->color;
    images->color = colour;
    if (HasEffect()) {
        // The pass stays open across the whole loop: texture and factor are set once, and only the
        // mesh draws are repeated.
        effect_->Begin(false);
        effect_->NextPass();
        device->SetTexture(0, texture);
        device->GetInterface()->SetRenderState(pf::D3DRS_TEXTUREFACTOR, ColorToARGB(colour));
        utilbind::IdentityMatrixHolder identity;
        if (mesh_)
            for (int32_t i = 0; i < count; ++i)
                mesh_->Render(identity);
        effect_->End();
        // One quad over the whole virtual screen follows after the effect has ended, whatever the
        // count.
        const x::Vector4_<float>& region = images->texRgn;
        images->DrawQuad(0, 0, kVirtualWidth, kVirtualHeight, region.x, region.y, region.z, region.w, texture);
    }
    images->color = saved;
}

void VertexProcessingTest::PrintReport()
{
    AbstractPerformanceTest::PrintReport();
    // Scaled to millions: 100 repeats a second of a grid of 4000 vertices with a multiplier of 10
    // give 100 * 0.004 * 10 = 4.
    vertexProcessing = repeatsPerSecond * (float(vertexCount_) * 1e-6f * float(multiplier));
    Print(x::FormatString(u"    Multiplier: %d\n", multiplier));
    Print(x::FormatString(u"    VertexProcessing: %f MVert/s\n", double(vertexProcessing)));
}

} // namespace zo
