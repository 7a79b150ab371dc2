// The image renderer over the recording device: the screen mapping, the ring of
// vertices, the colours, the matrix, polygons, the texture binds and their log lines.
#include "tests/ui/2d/RendererFixture.h"

#include "base/xException.h"
#include "ui/2d/zoImage.h"
#include "ui/2d/zoPolygonImage.h"

#include <cmath>

using test::RendererFixture;

namespace {

using ImageRenderer = RendererFixture;

// The 640 by 480 virtual screen is stretched over an 800 by 600 drawing area, so both axes scale
// by 1.25. Direct3D 9 puts pixel centres at whole coordinates, so corners move half a pixel up and
// left to line texels up with pixels.
TEST_F(ImageRenderer, VirtualScreenCoversTheDrawingAreaHalfAPixelUpAndLeft)
{
    renderer->DrawQuad(0, 0, 640, 480, 0.1f, 0.2f, 0.3f, 0.4f, nullptr);
    const zo::VertexC* v = Vertices();
    // Corners run clockwise from the top left, as the triangle fan needs. The right edge is 640 *
    // 1.25 - 0.5 = 799.5 and the bottom one 480 * 1.25 - 0.5 = 599.5.
    const float expected[4][4] = {{-0.5f, -0.5f, 0.1f, 0.2f},
                                  {799.5f, -0.5f, 0.3f, 0.2f},
                                  {799.5f, 599.5f, 0.3f, 0.4f},
                                  {-0.5f, 599.5f, 0.1f, 0.4f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(PixelX(v[i].x), expected[i][0], 1e-3);
        EXPECT_NEAR(PixelY(v[i].y), expected[i][1], 1e-3);
        EXPECT_EQ(v[i].z, 0.5f);
        EXPECT_EQ(v[i].colour, 0xFFFFFFFFu);
        EXPECT_EQ(v[i].u, expected[i][2]);
        EXPECT_EQ(v[i].v, expected[i][3]);
    }
    // Primitive type 6 is a triangle fan: it starts at vertex 0 and makes two triangles from the
    // four corners.
    EXPECT_EQ(script->Calls("DrawPrimitive("), (std::vector<std::string>{"DrawPrimitive(6,0,2)"}));
    EXPECT_EQ(Device().primitiveCount, 2);

    // Pixels when the virtual screen is off; on again, units.
    renderer->SetVirtualScreen(false);
    renderer->DrawQuad(10, 20, 30, 40, 0, 0, 1, 1, nullptr);
    // The argument of Vertices is the index of a vertex, not of a quad: the second quad starts at
    // 4 and the third at 8.
    EXPECT_NEAR(PixelX(Vertices(4)[0].x), 9.5f, 1e-3);
    EXPECT_NEAR(PixelY(Vertices(4)[2].y), 39.5f, 1e-3);
    renderer->SetVirtualScreen(true);
    renderer->texRgn = {0, 0, 0.5f, 1};
    // DrawRect takes its texture coordinates from texRgn, so the right corners get u = 0.5. With
    // units back on, the left edge is 64 * 1.25 - 0.5 = 79.5.
    renderer->DrawRect({64, 48, 128, 96}, nullptr);
    EXPECT_NEAR(PixelX(Vertices(8)[0].x), 79.5f, 1e-3);
    EXPECT_NEAR(PixelY(Vertices(8)[2].y), 119.5f, 1e-3);
    EXPECT_EQ(Vertices(8)[1].u, 0.5f);
}

// The viewport changes after the renderer is set up and no Begin follows, so a draw that used a
// remembered viewport would put its corners in the wrong place.
TEST_F(ImageRenderer, ViewportIsReadAtEveryDraw)
{
    zo::Viewport narrowed = Device().currentViewport;
    narrowed.X = 100;
    narrowed.Y = 50;
    narrowed.Width = 200;
    narrowed.Height = 100;
    Device().SetViewport(narrowed);
    renderer->DrawQuad(80, 40, 240, 120, 0, 0, 1, 1, nullptr);   // pixels 100,50 .. 300,150
    const zo::VertexC* v = Vertices();
    // Clip space spans the narrowed viewport, while units keep the 1.25 scale: 80 units are pixel
    // 100, the viewport's left edge, or -1. Half of the 200 pixel width is 100, so half a pixel is
    // 0.5 / 100 in x and, by the same sum, 0.5 / 50 in y.
    EXPECT_NEAR(v[0].x, -1 - 0.5f / 100, 1e-5);
    EXPECT_NEAR(v[0].y, 1 + 0.5f / 50, 1e-5);
    EXPECT_NEAR(v[2].x, 1 - 0.5f / 100, 1e-5);
    EXPECT_NEAR(v[2].y, -1 + 0.5f / 50, 1e-5);
}

// A vertex takes 24 bytes and a quad 96, so the ring's 48000 bytes hold 2000 vertices, or 500
// quads. The 501st quad is the first that has to wrap.
TEST_F(ImageRenderer, QuadsRunToTheRingsEndThenDiscardAtZero)
{
    for (int i = 0; i < 501; ++i)
        renderer->DrawQuad(0, 0, 1, 1, 0, 0, 1, 1, nullptr);
    const std::vector<std::string> locks = Locks();
    ASSERT_EQ(locks.size(), 501u);
    // A lock is written as offset, size and flags. 0x1000 is D3DLOCK_NOOVERWRITE, a promise to
    // leave alone vertices the device may still be reading; 0x2000 is D3DLOCK_DISCARD, which asks
    // for fresh memory and so allows the restart at zero.
    EXPECT_EQ(locks[0], "0,96,0x1000)");
    EXPECT_EQ(locks[1], "96,96,0x1000)");
    EXPECT_EQ(locks[499], "47904,96,0x1000)");
    EXPECT_EQ(locks[500], "0,96,0x2000)");
    const std::vector<std::string> draws = script->Calls("DrawPrimitive(");
    ASSERT_EQ(draws.size(), 501u);
    // The start vertex has to follow the lock's offset: 47904 / 24 = 1996.
    EXPECT_EQ(draws[499], "DrawPrimitive(6,1996,2)");
    EXPECT_EQ(draws[500], "DrawPrimitive(6,0,2)");
    EXPECT_EQ(Device().drawCallCount, 501);
}

TEST_F(ImageRenderer, CurrentColourIsPackedIntoEveryVertex)
{
    struct Case {
        x::Color4_<float> colour;
        uint32_t argb;
    };
    // Channels are clamped to 0..1, multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and
    // then 0x7F, 0.25 gives 63.75 and then 0x3F. Alpha goes into the top byte.
    const Case cases[] = {
        {{1, 0.5f, 0, 1}, 0xFFFF7F00u},
        {{2, 0, 0, 1}, 0xFFFF0000u},   // bright values stay at full
        {{-0.1f, 0.25f, 1, 0.5f}, 0x7F003FFFu},
        {{0, 0, 0, 0}, 0x00000000u},
    };
    int32_t first = 0;
    for (const Case& c : cases) {
        renderer->color = c.colour;
        renderer->DrawQuad(0, 0, 1, 1, 0, 0, 1, 1, nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Vertices(first)[i].colour, c.argb);
        first += 4;
    }
}

TEST_F(ImageRenderer, MatrixDivisionErrorLeavesTheBufferUnlocked)
{
    renderer->useMatrix = true;
    // Points are row vectors, so the last row is the translation: (0, 0) goes to x = 10 and (10,
    // 10) to x = 2 * 10 + 10 = 30. The matrix works in virtual units, before the 1.25 scale and
    // the half pixel shift.
    renderer->matrix = x::Matrix3x3(2, 0, 0, 0, 2, 0, 10, 20, 1);
    renderer->DrawQuad(0, 0, 10, 10, 0, 0, 1, 1, nullptr);
    EXPECT_NEAR(PixelX(Vertices()[0].x), 10 * 1.25f - 0.5f, 1e-3);
    EXPECT_NEAR(PixelX(Vertices()[2].x), 30 * 1.25f - 0.5f, 1e-3);

    renderer->matrix = x::Matrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 0);   // w is 0 everywhere
    script->calls.clear();
    // The division by w fails while the buffer is locked, so the unlock must also happen on the
    // way out of the exception.
    EXPECT_THROW(renderer->DrawQuad(0, 0, 10, 10, 0, 0, 1, 1, nullptr), x::Exception);
    EXPECT_EQ(script->Calls("Unlock(").size(), 1u);
    renderer->useMatrix = false;
    renderer->DrawQuad(0, 0, 10, 10, 0, 0, 1, 1, nullptr);
    // The failed quad's 96 bytes stay used up: the next lock starts at 192, not at 96 again.
    EXPECT_EQ(Locks(), (std::vector<std::string>{"96,96,0x1000)", "192,96,0x1000)"}));
}

TEST_F(ImageRenderer, PolygonsOfThreeToTwoThousandPoints)
{
    auto polygon = [](size_t n) {
        std::vector<zo::PolygonPoint> points;
        for (size_t i = 0; i < n; ++i)
            points.push_back({float(i % 7), float(i % 5), 0.25f, 0.75f});
        return points;
    };
    // A polygon needs at least three points and must fit the ring whole. Counts outside 3..2000
    // are dropped without a lock or an exception.
    renderer->DrawPolygon(polygon(2), nullptr);
    renderer->DrawPolygon(polygon(2001), nullptr);
    EXPECT_TRUE(Locks().empty());
    renderer->DrawPolygon(polygon(3), nullptr);
    renderer->DrawPolygon(polygon(2000), nullptr);
    // Three points take 72 bytes. The 2000 points need all 48000, which no longer fit behind them,
    // so the ring is discarded and written from zero. A fan of n points has n - 2 triangles, hence
    // 1998.
    EXPECT_EQ(Locks(), (std::vector<std::string>{"0,72,0x1000)", "0,48000,0x2000)"}));
    EXPECT_EQ(script->Calls("DrawPrimitive("),
              (std::vector<std::string>{"DrawPrimitive(6,0,1)", "DrawPrimitive(6,0,1998)"}));
    // Polygon vertices lie at depth 0, while those of quads lie at 0.5.
    EXPECT_EQ(Vertices()[1].z, 0);
    EXPECT_EQ(Vertices()[1].u, 0.25f);
    EXPECT_NEAR(PixelX(Vertices()[1].x), 1.25f - 0.5f, 1e-3);

    zo::PolygonImage image;
    image.points = polygon(4);
    image.color = {0, 1, 0, 1};
    zo::DrawPolygonImage(image);
    // The previous polygon filled the ring, so these four points land at vertex 0 again. The
    // image's colour replaces the renderer's and stays there after the draw.
    EXPECT_EQ(Vertices()[0].colour, 0xFF00FF00u);
    EXPECT_EQ(renderer->color, (x::Color4_<float>{0, 1, 0, 1}));
}

TEST_F(ImageRenderer, EveryDrawBindsItsTextureAndLogsItWhenAsked)
{
    pf::IDirect3DTexture9* made = nullptr;
    ASSERT_EQ(Device().GetInterface()->CreateTexture(4, 4, 1, 0, pf::D3DFMT_A8R8G8B8, pf::D3DPOOL_MANAGED, &made,
                                                      nullptr),
              pf::D3D_OK);
    x::H<zo::Texture> texture(new zo::Texture(made));
    // This gives up the test's own reference; the texture object keeps the interface alive from
    // here on.
    made->Release();
    texture->SetName(u"ui\\checker.png");

    renderer->DrawQuad(0, 0, 1, 1, 0, 0, 1, 1, texture.GetPtr());
    renderer->DrawQuad(0, 0, 1, 1, 0, 0, 1, 1, texture.GetPtr());
    const std::vector<std::string> binds = script->Calls("SetTexture(0,");
    // Each draw first sets the stage to null and then to its texture, even when the same one was
    // bound before. The vertex format, in contrast, is set once for both draws.
    ASSERT_EQ(binds.size(), 4u);   // unbound and bound again each time
    EXPECT_EQ(binds[0], "SetTexture(0,null)");
    EXPECT_EQ(binds[2], "SetTexture(0,null)");
    EXPECT_EQ(binds[1], binds[3]);
    EXPECT_NE(binds[1], binds[0]);
    EXPECT_EQ(script->Calls("SetFVF(").size(), 1u);
    EXPECT_TRUE(program->Holding(u"SetTexture()").empty());

    // Logging starts only with this request, so the two earlier draws left no lines. A draw
    // without a texture is logged as NULL.
    environment->RequestLogRenderCalls();
    renderer->DrawQuad(0, 0, 1, 1, 0, 0, 1, 1, texture.GetPtr());
    renderer->DrawQuad(0, 0, 1, 1, 0, 0, 1, 1, nullptr);
    EXPECT_EQ(program->Holding(u"SetTexture() "),
              (std::vector<std::u16string>{u"SetTexture() ui\\checker.png\n", u"SetTexture() NULL\n"}));
}

TEST_F(ImageRenderer, RowsOfQuadsDrawEachAsASingleQuadWouldInOneLockWhereTheyFit)
{
    pf::IDirect3DTexture9* made = nullptr;
    ASSERT_EQ(Device().GetInterface()->CreateTexture(4, 4, 1, 0, pf::D3DFMT_A8R8G8B8, pf::D3DPOOL_MANAGED, &made,
                                                      nullptr),
              pf::D3D_OK);
    x::H<zo::Texture> texture(new zo::Texture(made));
    made->Release();
    const zo::ImageQuad row[] = {{10, 20, 30, 40, 0.1f, 0.2f, 0.3f, 0.4f, {1, 0, 0, 1}, texture.GetPtr()},
                                 {50, 60, 70, 80, 0.5f, 0.6f, 0.7f, 0.8f, {0, 0, 1, 0.5f}, nullptr}};
    renderer->DrawQuad(0, 0, 1, 1, 0, 0, 1, 1, nullptr);   // the row's binds start where the loop's do
    script->calls.clear();
    renderer->DrawQuads(row, 2);
    // Two quads of 96 bytes share one lock of 192, right behind the first quad. Each still gets a
    // draw call of its own, at vertices 4 and 8, since their textures differ.
    EXPECT_EQ(Locks(), (std::vector<std::string>{"96,192,0x1000)"}));
    EXPECT_EQ(script->Calls("DrawPrimitive("),
              (std::vector<std::string>{"DrawPrimitive(6,4,2)", "DrawPrimitive(6,8,2)"}));
    const std::vector<std::string> binds = script->Calls("SetTexture(0,");
    script->calls.clear();
    // The same row drawn one by one is the reference. Its vertices follow the batch in the ring,
    // from 12 on, so both sets can be compared in place.
    for (const zo::ImageQuad& q : row) {
        renderer->color = q.color;
        renderer->DrawQuad(q.x0, q.y0, q.x1, q.y1, q.tu0, q.tv0, q.tu1, q.tv1, q.texture);
    }
    EXPECT_EQ(binds, script->Calls("SetTexture(0,")) << "each quad binds its own texture";
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const zo::VertexC& batched = Vertices(4)[i];
        const zo::VertexC& single = Vertices(12)[i];
        EXPECT_EQ(batched.x, single.x);
        EXPECT_EQ(batched.y, single.y);
        EXPECT_EQ(batched.z, single.z);
        EXPECT_EQ(batched.colour, single.colour);
        EXPECT_EQ(batched.u, single.u);
        EXPECT_EQ(batched.v, single.v);
    }

