/*
 * Checks render targets, cube targets, depth buffers, queries and surfaces on a full-screen
 * device, above all their life around a device reset. The fixture starts at 1024 by 768; a test
 * picks another mode, then releases the resources, resets the device and restores them. Resources
 * are reached for this through the shared ResourceControl, so they must be registered there while
 * they live. The recorded calls and the count of live objects show what was really made and freed.
 */
#include "base/xException.h"
#include "engine/devices/zoRenderTarget.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoResourceControl.h"
#include "tests/engine/devices/DeviceFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace pf;
using test::Narrow;

class RenderTargets : public test::DeviceFixture {
protected:
    // Full screen, so a reset can change the back buffer's size through the mode.
    void SetUp() override
    {
        DeviceFixture::SetUp();
        script->adapters[0].modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
        OpenWindow(false, 0, 0);
        MakeGfx();
        // Modes are sorted by size, so index 1 is 1024 by 768. It is chosen before MakeDevice,
        // which takes the back buffer's size from the current mode.
        SelectMode(1);
        MakeDevice();
        // Drops the calls made during setup, so tests can count their own from zero.
        script->calls.clear();
    }
    void SelectMode(int32_t index)
    {
        zo::GetGfx()->GetCurrentAdapter()->GetCurrentDevice()->currentMode = index;
    }
    void ResetDevice()
    {
        // Direct3D 9 refuses a reset while resources in the default pool are alive, so they go
        // first and come back once the device has its new size.
        zo::ResourceControl::Instance()->ReleaseDeviceResources();
        Device().Reset();
        zo::ResourceControl::Instance()->RestoreDeviceResources();
    }
};

TEST_F(RenderTargets, RelativeTargetFollowsTheBackBuffer)
{
    // Half of 1024 by 768 is 512 by 384; after the reset to 800 by 600 the same factors must give
    // 400 by 300.
    x::H<zo::RenderTarget> target = new zo::RenderTarget(0.5f, 0.5f, D3DFMT_UNKNOWN);
    EXPECT_EQ(target->GetWidth(), 512);
    EXPECT_EQ(target->GetHeight(), 384);
    EXPECT_EQ(target->GetFormat(), D3DFMT_X8R8G8B8);   // the back buffer's
    int changes = 0;
    struct Counter {
        int* count;
        void OnChanged() { ++*count; }
    } counter{&changes};
    target->OnChanged.Connect(&counter, &Counter::OnChanged);
    SelectMode(0);
    ResetDevice();
    EXPECT_EQ(target->GetWidth(), 400);
    EXPECT_EQ(target->GetHeight(), 300);
    // A release and a restore together count as one change.
    EXPECT_EQ(changes, 1);
    ASSERT_NE(target->GetTexture(), nullptr);
    // The counter is destroyed before the target, so the connection is cut while both exist.
    target->OnChanged.Disconnect(&counter, &Counter::OnChanged);
}

