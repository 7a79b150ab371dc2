/*
 * Drives the fixture's device_ through Direct3D 9 calls and checks what comes back: tests set
 * state, clear, draw, then read the back buffer as 0xRRGGBB values, top row first. Shapes have
 * their straight edges half way between pixel centres, so coverage can be worked out by hand and a
 * picture written with one character for each pixel. State stays on the device from one draw to
 * the next, which makes the order of calls within a test part of what it checks. One test looks at
 * vertex buffer locks alone, without drawing.
 */
#include "platform/gfx/pfGfx.h"
#include "tests/support/GfxFrames.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// The OpenGL backend under Xvfb with Mesa's software renderer: small frames read back
// and compared with pictures.
namespace {

using namespace pf;

// The pictures and the hand-worked coordinates below assume 8, so changing this value means
// redoing them too.
constexpr uint32_t kSize = 8;
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0x000000;
const std::map<char, uint32_t> kColours = {{'.', kBlack}, {'r', kRed}, {'g', kGreen}, {'b', kBlue}, {'#', 0xFFFFFF}};

// The member order has to match D3DFVF_XYZ | D3DFVF_DIFFUSE: three floats, then the colour, 16
// bytes with no padding. Its size is also passed as the stride.
struct ColouredVertex {
    float x, y, z;
    D3DCOLOR colour;
};

D3DMATRIX Identity()
{
    return D3DMATRIX{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

class GlBackend : public test::GlDeviceTest {
protected:
    GlBackend() : GlDeviceTest(kSize, true) {}

    // An orthographic view of 8 by 8 world units: world (x, y) lands on Direct3D's
    // screen position (x + 4, 4 - y), whose integer points are pixel centres.
    void SetOrthographicCamera()
    {
        D3DMATRIX view = Identity();
        view.m[3][2] = 5.0f;   // the eye at z = -5 looking along +z
        D3DMATRIX projection = Identity();
        // World x from -4 to 4 becomes -1 to 1 across the 8 pixels, so one world unit is one
        // pixel.
        projection.m[0][0] = 2.0f / 8;
        projection.m[1][1] = 2.0f / 8;
        projection.m[2][2] = 1.0f / 9;       // depth 0 at z = 1, 1 at z = 10
        projection.m[3][2] = -1.0f / 9;
        device_->SetTransform(D3DTS_VIEW, &view);
        device_->SetTransform(D3DTS_PROJECTION, &projection);
    }
    void DrawTriangle(const ColouredVertex (&v)[3])
    {
        device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ColouredVertex));
    }
    void DrawRectangle(float left, float right, float z, D3DCOLOR colour)
    {
        // The top and bottom at 4.5 and -4.5 land on -0.5 and 8.5 on the screen, so all eight rows
        // are covered. Both triangles run clockwise on the screen, which keeps them under default
        // culling.
        const ColouredVertex v[6] = {{left, 4.5f, z, colour},  {right, 4.5f, z, colour},  {left, -4.5f, z, colour},
                                     {right, 4.5f, z, colour}, {right, -4.5f, z, colour}, {left, -4.5f, z, colour}};
        device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(ColouredVertex));
    }

};