    // A row longer than the ring takes as many locks as it needs.
    script->calls.clear();
    std::vector<zo::ImageQuad> longRow(501, zo::ImageQuad{0, 0, 1, 1, 0, 0, 1, 1, {1, 1, 1, 1}, nullptr});
    renderer->DrawQuads(longRow.data(), int32_t(longRow.size()));
    // Five quads are already in the ring, so 500 more do not fit behind them: the row starts over
    // at zero rather than filling the rest. The last quad needs a second discard, so the first 500
    // must be drawn before it.
    EXPECT_EQ(Locks(), (std::vector<std::string>{"0,48000,0x2000)", "0,96,0x2000)"}));
    const std::vector<std::string> draws = script->Calls("DrawPrimitive(");
    ASSERT_EQ(draws.size(), 501u);
    EXPECT_EQ(draws[499], "DrawPrimitive(6,1996,2)");
    EXPECT_EQ(draws[500], "DrawPrimitive(6,0,2)");

    // A failing quad leaves the ring unlocked.
    renderer->useMatrix = true;
    renderer->matrix = x::Matrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 0);   // w is 0 everywhere
    script->calls.clear();
    EXPECT_THROW(renderer->DrawQuads(row, 2), x::Exception);
    EXPECT_EQ(script->Calls("Unlock(").size(), 1u);
    renderer->useMatrix = false;
    renderer->DrawQuads(row, 0);
    // The one lock counted here belongs to the failed call above.
    EXPECT_EQ(script->Calls("Lock(").size(), 1u) << "an empty row locks nothing";
}

