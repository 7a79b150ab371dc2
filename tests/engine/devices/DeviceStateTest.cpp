/*
 * Checks what the device layer passes on to Direct3D and what it holds back. The binding tests
 * count recorded calls to show when a repeated texture, stream or format is skipped and which
 * events make the device layer forget what was bound. Others let a chosen call fail and look at
 * the exception, or work through the viewport, projection and cube face arithmetic with small
 * numbers. SetUp and the two resource helpers empty the call log, so a count covers only what came
 * after the last of them.
 */
#include "base/xException.h"
#include "engine/frame/zoDXException.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/RecordingSceneServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace pf;
using test::Narrow;

class DeviceState : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        MakeAll(true);
        script->calls.clear();
    }
    // CreateTexture hands over one reference and Release gives it up, so the returned handle is
    // what keeps the texture alive. The log is emptied too, so a call made in mid-test discards
    // the counts so far.
    x::H<zo::TextureObject> Texture()
    {
        IDirect3DTexture9* texture = nullptr;
        Device().GetInterface()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        x::H<zo::TextureObject> held = new zo::TextureObject(texture);
        texture->Release();
        script->calls.clear();
        return held;
    }
    // Works like Texture(): the wrapper is left as the holder of the buffer, and the log starts
    // afresh.
    x::H<zo::VertexBufferObject> Buffer()
    {
        IDirect3DVertexBuffer9* buffer = nullptr;
        Device().GetInterface()->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr);
        x::H<zo::VertexBufferObject> held = new zo::VertexBufferObject(buffer);
        buffer->Release();
        script->calls.clear();
        return held;
    }
    size_t Count(const std::string& prefix) const { return script->Calls(prefix).size(); }
};

TEST_F(DeviceState, TexturesAreCachedPerStage)
{
    x::H<zo::TextureObject> a = Texture(), b = Texture();
    zo::GfxDevice& d = Device();
    d.SetTexture(0, a.GetPtr());
    d.SetTexture(0, a.GetPtr());   // skipped
    d.SetTexture(1, a.GetPtr());   // another stage: reaches the device
    d.SetTexture(1, b.GetPtr());
    d.SetTexture(0, a.GetPtr());   // skipped: stage 0 still holds it
    d.SetTexture(0, nullptr);
    d.SetTexture(0, nullptr);      // skipped
    // The four that get through: a on stage 0, a on stage 1, b on stage 1, and null on stage 0.
    EXPECT_EQ(Count("SetTexture"), 4u);

    // An effect pass binds behind the caches.
    d.InvalidateBindingCaches();
    // Stage 0 was already null, so this call gets through only because the caches were emptied.
    d.SetTexture(0, nullptr);
    EXPECT_EQ(Count("SetTexture"), 5u);

    // A destroyed texture never matches, even when a new one takes its place.
    d.SetTexture(2, b.GetPtr());
    b = nullptr;
    // The new texture may get the address of the destroyed one. A cache that compared bare
    // addresses would skip the next bind and leave the stage without its texture.
    x::H<zo::TextureObject> c = Texture();
    d.SetTexture(2, c.GetPtr());
    EXPECT_EQ(Count("SetTexture"), 1u);   // Texture() emptied the log after b was bound
}

TEST_F(DeviceState, StreamsFormatsAndDrawsFromMemory)
{
    x::H<zo::VertexBufferObject> vb = Buffer();
    zo::GfxDevice& d = Device();
    d.SetFVF(D3DFVF_XYZ);
    d.SetVertexBuffer(0, vb.GetPtr(), 12);
    d.SetVertexBuffer(0, vb.GetPtr(), 12);   // skipped
    d.SetVertexBuffer(1, vb.GetPtr(), 12);   // another stream
    d.SetVertexBuffer(1, vb.GetPtr(), 16);   // another stride
    d.SetFVF(D3DFVF_XYZ);                    // skipped
    // Stream, buffer and stride are compared together: the first bind, the second stream and the
    // new stride get through.
    EXPECT_EQ(Count("SetStreamSource"), 3u);
    EXPECT_EQ(Count("SetFVF"), 1u);

    // A new format forgets the streams; a draw from memory forgets stream 0.
    d.SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    d.SetVertexBuffer(1, vb.GetPtr(), 16);
    const float vertices[9] = {};
    // Direct3D itself clears stream 0 in DrawPrimitiveUP, so a cache that still listed the buffer
    // there would wrongly skip the next bind.
    d.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12);
    d.SetVertexBuffer(0, vb.GetPtr(), 12);
    // The 3 from before, then stream 1 again after the change of format, then stream 0 after the
    // draw.
    EXPECT_EQ(Count("SetStreamSource"), 5u);
    EXPECT_EQ(d.primitiveCount, 1);
    EXPECT_EQ(d.drawCallCount, 1);

    // Clear and BeginScene forget the format.
    for (int step = 0; step < 2; ++step) {
        // The format is already cached at the start of both rounds, from the lines above or from
        // the round before, so a single SetFVF call proves that the step made the cache forget it.
        SCOPED_TRACE(step);
        script->calls.clear();
        if (step == 0)
            d.Clear(0, 1.0f, 0, true, false, false);
        else
            d.BeginScene();
        d.SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        EXPECT_EQ(Count("SetFVF"), 1u);
    }
    EXPECT_EQ(d.primitiveCount, 0);   // the scene's counters start at 0
    d.EndScene();
}