TEST_F(GlBackend, ClearFillsTheViewportOnly)
{
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kBlue, 1.0f, 0), D3D_OK);
    // Columns 2 to 5 of rows 1 and 2. The blue clear comes before this is set, so it fills the
    // whole frame and leaves a background that shows any spill.
    const D3DVIEWPORT9 viewport{2, 1, 4, 2, 0.0f, 1.0f};
    device_->SetViewport(&viewport);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | kRed, 1.0f, 0);
    // Columns 0 to 2 of rows 6 and 7 share no row with the viewport, so any green in the picture
    // would mean the rectangle was not clipped.
    const D3DRECT rect{0, 6, 3, 8};   // clipped to the viewport: nothing
    device_->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF000000 | kGreen, 1.0f, 0);
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(device_), {"bbbbbbbb",
                                                                   "bbrrrrbb",
                                                                   "bbrrrrbb",
                                                                   "bbbbbbbb",
                                                                   "bbbbbbbb",
                                                                   "bbbbbbbb",
                                                                   "bbbbbbbb",
                                                                   "bbbbbbbb"},
                                   kColours));
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Row vectors, translation in the last row, a left-handed view and depth 0..1; the
// edges miss every pixel centre, so only a half-pixel error changes the picture.
TEST_F(GlBackend, TriangleThroughWorldViewProjection)
{
    SetOrthographicCamera();
    D3DMATRIX world = Identity();
    // Moves the triangle one unit to the right: x = -5.5 becomes -4.5, screen position -0.5. If
    // the translation were lost, every row would come out one pixel short on the right.
    world.m[3][0] = 1.0f;
    device_->SetTransform(D3DTS_WORLD, &world);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    const D3DCOLOR white = 0xFFFFFFFF;
    // Clockwise on the screen: the face Direct3D keeps by default.
    const ColouredVertex clockwise[3] = {{-5.5f, 4.5f, 2, white}, {2.5f, 4.5f, 2, white}, {-5.5f, 0.5f, 2, white}};
    device_->BeginScene();
    DrawTriangle(clockwise);
    device_->EndScene();
    // The corners land at (-0.5, -0.5), (7.5, -0.5) and (-0.5, 3.5), so the slanted edge moves two
    // pixels to the left for each row down. It crosses row 0 at 6.5 and row 1 at 4.5, which gives
    // 7, 5, 3 and 1 pixels.
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(device_), {"#######.",
                                                                   "#####...",
                                                                   "###.....",
                                                                   "#.......",
                                                                   "........",
                                                                   "........",
                                                                   "........",
                                                                   "........"},
                                   kColours));

    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // Swapping the last two corners reverses the winding and keeps the same area, so only culling
    // can explain the empty frame.
    const ColouredVertex counterClockwise[3] = {clockwise[0], clockwise[2], clockwise[1]};
    DrawTriangle(counterClockwise);
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(device_), std::vector<std::string>(8, "........"), kColours));

    // The same vertices now appear, which shows that the blank frame before came from their
    // winding. Culling stays off for the draw beyond the far plane, so winding cannot be what
    // hides that one.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DrawTriangle(counterClockwise);
    EXPECT_EQ(test::ReadBackBuffer(device_)[0], 0xFFFFFFu);

    // Beyond the far plane (depth above 1) nothing is drawn.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ColouredVertex far[3] = {clockwise[0], clockwise[1], clockwise[2]};
    // World z = 10.5 gives a depth of 14.5 / 9, about 1.6, while x and y still cover pixel 0.
    for (ColouredVertex& v : far)
        v.z = 10.5f;
    DrawTriangle(far);
    EXPECT_EQ(test::ReadBackBuffer(device_)[0], kBlack);
}

TEST_F(GlBackend, DepthTestKeepsTheNearerOfTwoOverlappingShapes)
{
    SetOrthographicCamera();
    // Both orders must give the same picture. With the near shape first, the green has to be
    // rejected in columns 3 and 4; with it last, the red has to replace the green there.
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst);
        // Depth is cleared in each pass as well as colour, otherwise the second order would start
        // from the depths left by the first and prove less.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        // Near red over columns 0..4, far green over columns 3..7.
        if (nearFirst)
            DrawRectangle(-4.5f, 0.5f, 2, 0xFF000000 | kRed);
        DrawRectangle(-1.5f, 3.5f, 4, 0xFF000000 | kGreen);
        if (!nearFirst)
            DrawRectangle(-4.5f, 0.5f, 2, 0xFF000000 | kRed);
        EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(device_), std::vector<std::string>(8, "rrrrrggg"), kColours));
    }
}

// Pre-transformed positions are pixels with Direct3D's centres on whole numbers: a
// rectangle from 1.5 to 5.5 across covers the centres 2 to 5.
TEST_F(GlBackend, PretransformedVerticesArePixels)
{
    // Position and rhw are followed by the colour, as D3DFVF_XYZRHW | D3DFVF_DIFFUSE lays them
    // out. An rhw of 1 means no perspective.
    struct ScreenVertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
    };
    const D3DCOLOR red = 0xFF000000 | kRed;
    // The corners go clockwise on the screen, y pointing down, so the fan's two triangles survive
    // default culling. Rows follow the same rule as columns: 0.5 to 3.5 covers the centres 1 to 3.
    const ScreenVertex quad[4] = {{1.5f, 0.5f, 0, 1, red}, {5.5f, 0.5f, 0, 1, red}, {5.5f, 3.5f, 0, 1, red},
                                  {1.5f, 3.5f, 0, 1, red}};
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex)), D3D_OK);
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(device_), {"........",
                                                                   "..rrrr..",
                                                                   "..rrrr..",
                                                                   "..rrrr..",
                                                                   "........",
                                                                   "........",
                                                                   "........",
                                                                   "........"},
                                   kColours));
    // Stream 0 is unbound after a draw from memory.
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
}