TEST_F(ImageRenderer, ScalesRectanglesAndPixels)
{
    x::Vector4_<float> rect{2, 4, 6, 8};
    renderer->ScaleRect(rect);
    EXPECT_FLOAT_EQ(rect.x, 2.5f);
    EXPECT_FLOAT_EQ(rect.y, 5);
    EXPECT_FLOAT_EQ(rect.z, 7.5f);
    EXPECT_FLOAT_EQ(rect.w, 10);
    struct Case {
        uint32_t in[4];
        uint32_t out[4];
    };
    const Case cases[] = {
        {{2, 6, 10, 1}, {2, 8, 12, 1}},    // x and width 2.5, 12.5: halves go to even
        {{3, 1, 4, 7}, {4, 1, 5, 9}},      // 3.75, 1.25, 5, 8.75
    };
    for (const Case& c : cases) {
        zo::Viewport v;
        v.X = c.in[0], v.Y = c.in[1], v.Width = c.in[2], v.Height = c.in[3];
        // Position and size are rounded separately, so the far edge may differ from the scaled
        // one: the first case ends at 2 + 12 = 14, where 2.5 + 12.5 is 15.
        renderer->ScaleRectToPixels(v);
        EXPECT_EQ(std::vector<uint32_t>({v.X, v.Y, v.Width, v.Height}),
                  std::vector<uint32_t>(c.out, c.out + 4));
    }
    // The offset is added to both corners, so the size stays the same.
    EXPECT_EQ(zo::OffsetRect({1, 2, 3, 4}, {10, 20}), (x::Vector4_<float>{11, 22, 13, 24}));
}

