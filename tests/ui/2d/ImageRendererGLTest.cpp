// The image renderer over the OpenGL backend under Xvfb: frames read back and compared
// with small pictures.
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoTexture.h"
#include "platform/window/pfMainWindow.h"
#include "script/console/zoEnvironment.h"
#include "tests/support/EngineGl.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/PngPictures.h"
#include "tests/support/TestProgram.h"
#include "base/xMatrix.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/render/zoEffect.h"
#include "platform/os/pfFiles.h"
#include "tests/support/TempFolder.h"
#include "ui/2d/zoFont.h"
#include "ui/2d/zoImageRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using namespace pf;

class ImageRendererOnOpenGL : public ::testing::Test {
protected:
    void Open(int width, int height)
    {
        std::string error;
        if (!test::StartGraphicsDisplay(error))
            GTEST_SKIP() << error;
        program_ = test::MakeGlProgram(width, height);
        ASSERT_NE((*program_)->GetMainWindow(), nullptr);
        environment_ = new zo::Environment;
        zo::SetEnvironment(environment_.GetPtr());
        environment_->Init();
        device_ = test::CreateEngineDevice();
        renderer_ = new zo::ImageRenderer;
        D3D()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        D3D()->SetRenderState(D3DRS_ZENABLE, 0);
        width_ = width;
    }
    void TearDown() override
    {
        x::g_PackManager.Reset();
        renderer_ = nullptr;
        test::ReleaseEngineDevice();
        zo::SetEnvironment(nullptr);
        environment_ = nullptr;
        program_.reset();
    }
    IDirect3DDevice9* D3D() { return device_->GetInterface(); }

    // A texture of the given texels, row by row, as 0xAARRGGBB.
    x::H<zo::Texture> MakeTexture(uint32_t size, const std::vector<uint32_t>& texels)
    {
        IDirect3DTexture9* made = nullptr;
        EXPECT_EQ(D3D()->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(made->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                    texels[y * size + x];
        made->UnlockRect(0);
        x::H<zo::Texture> texture(new zo::Texture(made));
        made->Release();
        return texture;
    }
    // The pixels of the back buffer's rectangle from (left, top), width by height.
    std::vector<uint32_t> Cut(const std::vector<uint32_t>& frame, int left, int top, int width, int height) const
    {
        std::vector<uint32_t> out;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                out.push_back(frame[size_t(y) * size_t(width_) + size_t(x)]);
        return out;
    }

    std::unique_ptr<test::ScopedProgram<>> program_;
    x::H<zo::Environment> environment_;
    zo::GfxDevice* device_ = nullptr;
    x::H<zo::ImageRenderer> renderer_;
    int width_ = 0;
};

TEST_F(ImageRendererOnOpenGL, CheckerTextureLandsTexelForPixelAt640By480)
{
    Open(640, 480);
    if (IsSkipped())
        return;
    std::vector<uint32_t> texels;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            texels.push_back((x + y) % 2 ? 0xFFFFFFFF : 0xFFFF0000);
    x::H<zo::Texture> checker = MakeTexture(4, texels);
    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, false);
    renderer_->Begin();
    renderer_->DrawQuad(2, 1, 6, 5, 0, 0, 1, 1, checker.GetPtr());
    renderer_->End();
    device_->EndScene();
    EXPECT_TRUE(test::FrameMatches(Cut(test::ReadBackBuffer(D3D()), 0, 0, 8, 6),
                                   {"........",
                                    "..RWRW..",
                                    "..WRWR..",
                                    "..RWRW..",
                                    "..WRWR..",
                                    "........"},
                                   {{'.', 0x000000}, {'R', 0xFF0000}, {'W', 0xFFFFFF}}));
}

TEST_F(ImageRendererOnOpenGL, RectanglesAndAPolygonAt960By720)
{
    Open(960, 720);
    if (IsSkipped())
        return;
    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, false);
    renderer_->Begin();
    renderer_->color = {0, 1, 0, 1};
    renderer_->DrawQuad(2, 2, 6, 4, 0, 0, 1, 1, nullptr);   // pixels 3..9 by 3..6
    renderer_->color = {0, 0, 1, 1};
    renderer_->DrawPolygon({{0, 6, 0, 0}, {4, 6, 0, 0}, {0, 8, 0, 0}}, nullptr);   // a right triangle below
    renderer_->End();
    device_->EndScene();
    EXPECT_TRUE(test::FrameMatches(Cut(test::ReadBackBuffer(D3D()), 0, 0, 10, 12),
                                   {"..........",
                                    "..........",
                                    "..........",
                                    "...GGGGGG.",
                                    "...GGGGGG.",
                                    "...GGGGGG.",
                                    "..........",
                                    "..........",
                                    "..........",
                                    "BBBBB.....",   // the long edge passes 4.5, 2.5, 0.5
                                    "BBB.......",
                                    "B........."},
                                   {{'.', 0x000000}, {'G', 0x00FF00}, {'B', 0x0000FF}}));
}