TEST_F(DeviceState, RenderCallTraceForOneFrame)
{
    x::H<zo::TextureObject> a = Texture();
    environment->RequestLogRenderCalls();
    if (!environment->IsLogRenderCallsRequested())
        GTEST_SKIP() << "the environment keeps no trace request";
    program->lines.clear();
    Device().SetTexture(0, a.GetPtr());
    Device().SetTexture(0, a.GetPtr());
    Device().SetIndexBuffer(nullptr);
    // The second SetTexture is skipped by the cache and leaves no line. Binding a null index
    // buffer does leave one.
    EXPECT_EQ(program->lines, (std::vector<std::u16string>{u"TextureChange\n", u"IndexChange\n"}));
}

TEST_F(DeviceState, ClearDropsWhatTheDepthBufferLacks)
{
    struct Case {
        // The format decides what may be cleared: D16 has no stencil, so that flag is dropped, and
        // if nothing remains no call is made.
        D3DFORMAT depth;
        bool colour, z, stencil;
        const char* call;   // empty: nothing reaches the device
    } cases[] = {
        {D3DFMT_D16, false, true, true, "Clear(0x2,0x0,1,0)"},
        {D3DFMT_D16, false, false, true, ""},
        {D3DFMT_D24S8, true, true, true, "Clear(0x7,0x0,1,0)"},
        {D3DFMT_D24S8, true, false, false, "Clear(0x1,0x0,1,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Replaces the recorded format only; the device and its depth surface stay as they are.
        Device().depthStencilFormat = zo::FormatInfo(c.depth);
        script->calls.clear();
        Device().Clear(0, 1.0f, 0, c.colour, c.z, c.stencil);
        const std::vector<std::string> calls = script->Calls("Clear");
        if (*c.call)
            EXPECT_EQ(calls, std::vector<std::string>{c.call});
        else
            EXPECT_TRUE(calls.empty());
    }
}

TEST_F(DeviceState, SceneBracketAndDepthRaiseLocatedErrors)
{
    struct Case {
        const char* call;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*run)(zo::GfxDevice&);
    } cases[] = {
        {"BeginScene", [](zo::GfxDevice& d) { d.BeginScene(); }},
        {"EndScene", [](zo::GfxDevice& d) { d.EndScene(); }},
        {"Clear", [](zo::GfxDevice& d) { d.Clear(0, 1, 0, true, false, false); }},
        {"GetRenderTarget", [](zo::GfxDevice& d) { d.GetRenderTarget(); }},
        {"SetDepthStencilSurface", [](zo::GfxDevice& d) { d.RestoreDepthStencil(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Replaces the whole list, so only the call named in this row fails.
        script->failures = {{c.call, D3DERR_INVALIDCALL}};
        try {
            c.run(Device());
            FAIL() << "no exception";
        } catch (const zo::DXException& e) {
            // The text is compared up to the line number, which changes whenever the source file
            // is edited.
            EXPECT_EQ(Narrow(e.GetText()).rfind("Error (file = dxGfx, line = ", 0), 0u);
        }
        // The failing result code is also kept outside the exception, for code that asks later.
        EXPECT_EQ(zo::GetLastDXResult(), D3DERR_INVALIDCALL);
    }
    script->failures.clear();
    x::H<zo::Surface> target = Device().GetRenderTarget();
    D3DSURFACE_DESC desc{};
    target->GetDesc(desc);
    // The width OpenWindow uses by default, so the target returned is the window's back buffer.
    EXPECT_EQ(desc.Width, 960u);
    Device().RestoreDepthStencil();
    EXPECT_EQ(script->Calls("SetDepthStencilSurface").back().rfind("SetDepthStencilSurface(autodepth", 0), 0u);
}

TEST_F(DeviceState, AViewportAppliedBecomesTheDevicesAndARefusalRaises)
{
    zo::Viewport v;
    v.X = 4;
    v.Width = 100;
    v.Height = 50;
    v.Apply();
    // Compares X, Y, width and height; the depth range that follows is left open.
    EXPECT_EQ(script->Calls("SetViewport").back().rfind("SetViewport(4,0,100,50", 0), 0u);
    EXPECT_EQ(Device().currentViewport.Width, 100u);

    script->failures = {{"SetViewport", D3DERR_INVALIDCALL}};
    // Apply has to update the device's copy only after the call succeeded, so the 7 must not show
    // up there.
    v.Width = 7;
    try {
        v.Apply();
        FAIL() << "no exception";
    } catch (const zo::DXException& e) {
        EXPECT_EQ(Narrow(e.GetText()).rfind("Error (file = zoEnv, line = ", 0), 0u);
    }
    EXPECT_EQ(Device().currentViewport.Width, 100u);   // the refused one is not kept
    script->failures.clear();
}

TEST_F(DeviceState, ProjectToScreen)
{
    zo::GfxDevice& d = Device();
    // A z of 2 means "not on screen". It cannot be mistaken for a depth, which lies between 0 and
    // 1.
    EXPECT_EQ(d.ProjectToScreen({0, 0, 0}).z, 2.0f);   // no camera
    test::ScopedCurrentCamera camera;
    x::Matrix4x4 projection;   // depth 0 at z = 1, 1 at z = 10, 4 units across
    // Depth comes out as (z - 1) / 9, so z = 5.5 gives 4.5 / 9 = 0.5. Halving x and y maps -2 to 2
    // onto the clip range -1 to 1.
    projection.m[0][0] = 0.5f;
    projection.m[1][1] = 0.5f;
    projection.m[2][2] = 1.0f / 9;
    projection.m[3][2] = -1.0f / 9;
    d.state.SetProjectionMatrix(projection);
    d.SetViewport(zo::Viewport());   // 640 by 480
    const x::Vector3_<float> centre = d.ProjectToScreen({0, 0, 5.5f});
    EXPECT_FLOAT_EQ(centre.x, 320);
    EXPECT_FLOAT_EQ(centre.y, 240);
    EXPECT_FLOAT_EQ(centre.z, 0.5f);
    // Clip position (-1, 1) is the upper left corner, pixel (0, 0), because screen y runs
    // downwards.
    const x::Vector3_<float> corner = d.ProjectToScreen({-2, 2, 1});
    EXPECT_FLOAT_EQ(corner.x, 0);
    EXPECT_FLOAT_EQ(corner.y, 0);
    // 2.5 * 0.5 = 1.25 lies past the right edge at 1.
    EXPECT_EQ(d.ProjectToScreen({2.5f, 0, 5}).z, 2.0f);   // right of the viewport
    // Only the projection set above reached the device; projecting points makes no transform
    // calls.
    EXPECT_EQ(script->Calls("SetTransform"), (std::vector<std::string>{"SetTransform(3)"}));
}

TEST(Viewport, MatrixAndIntersection)
{
    zo::Viewport v;
    EXPECT_EQ((std::vector<uint32_t>{v.X, v.Y, v.Width, v.Height}), (std::vector<uint32_t>{0, 0, 640, 480}));
    v.X = 10;
    v.Y = 20;
    v.Width = 100;
    v.Height = 50;
    v.MinZ = 0.1f;
    const x::Matrix4x4 m = v.GetMatrix();
    // The scales are half the size, 100 / 2 = 50 and -50 / 2 = -25, with y turned over. The
    // offsets are the centre: 10 + 50 = 60 and 20 + 25 = 45. Depth scales by 1 - 0.1 = 0.9.
    EXPECT_EQ(m.m[0][0], 50);
    EXPECT_EQ(m.m[1][1], -25);
    EXPECT_FLOAT_EQ(m.m[2][2], 0.9f);
    EXPECT_EQ(m.m[3][0], 60);
    EXPECT_EQ(m.m[3][1], 45);
    EXPECT_FLOAT_EQ(m.m[3][2], 0.1f);
    EXPECT_EQ(m.m[0][1], 0);

    // The first viewport covers x 10 to 110 and y 20 to 70. Cut with one that starts at (50, 40),
    // it leaves 110 - 50 = 60 by 70 - 40 = 30. With no overlap the size must stop at 0, since an
    // unsigned difference would wrap round to a huge number.
    struct Case {
        uint32_t x, y, w, h;
        uint32_t ex, ey, ew, eh;
    } cases[] = {
        {50, 40, 100, 100, 50, 40, 60, 30},   // overlapping
        {200, 30, 10, 10, 200, 30, 0, 10},    // to the right: no width
        {20, 100, 10, 10, 20, 100, 10, 0},    // below: no height
    };
    for (const Case& c : cases) {
        zo::Viewport a = v, b;
        b.X = c.x;
        b.Y = c.y;
        b.Width = c.w;
        b.Height = c.h;
        b.MaxZ = 0.5f;
        a.Intersect(b);
        EXPECT_EQ((std::vector<uint32_t>{a.X, a.Y, a.Width, a.Height}), (std::vector<uint32_t>{c.ex, c.ey, c.ew, c.eh}));
        // The depth range is cut the same way: the larger MinZ and the smaller MaxZ remain.
        EXPECT_FLOAT_EQ(a.MinZ, 0.1f);
        EXPECT_FLOAT_EQ(a.MaxZ, 0.5f);
    }
}

TEST(CubeFaceView, EachFaceLooksAlongItsAxis)
{
    // The faces follow Direct3D's cube map order: +x, -x, +y, -y, +z, -z.
    const x::Vector3_<float> look[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // The two y faces look along the usual up direction, so they need another one, -z and +z.
    const x::Vector3_<float> up[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    const x::Vector3_<float> eye{1, 2, 3};
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const x::Matrix4x4 view = zo::GetCubeFaceViewMatrix(face, eye);
        // Left-handed: the look direction is the view's +z, the up its +y (third and second columns).
        for (int row = 0; row < 3; ++row) {
            const float l[3] = {look[face].x, look[face].y, look[face].z};
            const float u[3] = {up[face].x, up[face].y, up[face].z};
            EXPECT_NEAR(view.m[row][2], l[row], 1e-6);
            EXPECT_NEAR(view.m[row][1], u[row], 1e-6);
        }
        // A view matrix moves the eye to the origin, so its own position must come out as 0.
        const x::Vector3_<float> atEye = view * eye;
        EXPECT_NEAR(atEye.x, 0, 1e-5);
        EXPECT_NEAR(atEye.z, 0, 1e-5);
    }
}

TEST_F(DeviceState, StateKeepsLightsAndPalette)
{
    zo::GfxDeviceState& s = Device().state;
    EXPECT_EQ(s.currentLights, &s.defaultLights);
    EXPECT_EQ(s.currentLights->GetLightCount(), 0);
    // With no lights at all, an index still gets a light, one with range 0.
    EXPECT_EQ(s.currentLights->GetLight(7).light.Range, 0.0f);
    test::RecordingLightArray lights;
    lights.lights.resize(2);
    s.currentLights = &lights;
    EXPECT_EQ(s.currentLights->GetLightCount(), 2);
    // The state keeps a bare pointer, and the local array ends with this test while the device
    // lives on until TearDown.
    s.currentLights = &s.defaultLights;
    EXPECT_EQ(zo::GfxDeviceState::kPaletteSize, 256);
    x::Matrix4x4 world;
    world.m[3][0] = 5;
    s.SetWorldMatrix(world);
    s.SetViewMatrix(world);
    EXPECT_EQ(s.world.m[3][0], 5);
    // Direct3D numbers the world transform 256 and the view 2.
    EXPECT_EQ(script->Calls("SetTransform"), (std::vector<std::string>{"SetTransform(256)", "SetTransform(2)"}));
}

TEST_F(DeviceState, ScreenQuadIsOneFanThroughTheCaches)
{
    zo::DrawScreenQuad();
    // The whole log is compared, so the quad sets no texture or render state; those are up to the
    // caller. The draw is a triangle fan (6) of 2 triangles with 32-byte vertices: position 12,
    // normal 12, texture coordinates 8.
    EXPECT_EQ(script->calls, (std::vector<std::string>{"SetFVF(0x112)", "DrawPrimitiveUP(6,2,32)"}));
    EXPECT_EQ(Device().drawCallCount, 1);
}

} // namespace