TEST_F(ImageRenderer, LostBufferDrawsNothingUntilBegin)
{
    renderer->ReleaseDeviceObjects();
    // Without its vertex buffer the renderer skips the draw and does not throw; Begin makes the
    // buffer again.
    renderer->DrawQuad(0, 0, 1, 1, 0, 0, 1, 1, nullptr);
    EXPECT_TRUE(script->Calls("DrawPrimitive(").empty());
    renderer->Begin();
    renderer->DrawQuad(0, 0, 1, 1, 0, 0, 1, 1, nullptr);
    renderer->End();
    EXPECT_EQ(script->Calls("DrawPrimitive(").size(), 1u);

    script->failures["Lock"] = pf::D3DERR_INVALIDCALL;   // a failed lock is never written through
    EXPECT_THROW(renderer->DrawQuad(0, 0, 1, 1, 0, 0, 1, 1, nullptr), x::Exception);
    // The count is still that of the draw before, so the exception came ahead of any draw call.
    EXPECT_EQ(script->Calls("DrawPrimitive(").size(), 1u);
}

// The corners are clip space: a pass draws through identity transforms whatever camera
// the scene left on the device, a pass inside it (the console's) changes nothing, and the
// outer end gives the camera back.
TEST_F(ImageRenderer, APassDrawsThroughIdentityTransformsAndGivesTheCameraBack)
{
    x::Matrix4x4 view, projection;
    view.m[3][2] = 5;
    projection.SetPerspectiveFov(0.75f, 0.75f, 0.1f, 10000.0f);
    Device().state.SetViewMatrix(view);
    Device().state.SetProjectionMatrix(projection);
    const auto transform = [this](pf::D3DTRANSFORMSTATETYPE which) {
        pf::D3DMATRIX m{};
        Device().GetInterface()->GetTransform(which, &m);
        return m;
    };
    const auto isIdentity = [](const pf::D3DMATRIX& m) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (m.m[r][c] != (r == c ? 1.0f : 0.0f))
                    return false;
        return true;
    };
    // Passes nest: only the outermost Begin saves the camera, and only its matching End restores
    // it. After the inner End the transforms must still be identity.
    renderer->Begin();
    renderer->Begin();
    renderer->End();
    for (pf::D3DTRANSFORMSTATETYPE which : {pf::D3DTS_WORLD, pf::D3DTS_VIEW, pf::D3DTS_PROJECTION})
        EXPECT_TRUE(isIdentity(transform(which))) << which;
    renderer->End();
    EXPECT_EQ(transform(pf::D3DTS_VIEW).m[3][2], 5.0f);
    EXPECT_EQ(transform(pf::D3DTS_PROJECTION).m[1][1], projection.m[1][1]);
    EXPECT_EQ(transform(pf::D3DTS_PROJECTION).m[2][3], 1.0f);
    // The device wrapper keeps its own copy of the projection, which has to return to the camera's
    // along with the one on the interface.
    EXPECT_EQ(Device().state.projection.m[3][2], projection.m[3][2]);
}