// The converter's test font drawn on the GL device through the client's 2D effect,
// against a picture kept beside this test. A test run with VK_WRITE_REFERENCE_FRAMES=1
// writes the picture anew (after a change of FreeType, the font or Mesa).
class ConverterTextOnOpenGL : public ImageRendererOnOpenGL {
protected:
    static constexpr int kLeft = 0, kTop = 0, kWidth = 300, kHeight = 108;

    // The test font and the client's own 2D states (from its data) in a folder of their
    // own, the font loaded and the effect on the renderer.
    void LoadFontAndEffect()
    {
        source_ = std::getenv("VK_SOURCE_DIR") ? std::getenv("VK_SOURCE_DIR") : "";
        ASSERT_FALSE(source_.empty());
        auto copy = [&](const std::string& from, const std::string& to) {
            std::ifstream in(from, std::ios::binary);
            ASSERT_TRUE(in) << from;
            folder_.Write(to, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        };
        for (const char* file : {"dejavu14.fff", "dejavu14.xml", "dejavu14.png"})
            copy(std::string(VK_TEST_FONT_DIR) + "/" + file, file);
        folder_.MakeFolder("effects");
        copy(source_ + "/data/effects/bitmaps.fx", "effects/bitmaps.fx");
        pf::SetCurrentFolder(folder_.Native());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        font_.Load(u"dejavu14.xml");
        ASSERT_TRUE(font_.charset);
        zo::LoadEffect(renderer_->effect, u"effects\\bitmaps.fx", false, false);
        ASSERT_TRUE(renderer_->effect && renderer_->effect->GetInterface());
    }
    void TearDown() override
    {
        font_.charset = nullptr;
        ImageRendererOnOpenGL::TearDown();
    }
    std::string Frames() const { return source_ + "/tests/ui/2d/frames/"; }

    test::TempFolder folder_;
    std::string source_;
    zo::Font font_;
};

TEST_F(ConverterTextOnOpenGL, ColourCodesAndAlignmentsAt960By720)
{
    Open(960, 720);
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(LoadFontAndEffect());
    zo::Font& font = font_;

    zo::SetImageRenderer(renderer_.GetPtr());
    D3D()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    D3D()->SetRenderState(D3DRS_ZENABLE, 1);
    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, false);
    renderer_->Begin();
    font.DrawText(2, 2, u"^1Red ^2Green ^7White", 1);
    font.SetAlign(zo::Font::kCentre);
    font.DrawText(100, 22, u"^6centred\n^3two ^5lines", 1);
    font.SetAlign(zo::Font::kRight);
    font.DrawText(198, 56, u"^4right", 1);
    renderer_->End();
    device_->EndScene();
    zo::SetImageRenderer(nullptr);
    // The effect's end gives the device its states back.
    uint32_t blend = 1;
    D3D()->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 0u);

    const std::vector<uint32_t> frame = Cut(test::ReadBackBuffer(D3D()), kLeft, kTop, kWidth, kHeight);
    // Rasterisers may round a channel differently; a glyph out of place or in another
    // colour is far beyond the tolerance.
    EXPECT_TRUE(test::MatchesReferencePicture(Frames() + "converter_text.png", frame,
                                              kWidth, kHeight));
    // The picture holds what the codes ask: pure red in the first word, none in the last
    // line, and the colours of the alignments' lines.
    auto has = [&](int x0, int y0, int x1, int y1, uint32_t mask) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if ((frame[size_t(y * kWidth + x)] & mask) == mask && (frame[size_t(y * kWidth + x)] & ~mask & 0xFFFFFF) == 0)
                    return true;
        return false;
    };
    EXPECT_TRUE(has(0, 0, 40, 30, 0xFF0000));
    EXPECT_TRUE(has(0, 84, kWidth, kHeight, 0x0000FF));
    EXPECT_FALSE(has(0, 84, kWidth, kHeight, 0xFF0000));
}

