/*
 * Checks two things about the graphics layer without a window: the vertex size computed from a
 * format mask, and the behaviour of the recording Direct3D. The fixture makes a script, passes it
 * to the recording object and creates a device from that. A test then uses the device as a program
 * would, while the shared script feeds it chosen answers, logs its calls and counts live objects.
 * Teardown reads those counts, so each fixture test must release what it took.
 */
#include "platform/gfx/pfGfxRecording.h"

#include <gtest/gtest.h>

namespace {

using namespace pf;

TEST(FlexibleVertexFormat, VertexSizes)
{
    // Sizes add up by component: position 12, normal 12, diffuse 4, two float pairs 16. XYZB4 adds
    // four 4-byte betas, so 12 + 16 + 12 with a normal gives 40.
    struct Case {
        uint32_t fvf, size;
    } cases[] = {
        {D3DFVF_XYZ, 12},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 20},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2, 36},
        {D3DFVF_XYZ | D3DFVF_TEX1 | (1u << 16), 24},   // one three-float coordinate set
        {D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL, 40},
        {D3DFVF_NORMAL, 0},                            // no position: not drawable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fvf);
        EXPECT_EQ(FvfVertexSize(c.fvf), c.size);
    }
}

class Recording : public ::testing::Test {
protected:
    void SetUp() override
    {
        script_ = MakeDefaultRecordingScript();
        d3d_ = MakeRecordingDirect3D(script_);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 320;
        p.BackBufferHeight = 200;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.Windowed = 1;
        p.EnableAutoDepthStencil = 1;
        p.AutoDepthStencilFormat = D3DFMT_D16;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device_), D3D_OK);
    }
    void TearDown() override
    {
        // Release returns the count left, so 0 means no reference leaked. The script is a
        // shared_ptr and outlives both objects, which lets its counters be read afterwards.
        EXPECT_EQ(device_->Release(), 0u);
        EXPECT_EQ(d3d_->Release(), 0u);
        EXPECT_EQ(script_->objectsAlive, 0);
        EXPECT_EQ(script_->devicesAlive, 0);
    }

    std::shared_ptr<RecordingScript> script_;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
};

TEST_F(Recording, SurfacesOfATextureShareItsCount)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(16, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 5u);   // 16x8 down to 1x1
    IDirect3DSurface9* level = nullptr;
    // Each level halves both sides: 16x8, 8x4, then 4x2 at index 2.
    ASSERT_EQ(texture->GetSurfaceLevel(2, &level), D3D_OK);
    D3DSURFACE_DESC desc{};
    level->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Height, 2u);
    EXPECT_EQ(texture->Release(), 1u);   // the level still holds the texture
    EXPECT_EQ(level->Release(), 0u);
}

TEST_F(Recording, TargetsViewportAndScriptedAnswers)
{
    D3DVIEWPORT9 v{};
    device_->GetViewport(&v);
    EXPECT_EQ(v.Width, 320u);
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(64, 32, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &target, nullptr), D3D_OK);
    device_->SetRenderTarget(0, target);
    device_->GetViewport(&v);
    EXPECT_EQ(v.Height, 32u);   // a new target resets the viewport to its size
    target->Release();

    // Scripted answers are used up in order; once the list is empty the device answers D3D_OK.
    script_->cooperativeLevel = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    script_->failures = {{"BeginScene", D3DERR_INVALIDCALL}};
    EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);

    // The zeroed parameters leave EnableAutoDepthStencil at 0, hence D3DERR_NOTFOUND below.
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 800;
    p.BackBufferHeight = 600;
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(0, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 800u);
    EXPECT_EQ(device_->GetDepthStencilSurface(&target), D3DERR_NOTFOUND);   // no automatic depth asked
    back->Release();
    EXPECT_EQ(script_->Calls("Reset"), std::vector<std::string>{"Reset(800,600)"});
}

} // namespace