TEST_F(ImageRenderer, ImagesDrawThemselvesOrTheirFrame)
{
    x::H<zo::Image> image(new zo::Image({10, 20, 30, 40}, nullptr));
    image->offset = {1, 2};
    image->color = {1, 0, 0, 1};
    image->Draw({100, 100});
    const zo::VertexC* v = Vertices();
    // Position, offset and rectangle add up in virtual units before scaling: 100 + 1 + 10 = 111
    // across and 100 + 2 + 40 = 142 down.
    EXPECT_NEAR(PixelX(v[0].x), 111 * 1.25f - 0.5f, 1e-3);
    EXPECT_NEAR(PixelY(v[2].y), 142 * 1.25f - 0.5f, 1e-3);
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);

    image->DrawScaled({100, 100}, 2);   // the offset scales with the rectangle
    // The position itself is not scaled: 100 + 2 * (1 + 10) = 122 and 100 + 2 * (2 + 40) = 184.
    EXPECT_NEAR(PixelX(Vertices(4)[0].x), 122 * 1.25f - 0.5f, 1e-3);
    EXPECT_NEAR(PixelY(Vertices(4)[2].y), 184 * 1.25f - 0.5f, 1e-3);

    image->DrawColored({0, 0}, {0, 0, 1, 1});
    // The given colour takes the place of the image's red rather than being multiplied with it,
    // which would give black.
    EXPECT_EQ(Vertices(8)[0].colour, 0xFF0000FFu);
    EXPECT_EQ(renderer->color, (x::Color4_<float>{0, 0, 1, 1}));

    // An index beyond the two frame items is forgotten: the image itself is drawn.
    image->frames.GetAnims().push_back(x::H<zo::FBaseAnim<zo::Image>>(new zo::FAnim<zo::Image>));
    image->frames.GetAnims().push_back(x::H<zo::FBaseAnim<zo::Image>>(new zo::FAnim<zo::Image>));
    image->frames.SetActive(3);
    image->Draw({0, 0});
    // Draw itself resets the bad index to -1, so drawing changes the image's state. The red
    // vertices show that the image's own colour was used.
    EXPECT_EQ(image->frames.GetActive(), -1);
    EXPECT_EQ(Vertices(12)[0].colour, 0xFFFF0000u);
    EXPECT_EQ(image->GetTextureName(), u"");
}

} // namespace