TEST_F(RenderTargets, RelativeSizesRoundToEven)
{
    // 1024 by 768 wide: factors that land on halves.
    struct Case {
        // The first two factors give exactly 362.5 and 363.5. Halves go to the even neighbour, 362
        // and 364; rounding halves up would make the first 363.
        float factor;
        int32_t width;
    } cases[] = {{362.5f / 1024, 362}, {363.5f / 1024, 364}, {0.25f, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        x::H<zo::RenderTarget> target = new zo::RenderTarget(c.factor, 1.0f, D3DFMT_A8R8G8B8);
        EXPECT_EQ(target->GetWidth(), c.width);
    }
}

TEST_F(RenderTargets, TargetsAreReleasedAndMadeAgainAroundAReset)
{
    x::H<zo::RenderTarget> fixed = new zo::RenderTarget(64, 32, D3DFMT_A8R8G8B8);
    x::H<zo::CubeRenderTarget> cube = new zo::CubeRenderTarget(16, D3DFMT_UNKNOWN);
    x::H<zo::DepthBuffer> depth = new zo::DepthBuffer(64, 32, D3DFMT_UNKNOWN);
    EXPECT_EQ(depth->GetFormat(), D3DFMT_D24S8);   // the device's automatic format
    // Taken with all three resources made; the restore must return to this number, which rules out
    // both a leak and a forgotten object.
    const int alive = script->objectsAlive;
    zo::ResourceControl::Instance()->ReleaseDeviceResources();
    EXPECT_EQ(fixed->GetTexture(), nullptr);
    EXPECT_EQ(cube->GetTexture(), nullptr);
    EXPECT_EQ(depth->GetInterface(), nullptr);
    // Between release and restore a target has no surface to set, and using it must throw.
    EXPECT_THROW(fixed->SetAsRenderTarget(0), x::Exception);
    zo::ResourceControl::Instance()->RestoreDeviceResources();
    EXPECT_EQ(script->objectsAlive, alive);
    EXPECT_EQ(fixed->GetWidth(), 64);
    EXPECT_EQ(script->Calls("CreateCubeTexture").size(), 2u);   // made, then made again after the restore
    depth->Apply();
    EXPECT_EQ(script->Calls("SetDepthStencilSurface").back().rfind("SetDepthStencilSurface(depth", 0), 0u);
}

TEST_F(RenderTargets, CubeFacesClampToTheLast)
{
    x::H<zo::CubeRenderTarget> cube = new zo::CubeRenderTarget(16, D3DFMT_A8R8G8B8);
    EXPECT_EQ(cube->GetFaceCount(), 6);
    // Faces run from 0 to 5, so 9 becomes 5. A plain target has one face, and there 3 becomes 0.
    cube->SetFace(9);
    EXPECT_EQ(cube->GetFace(), 5);
    script->calls.clear();
    cube->SetAsRenderTarget(0);
    ASSERT_EQ(script->Calls("SetRenderTarget").size(), 1u);
    // The sixth face surface of the cube: faces are named in order after the cube.
    EXPECT_EQ(script->Calls("SetRenderTarget")[0].rfind("SetRenderTarget(0,face", 0), 0u);
    x::H<zo::RenderTarget> plain = new zo::RenderTarget(8, 8, D3DFMT_A8R8G8B8);
    EXPECT_EQ(plain->GetFaceCount(), 1);
    plain->SetFace(3);
    EXPECT_EQ(plain->GetFace(), 0);
}

TEST_F(RenderTargets, SwitcherPutsTargetAndViewportBack)
{
    {
        // Even with no target the switcher leaves the back buffer and the viewport set. The
        // viewport has to come second, because setting a target overwrites it.
        zo::RenderTargetSwitcher nothing(nullptr);
    }
    ASSERT_EQ(script->calls.size(), 2u);
    EXPECT_EQ(script->calls[0].rfind("SetRenderTarget(0,backbuffer", 0), 0u);
    EXPECT_EQ(script->calls[1], "SetViewport(0,0,1024,768,0.1,1)");

    x::H<zo::RenderTarget> target = new zo::RenderTarget(64, 64, D3DFMT_A8R8G8B8);
    script->calls.clear();
    {
        zo::RenderTargetSwitcher to(target.GetPtr());
        D3DVIEWPORT9 v{};
        Device().GetInterface()->GetViewport(&v);
        EXPECT_EQ(v.Width, 64u);   // setting a target makes the viewport its size
        EXPECT_EQ(Device().currentViewport.Width, 1024u);
        // Spoils the device's own record while the switcher is active. The 1024 found afterwards
        // shows that the old viewport was remembered from the start and not read back at the end.
        Device().currentViewport.Width = 5;
    }
    D3DVIEWPORT9 v{};
    Device().GetInterface()->GetViewport(&v);
    EXPECT_EQ(v.Width, 1024u);
    // Setting the back buffer alone would leave MinZ at 0, so 0.1 proves that the saved viewport
    // was applied after it.
    EXPECT_FLOAT_EQ(v.MinZ, 0.1f);
    EXPECT_EQ(Device().currentViewport.Width, 1024u);
    EXPECT_EQ(script->Calls("SetRenderTarget").size(), 2u);
}

TEST_F(RenderTargets, CreationFailuresAreLocated)
{
    script->failures = {{"CreateTexture", D3DERR_OUTOFVIDEOMEMORY}};
    try {
        x::H<zo::RenderTarget> target = new zo::RenderTarget(64, 64, D3DFMT_A8R8G8B8);
        FAIL() << "no exception";
    } catch (const zo::DXException& e) {
        EXPECT_EQ(Narrow(e.GetText()).rfind("Error (file = dxGfx, line = ", 0), 0u);
    }
    EXPECT_EQ(zo::GetLastDXResult(), D3DERR_OUTOFVIDEOMEMORY);
    // A constructor that throws must not leave its object on the list, or the next release would
    // reach a dead pointer.
    EXPECT_TRUE(zo::ResourceControl::Instance()->GetCustomResources().empty());
}

TEST_F(RenderTargets, SurfacesAndQueries)
{
    // A query type the device lacks does not throw: the interface stays null, and GetData can be
    // called repeatedly and gives null.
    x::H<zo::GfxQuery> unsupported = new zo::GfxQuery(D3DQUERYTYPE_RESOURCEMANAGER);
    EXPECT_EQ(unsupported->GetInterface(), nullptr);
    EXPECT_EQ(unsupported->GetData(), nullptr);
    EXPECT_EQ(unsupported->GetData(), nullptr);
    EXPECT_EQ(zo::GetLastDXResult(), D3DERR_NOTAVAILABLE);

    script->queryData[D3DQUERYTYPE_OCCLUSION] = {42, 0, 0, 0};
    x::H<zo::GfxQuery> occlusion = new zo::GfxQuery(D3DQUERYTYPE_OCCLUSION);
    script->queryReady = false;
    EXPECT_EQ(occlusion->GetData(), nullptr);
    // HasData does not mean that the result is ready: it is true here although GetData has just
    // returned null.
    EXPECT_TRUE(occlusion->HasData());
    script->queryReady = true;
    const void* data = occlusion->GetData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(*static_cast<const uint8_t*>(data), 42);

    x::H<zo::Surface> surface = Device().GetRenderTarget();
    int32_t pitch = 0;
    void* bits = nullptr;
    surface->LockRect(pitch, bits);
    // The surface is the 1024 wide back buffer at four bytes a pixel, so a row takes 4096 bytes.
    EXPECT_EQ(pitch, 1024 * 4);
    EXPECT_NE(bits, nullptr);
    surface->UnlockRect();
    // The flags are the last argument of the call; 0x800 is D3DLOCK_NOSYSLOCK.
    EXPECT_EQ(script->Calls("LockRect")[0].substr(script->Calls("LockRect")[0].rfind(',')), ",0x800)");
}

} // namespace
