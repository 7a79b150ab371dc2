#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoMesh.h"
#include "platform/window/pfMainWindow.h"
#include "tests/support/EngineGl.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

#include <cstring>

// Meshes drawn from the shared buffers by the OpenGL backend under Xvfb, read back.
namespace {

using namespace pf;

constexpr int kSize = 8;

class MeshOnOpenGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        if (!test::StartGraphicsDisplay(error))
            GTEST_SKIP() << error;
        program_ = test::MakeGlProgram(kSize, kSize);
        ASSERT_NE((*program_)->GetMainWindow(), nullptr);
        device_ = test::CreateEngineDevice();
    }
    void TearDown() override
    {
        test::ReleaseEngineDevice();
        program_.reset();
    }
    IDirect3DDevice9* D3D() { return device_->GetInterface(); }

    std::unique_ptr<test::ScopedProgram<>> program_;
    zo::GfxDevice* device_ = nullptr;
};

class Identity : public zo::IMatrixHolder {
public:
    void GetMatrix(int32_t, x::Matrix4x4& out) override { out = x::Matrix4x4::Identity; }
    void Commit() override {}
};

// Quads in clip space, each from (x0, y0) to (x1, y1) in one colour; beyond the edges,
// so that the half-pixel shift of the device leaves no row out.
x::H<zo::SWMesh> Quads(const std::vector<std::array<float, 4>>& quads, const std::vector<uint32_t>& colours)
{
    x::H<zo::SWMesh> mesh = new zo::SWMesh;
    mesh->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    mesh->Resize(uint32_t(quads.size()) * 6, uint32_t(quads.size()) * 4);
    for (uint32_t q = 0; q < quads.size(); ++q) {
        const auto& r = quads[q];
        const float corners[4][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[0], r[3]}, {r[2], r[3]}};
        for (uint32_t c = 0; c < 4; ++c) {
            const float p[3] = {corners[c][0], corners[c][1], 0.5f};
            std::memcpy(mesh->Vertex(4 * q + c), p, 12);
            std::memcpy(mesh->Vertex(4 * q + c) + 12, &colours[q], 4);
        }
        const uint16_t base = uint16_t(4 * q);
        const uint16_t indices[6] = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 1),
                                     uint16_t(base + 3), uint16_t(base + 2)};
        std::memcpy(&mesh->indices[6 * q], indices, sizeof indices);
    }
    return mesh;
}

TEST_F(MeshOnOpenGL, RangesOfTheSharedBuffersDrawTheirOwnTriangles)
{
    // A mesh ahead in the shared buffers: the one drawn starts past base vertex and index 0.
    x::H<zo::HWMesh> ahead = zo::HWMesh::Create(Quads({{-1, -1, 1, 1}}, {0xFF00FF00}).GetPtr(), false);
    x::H<zo::HWMesh> halves =
        zo::HWMesh::Create(Quads({{-1.5f, -1.5f, 0, 1.5f}, {0, -1.5f, 1.5f, 1.5f}}, {0xFFFF0000, 0xFF0000FF}).GetPtr(), false);
    ASSERT_EQ(static_cast<zo::SolidHWMesh&>(*halves).baseVertex, 4);
    D3D()->SetRenderState(D3DRS_LIGHTING, 0);
    D3D()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Identity holder;
    device_->state.SetViewMatrix(x::Matrix4x4::Identity);
    device_->state.SetProjectionMatrix(x::Matrix4x4::Identity);

    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, true);
    halves->Render(holder, 2, 0);   // the right half alone
    device_->EndScene();
    const std::vector<std::string> right(kSize, "....BBBB");
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(D3D()), right, {{'.', 0x000000}, {'B', 0x0000FF}}));
    device_->Present();

    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, true);
    halves->Render(holder);
    device_->EndScene();
    const std::vector<std::string> both(kSize, "RRRRBBBB");
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(D3D()), both, {{'R', 0xFF0000}, {'B', 0x0000FF}}));
    device_->Present();
}

} // namespace