// Direct3D's quad over the viewport, shifted half a pixel to the left and up, maps every
// texel onto one pixel even with bilinear filtering.
TEST_F(GlBackend, ScreenQuadMapsTexelOnPixel)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    std::vector<uint32_t> expected;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const uint32_t checker = (x + y) % 2 ? 0xFFFFFF : 0;
            // Every texel is unique and very unlike its neighbours, so a shift or any blending
            // shows up. Blue holds the checker alone, red also encodes x and green y: (3, 1) gives
            // 0x301000, while (2, 1) gives 0xDFEFFF.
            const uint32_t texel = checker ^ (x * 16 << 16) ^ (y * 16 << 8);
            // Rows are stepped by Pitch, in bytes, because a locked row may be longer than its 8
            // texels.
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xFF000000 | texel;
            // Stored without alpha and row by row from the top, the form in which the frame is
            // read back.
            expected.push_back(texel);
        }
    texture->UnlockRect(0);

    struct QuadVertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    // Clip space is 2 wide over 8 pixels, so half a pixel is 1/8. The shifted left edge lies at
    // screen x = -0.5, and the centre of pixel 0 gets u = 0.5 / 8, exactly the centre of texel 0.
    // Unshifted, it would get u = 0 and sample on a texel's border.
    const float w = 1.0f / kSize, h = 1.0f / kSize;
    const QuadVertex quad[4] = {{-1 - w, 1 + h, 0, 0, 0, 0, 0, 0},
                                {1 - w, 1 + h, 0, 0, 0, 0, 1, 0},
                                {1 - w, -1 + h, 0, 0, 0, 0, 1, 1},
                                {-1 - w, -1 + h, 0, 0, 0, 0, 0, 1}};
    device_->SetTexture(0, texture);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // No texel has this green, so a pixel the quad missed cannot match the expected frame.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(QuadVertex)), D3D_OK);
    EXPECT_EQ(test::ReadBackBuffer(device_), expected);
    // The device holds a reference to a bound texture, so it is unbound before the test gives up
    // its own.
    device_->SetTexture(0, nullptr);
    texture->Release();
}

// Stage 0's texture and the alpha test, each on and off in turn within one frame: every
// band of two rows is drawn with the state set just before it. The texture's left half
// has alpha 0x40, its right half 0xFF; the test compares with 0x80.
TEST_F(GlBackend, AlphaTestAndTextureFollowEachDraw)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                (x < kSize / 2 ? 0x40000000u : 0xFF000000u) | 0xFFFFFF;
    texture->UnlockRect(0);

    struct ScreenVertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float u, v;
    };
    // Columns from..to (exclusive) of rows 2 * band and 2 * band + 1, texel on pixel.
    auto band = [&](int row, float from, float to, D3DCOLOR colour) {
        // Band 1, for example, runs from 1.5 to 3.5 and covers the centres of rows 2 and 3.
        const float top = float(row) * 2 - 0.5f, bottom = top + 2;
        // The texture coordinates follow the columns, so a band from 4 to 8 would sample the right
        // half alone. The vertical ones may span the whole texture in two rows because the alpha
        // does not change with y.
        const float u0 = from / kSize, u1 = to / kSize;
        const ScreenVertex quad[4] = {{from - 0.5f, top, 0, 1, colour, u0, 0},
                                      {to - 0.5f, top, 0, 1, colour, u1, 0},
                                      {to - 0.5f, bottom, 0, 1, colour, u1, 1},
                                      {from - 0.5f, bottom, 0, 1, colour, u0, 1}};
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex)), D3D_OK);
    };
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
    const D3DCOLOR red = 0xFF000000 | kRed, blue = 0xFF000000 | kBlue;
    device_->SetTexture(0, texture);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    band(0, 0, 8, red);   // the texture's alpha: the left half fails
    // The same draw as before with the test off has to fill all eight columns, which shows the
    // state is applied for each draw.
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    band(1, 0, 8, red);
    // With no texture bound, alpha comes from the vertices: 0x40 is not greater than 0x80 and is
    // dropped, 0xFF passes. A stale texture would still give both halves the colour green but the
    // wrong source of alpha.
    device_->SetTexture(0, nullptr);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    band(2, 0, 4, 0x40000000 | kGreen);   // the diffuse alpha
    band(2, 4, 8, 0xFF000000 | kGreen);
    device_->SetTexture(0, texture);
    // Reverses the outcome: 0x40 is less than 0x80, so this time the left half is kept and the
    // right half dropped.
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESS);
    band(3, 0, 8, blue);
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(device_), {"....rrrr",
                                                                   "....rrrr",
                                                                   "rrrrrrrr",
                                                                   "rrrrrrrr",
                                                                   "....gggg",
                                                                   "....gggg",
                                                                   "bbbb....",
                                                                   "bbbb...."},
                                   kColours));
    device_->SetTexture(0, nullptr);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    texture->Release();
}