// The bounds of the pixels of one colour (each channel within 48 of it) in a frame of
// kWidth columns: left, top, right, bottom, inclusive; left > right when there are none.
struct Bounds {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

Bounds BoundsOf(const std::vector<uint32_t>& frame, int width, uint32_t colour)
{
    Bounds b;
    for (size_t i = 0; i < frame.size(); ++i) {
        bool close = true;
        for (int shift = 0; shift < 24; shift += 8)
            close = close && std::abs(int(frame[i] >> shift & 0xFF) - int(colour >> shift & 0xFF)) <= 48;
        if (!close)
            continue;
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
    }
    return b;
}

// The 2D pass writes clip-space corners: a scene camera's view and projection, which the
// frame's 3D part leaves on the device, must not reach its text. The same words drawn on
// the virtual screen (half as large again at 960 by 720) and off it, a line break in each,
// and right-aligned lines that end at the same x, against a picture kept beside this test.
TEST_F(ConverterTextOnOpenGL, OnAndOffTheVirtualScreenUnderASceneCamera)
{
    static constexpr int kFrameWidth = 200, kFrameHeight = 100;
    Open(960, 720);
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(LoadFontAndEffect());
    x::Matrix4x4 view, projection;
    view.m[3][2] = 5;   // the camera five units back
    projection.SetPerspectiveFov(0.75f, 0.75f, 0.1f, 10000.0f);
    device_->state.SetViewMatrix(view);
    device_->state.SetProjectionMatrix(projection);

    zo::SetImageRenderer(renderer_.GetPtr());
    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, false);
    renderer_->Begin();
    font_.DrawText(2, 2, u"^1Hx\n^4Hx", 1);
    renderer_->SetVirtualScreen(false);
    font_.DrawText(4, 60, u"^2Hx\n^3Hx", 1);
    font_.SetAlign(zo::Font::kRight);
    font_.DrawText(196, 60, u"^6right\n^5aligned", 1);
    renderer_->SetVirtualScreen(true);
    renderer_->End();
    device_->EndScene();
    zo::SetImageRenderer(nullptr);

    // The camera's transforms are the device's again for the next frame's scene.
    pf::D3DMATRIX after{};
    D3D()->GetTransform(D3DTS_PROJECTION, &after);
    EXPECT_FLOAT_EQ(after.m[1][1], projection.m[1][1]);
    EXPECT_FLOAT_EQ(after.m[2][3], 1.0f);
    D3D()->GetTransform(D3DTS_VIEW, &after);
    EXPECT_FLOAT_EQ(after.m[3][2], 5.0f);

    const std::vector<uint32_t> frame = Cut(test::ReadBackBuffer(D3D()), 0, 0, kFrameWidth, kFrameHeight);
    EXPECT_TRUE(test::MatchesReferencePicture(Frames() + "text_under_a_camera.png", frame, kFrameWidth, kFrameHeight));

    // The glyphs' height and the line step: the font's own off the virtual screen, half as
    // much again on it; each line's glyphs start where the text does.
    const float step = font_.GetLineSpacing();
    const Bounds red = BoundsOf(frame, kFrameWidth, 0xFF0000), blue = BoundsOf(frame, kFrameWidth, 0x0000FF);
    const Bounds green = BoundsOf(frame, kFrameWidth, 0x00FF00), yellow = BoundsOf(frame, kFrameWidth, 0xFFFF00);
    const int offHeight = green.bottom - green.top + 1, onHeight = red.bottom - red.top + 1;
    EXPECT_GE(offHeight, int(font_.GetHeight() / 2));
    EXPECT_NEAR(onHeight, 1.5 * offHeight, 1.5);
    EXPECT_NEAR(yellow.top - green.top, step, 1);
    EXPECT_NEAR(blue.top - red.top, 1.5 * step, 1);
    EXPECT_NEAR(green.top, 60 + (red.top - 3) / 1.5, 1);
    EXPECT_NEAR(green.left, 4 + (red.left - 3) / 1.5, 1);
    EXPECT_EQ(yellow.left, green.left);
    // Right-aligned: each line ends at 196, whatever its width.
    const Bounds cyan = BoundsOf(frame, kFrameWidth, 0x00FFFF), magenta = BoundsOf(frame, kFrameWidth, 0xFF00FF);
    EXPECT_NEAR(cyan.right, 195, 2);
    EXPECT_NEAR(magenta.right, 195, 2);
    EXPECT_LT(magenta.left, cyan.left);
}

} // namespace