TEST_F(GlBackend, RenderTargetCopiedByStretchRect)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device_->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                     nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(0, &back), D3D_OK);

    // The back buffer is made black before the target is switched, so blue or red outside the
    // copied area would mean a clear went to the wrong surface.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | kBlue, 1.0f, 0);
    const D3DRECT corner{0, 0, 4, 4};
    device_->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF000000 | kRed, 1.0f, 0);
    // The back buffer is restored before the copy; this also ends the device's use of the
    // texture's surface, which the final reference count depends on.
    device_->SetRenderTarget(0, back);

    // The whole 8 by 8 surface shrinks into columns 4 to 7 of rows 0 to 3. Halving turns the 4 by
    // 4 red corner into 2 by 2, and point filtering keeps the colours unmixed.
    const RECT into{4, 0, 8, 4};
    ASSERT_EQ(device_->StretchRect(surface, nullptr, back, &into, D3DTEXF_POINT), D3D_OK);
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(device_), {"....rrbb",
                                                                   "....rrbb",
                                                                   "....bbbb",
                                                                   "....bbbb",
                                                                   "........",
                                                                   "........",
                                                                   "........",
                                                                   "........"},
                                   kColours));
    // A surface cannot be copied onto itself, and the call has to say so.
    EXPECT_EQ(device_->StretchRect(surface, nullptr, surface, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    // GetRenderTarget and GetSurfaceLevel each handed out a reference. The texture can only reach
    // 0 once its surface has been released.
    back->Release();
    surface->Release();
    EXPECT_EQ(target->Release(), 0u);
}

TEST_F(GlBackend, LockedVertexBuffersAndAnOcclusionQuery)
{
    SetOrthographicCamera();
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(6 * sizeof(ColouredVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                          D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_DEFAULT, &buffer, nullptr),
              D3D_OK);
    const D3DCOLOR white = 0xFFFFFFFF;
    const ColouredVertex top[3] = {{-4.5f, 4.5f, 2, white}, {3.5f, 4.5f, 2, white}, {-4.5f, 0.5f, 2, white}};
    // Lands at (-0.5, 8.5), (-0.5, 4.5) and (7.5, 8.5), again clockwise. The slanted edge crosses
    // rows 5, 6 and 7 at 0.5, 2.5 and 4.5, giving 1, 3 and 5 pixels.
    const ColouredVertex bottom[3] = {{-4.5f, -4.5f, 2, white}, {-4.5f, -0.5f, 2, white}, {3.5f, -4.5f, 2, white}};
    void* data = nullptr;
    // An offset and size of 0 lock the whole buffer. Only the first three of its six vertices are
    // written here.
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(data, top, sizeof top);
    buffer->Unlock();

    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(device_->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3D_OK);
    // With a null pointer the call only asks whether the query type is supported.
    EXPECT_EQ(device_->CreateQuery(D3DQUERYTYPE_RESOURCEMANAGER, nullptr), D3DERR_NOTAVAILABLE);

    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device_->SetStreamSource(0, buffer, 0, sizeof(ColouredVertex));
    query->Issue(D3DISSUE_BEGIN);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    query->Issue(D3DISSUE_END);
    // No-overwrite is a promise to leave alone what earlier draws may still read. It holds because
    // this range starts at byte 48, just after the three vertices already drawn.
    ASSERT_EQ(buffer->Lock(sizeof top, sizeof bottom, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    std::memcpy(data, bottom, sizeof bottom);
    buffer->Unlock();
    // Starts at vertex 3, the second half of the buffer. It comes after the query's end, so its 9
    // pixels must not be counted.
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 3, 1), D3D_OK);

    uint32_t samples = 0;
    HResult hr = S_FALSE;
    // S_FALSE means the result is not ready yet. The flush flag pushes pending commands out so
    // that the wait can end, and the limit of 2000 tries turns a result that never arrives into a
    // failed check instead of a hang.
    for (int tries = 0; tries < 2000 && hr == S_FALSE; ++tries) {
        hr = query->GetData(&samples, sizeof samples, D3DGETDATA_FLUSH);
        if (hr == S_FALSE)
            SDL_Delay(1);
    }
    EXPECT_EQ(hr, D3D_OK);
    EXPECT_EQ(samples, 16u);   // 7 + 5 + 3 + 1 pixels
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(device_), {"#######.",
                                                                   "#####...",
                                                                   "###.....",
                                                                   "#.......",
                                                                   "........",
                                                                   "#.......",
                                                                   "###.....",
                                                                   "#####..."},
                                   kColours));
    query->Release();
    // Unbinds the buffer first, since the device keeps a reference to the stream it reads from.
    device_->SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
}

// A lock that neither discards nor skips what is in use hands back the bytes written
// before, whether the buffer is kept in memory (dynamic) or mapped (static).
TEST_F(GlBackend, ALockSeesWhatEarlierLocksWrote)
{
    for (const uint32_t usage : {uint32_t(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY), 0u}) {
        SCOPED_TRACE(usage);
        IDirect3DVertexBuffer9* buffer = nullptr;
        ASSERT_EQ(device_->CreateVertexBuffer(64, usage, D3DFVF_XYZ, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
        std::memset(data, 0x11, 64);
        buffer->Unlock();
        // Changes bytes 16 to 31 only; the 0x11 on either side has to survive.
        ASSERT_EQ(buffer->Lock(16, 16, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
        std::memset(data, 0x22, 16);
        buffer->Unlock();
        // The returned pointer stands for byte 8 of the buffer, so bytes[8] is byte 16, the first
        // 0x22, and bytes[24] is byte 32, back to 0x11.
        ASSERT_EQ(buffer->Lock(8, 32, &data, 0), D3D_OK);
        const auto* bytes = static_cast<const uint8_t*>(data);
        EXPECT_EQ(bytes[0], 0x11);
        EXPECT_EQ(bytes[7], 0x11);
        EXPECT_EQ(bytes[8], 0x22);
        EXPECT_EQ(bytes[23], 0x22);
        EXPECT_EQ(bytes[24], 0x11);
        // Overwrites bytes 8 to 11 of the buffer, seen again as bytes[8] to bytes[11] once the
        // lock below starts at 0.
        std::memset(data, 0x33, 4);
        buffer->Unlock();
        ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        // The pointer is taken afresh, because the one from the earlier lock ended with its
        // Unlock.
        bytes = static_cast<const uint8_t*>(data);
        EXPECT_EQ(bytes[7], 0x11);
        EXPECT_EQ(bytes[8], 0x33);
        EXPECT_EQ(bytes[11], 0x33);
        EXPECT_EQ(bytes[12], 0x11);
        EXPECT_EQ(bytes[16], 0x22);
        EXPECT_EQ(bytes[63], 0x11);
        buffer->Unlock();
        EXPECT_EQ(buffer->Release(), 0u);
    }
}

} // namespace

namespace {

// Blend indices reach a shader that takes floats as Direct3D 9 gives them (UBYTE4 as the
// numbers 0 to 255, D3DCOLOR as a colour of its BGRA bytes), and one that takes integers
// as the bytes they are; each shader shows the numbers it got as a colour of bytes.
TEST_F(GlBackend, BlendIndicesAsTheShaderDeclaresThem)
{
    // Not complete GLSL as it stands: colourOrder is declared nowhere, and the loop below replaces
    // its comparison with true or false before the shader is created.
    constexpr const char* kFloats = R"(#version 450
layout(location = 0) in vec3 position;
layout(location = 13) in vec4 indices;
layout(location = 8) out vec4 colour;
out gl_PerVertex { vec4 gl_Position; };
void main()
{
    // A D3DCOLOR's red is its third byte: the bytes come back as zyx.
    colour = vec4((colourOrder != 0 ? indices.zyx * 255.0 : indices.xyz) / 255.0, 1.0);
    gl_Position = vec4(position, 1.0);
}
)";
    constexpr const char* kIntegers = R"(#version 450
layout(location = 0) in vec3 position;
layout(location = 13) in uvec4 indices;
layout(location = 8) out vec4 colour;
out gl_PerVertex { vec4 gl_Position; };
void main()
{
    colour = vec4(vec3(indices.xyz) / 255.0, 1.0);
    gl_Position = vec4(position, 1.0);
}
)";
    // Passes the colour through untouched. Location 8 ties it to the output of both vertex
    // shaders, so one pixel shader serves all the cases.
    constexpr const char* kPixels = R"(#version 450
layout(location = 8) in vec4 colour;
layout(location = 0) out vec4 target;
void main() { target = colour; }
)";
    // Twelve bytes of position and four of indices, the layout that D3DFVF_XYZB1 with a last-beta
    // flag describes: the single blend value is the packed indices.
    struct Vertex {
        float x, y, z;
        uint8_t indices[4];
    };
    // One oversized triangle covers the whole viewport. All corners carry the same indices, so
    // interpolation cannot alter them; the fourth, 40, is not shown by either shader.
    const Vertex v[3] = {{-1, -1, 0.5f, {10, 20, 30, 40}}, {3, -1, 0.5f, {10, 20, 30, 40}}, {-1, 3, 0.5f, {10, 20, 30, 40}}};
    const D3DSHADERSOURCE pixelSource{0xFFFF0200, kPixels, nullptr, 0, 0};
    IDirect3DPixelShader9* pixels = nullptr;
    ASSERT_EQ(device_->CreatePixelShader(&pixelSource, &pixels), D3D_OK);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    struct Case {
        const char* name;
        uint32_t lastBeta;
        const char* shader;
    } cases[] = {
        {"UBYTE4 to floats", D3DFVF_LASTBETA_UBYTE4, kFloats},
        {"D3DCOLOR to floats", D3DFVF_LASTBETA_D3DCOLOR, kFloats},
        {"UBYTE4 to integers", D3DFVF_LASTBETA_UBYTE4, kIntegers},
        {"D3DCOLOR to integers", D3DFVF_LASTBETA_D3DCOLOR, kIntegers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy for each case, since the text is edited. It has to outlive the creation call,
        // because vertexSource only points at its characters.
        std::string text = c.shader;
        // The 16 is the length of "colourOrder != 0". A D3DCOLOR reads bytes 10, 20, 30 as blue,
        // green, red, so the shader must swap them back; UBYTE4 arrives in order.
        if (c.shader == kFloats && c.lastBeta == D3DFVF_LASTBETA_D3DCOLOR)
            text.replace(text.find("colourOrder != 0"), 16, "true");
        else if (c.shader == kFloats)
            text.replace(text.find("colourOrder != 0"), 16, "false");
        const D3DSHADERSOURCE vertexSource{0xFFFE0200, text.c_str(), nullptr, 0, 0};
        IDirect3DVertexShader9* vertices = nullptr;
        ASSERT_EQ(device_->CreateVertexShader(&vertexSource, &vertices), D3D_OK);
        device_->SetVertexShader(vertices);
        device_->SetPixelShader(pixels);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device_->SetFVF(D3DFVF_XYZB1 | c.lastBeta);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex)), D3D_OK);
        const std::vector<uint32_t> frame = test::ReadBackBuffer(device_);
        ASSERT_FALSE(frame.empty());
        // Bytes 10, 20 and 30 are 0x0A, 0x14 and 0x1E. All four cases must agree on this,
        // whichever way the shader received them.
        EXPECT_EQ(frame[frame.size() / 2], 0x0A141Eu);
        // Back to no shaders before the vertex shader is released, so that the device does not
        // hold on to it. The pixel shader is kept for the next case.
        device_->SetVertexShader(nullptr);
        device_->SetPixelShader(nullptr);
        vertices->Release();
    }
    pixels->Release();
}

} // namespace
