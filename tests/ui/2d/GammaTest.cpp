// The gamma ramps over the recording device: the brightness and contrast formula with its
// clamps, the compound chain, the table sent twice and the identity in the background,
// curves derived from small generated image pairs, their cache file with its age rules,
// and the debug view's lines.
#include "ui/2d/zoGamma.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/render/zoLineRenderer.h"
#include "platform/os/pfFiles.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/2d/RendererFixture.h"

#include <filesystem>
#include <functional>

namespace {

// A 24-bit BMP of width by height whose pixel (x, y) is colour(x, y) as 0xRRGGBB.
std::vector<uint8_t> Bmp(int width, int height, const std::function<uint32_t(int, int)>& colour)
{
    const int pitch = (width * 3 + 3) & ~3;
    const uint32_t size = uint32_t(54 + pitch * height);
    std::vector<uint8_t> b(size, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    b[26] = 1, b[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            const size_t at = 54 + size_t(height - 1 - y) * size_t(pitch) + size_t(x) * 3;
            b[at] = uint8_t(c), b[at + 1] = uint8_t(c >> 8), b[at + 2] = uint8_t(c >> 16);
        }
    return b;
}

class GammaTest : public test::RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        before_ = std::filesystem::current_path();
        pf::SetCurrentFolder(data_.Native());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        userFolder_ = program->GetAppDataFolder();
    }
    void TearDown() override
    {
        zo::SetGamma(nullptr);
        zo::SetLineRenderer(nullptr);
        x::g_PackManager.Reset();
        pf::SetCurrentFolder(before_.string());
        RendererFixture::TearDown();
    }
    // The user folder's copy of a name, native.
    std::string UserFile(const std::string& name) const { return pf::Utf16ToUtf8(userFolder_) + name; }

    std::vector<std::string> GammaCalls() const { return script->Calls("SetGammaRamp("); }

    test::TempFolder data_;
    std::filesystem::path before_;
    std::u16string userFolder_;
};

TEST_F(GammaTest, BrightnessContrastAndGammaFollowTheFormulaWithTheirClamps)
{
    struct Case {
        int32_t brightness, contrast;
        float gamma;
        int32_t index;
        uint16_t value;
    } cases[] = {
        {0, 255, 1, 0, 128},                  // the defaults: i * 255 + 128
        {0, 255, 1, 255, 65153},
        {0, 255, 1, 128, 32768},
        {1000, 0, 1, 0, 33768},               // no contrast: flat at brightness + 32768
        {1000, 0, 1, 255, 33768},
        {70000, 0, 1, 7, 65535},              // stored as 65535, clamped to white
        {-70000, 255, 1, 255, 0},             // stored as -65535
        {0, 5000, 1, 161, 65535},             // contrast 1000 at most: 33 * 1000 + 32768 is white
        {0, 255, 2, 128, 16384},              // (32768 / 65535)^2 * 65535
        {0, 255, 100, 255, 61814},            // gamma 10 at most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness + c.contrast + c.index);
        zo::BrightContrastRamp ramp;
        ramp.SetBrightness(c.brightness, c.brightness, c.brightness);
        ramp.SetContrast(c.contrast, 1, 1);
        ramp.SetGamma(c.gamma, 1, 1);
        EXPECT_EQ(ramp.GetValue(c.index, 0), c.value);
    }
    zo::BrightContrastRamp clamped;
    clamped.SetBrightness(70000, -70000, 5);
    clamped.SetContrast(-3, 2000, 7);
    clamped.SetGamma(0.01f, 20, 2);
    EXPECT_EQ(clamped.brightness[0], 65535);
    EXPECT_EQ(clamped.brightness[1], -65535);
    EXPECT_EQ(clamped.contrast[0], 0);
    EXPECT_EQ(clamped.contrast[1], 1000);
    EXPECT_FLOAT_EQ(clamped.gamma[0], 0.1f);
    EXPECT_FLOAT_EQ(clamped.gamma[1], 10);
}

TEST_F(GammaTest, TheDefaultTableAndItsTwofoldSendingWhenActiveAndInTheBackground)
{
    zo::SetGamma(new zo::Gamma);
    zo::Gamma& gamma = *zo::GetGamma();
    EXPECT_EQ(gamma.GetTable().red[0], 128);
    EXPECT_EQ(gamma.GetTable().blue[255], 65153);
    EXPECT_TRUE(GammaCalls().empty()) << "nothing is sent at construction";

    program->OnActivate.Fire(false);
    program->OnActivate.Fire(true);
    gamma.Apply(true);
    EXPECT_EQ(GammaCalls(), (std::vector<std::string>{
                                "SetGammaRamp(0,0,1,65280,0,65280,0,65280)",   // identity, red 0 nudged up
                                "SetGammaRamp(0,0,0,65280,0,65280,0,65280)",
                                "SetGammaRamp(0,0,127,65153,128,65153,128,65153)",
                                "SetGammaRamp(0,0,128,65153,128,65153,128,65153)",
                                "SetGammaRamp(0,1,127,65153,128,65153,128,65153)",
                                "SetGammaRamp(0,1,128,65153,128,65153,128,65153)",
                            }));

    // An identity curves ramp behind it takes the high byte of what it is given.
    zo::GetGammaServices().AddCurvesRampIfMissing();
    zo::GetGammaServices().AddCurvesRampIfMissing();   // one curves ramp only
    ASSERT_EQ(gamma.GetCompoundRamp()->parts.size(), 2u);
    gamma.Update();
    EXPECT_EQ(gamma.GetTable().red[0], 0);
    EXPECT_EQ(gamma.GetTable().red[128], 128 * 256);
    EXPECT_EQ(gamma.GetTable().red[255], 254 * 256);

    // The console's variables reach the ramp and send the new table.
    script->calls.clear();
    zo::GetGammaServices().SetContrast(0);
    zo::GetGammaServices().SetBrightness(70000);
    EXPECT_EQ(GammaCalls().back(), "SetGammaRamp(0,0,65280,65280,65280,65280,65280,65280)");
    EXPECT_TRUE(zo::GetGammaServices().HasBrightContrastRamp());

    // Released, it hears the program no more.
    zo::SetGamma(nullptr);
    script->calls.clear();
    program->OnActivate.Fire(true);
    EXPECT_TRUE(GammaCalls().empty());
}

TEST_F(GammaTest, CurvesFromImagePairsAreMonotoneThroughValuesTheOriginalLacks)
{
    // The original has only even red values; the copy doubles them up to white, inverts
    // green and keeps blue.
    data_.Write("original.bmp", Bmp(128, 2, [](int x, int y) { return uint32_t((x * 2) << 16 | (y * 255) << 8 | x); }));
    data_.Write("curved.bmp", Bmp(128, 2, [](int x, int y) {
                    return uint32_t(std::min(x * 4, 255) << 16 | (255 - y * 255) << 8 | x);
                }));
    zo::CurvesRamp ramp;
    ramp.Load(u"curves.bin", u"original.bmp", u"curved.bmp");
    EXPECT_TRUE(ramp.save);
    EXPECT_EQ(ramp.cacheName, u"curves.bin");
    EXPECT_EQ(ramp.GetValue(10, 0), 20 * 256);
    EXPECT_EQ(ramp.GetValue(11, 0), 22 * 256) << "an odd value lies between its neighbours";
    EXPECT_EQ(ramp.GetValue(255, 0), 255 * 256) << "past the last known value towards 256";
    for (int i = 1; i < 256; ++i)
        EXPECT_GE(ramp.GetValue(i, 0), ramp.GetValue(i - 1, 0)) << i;
    EXPECT_EQ(ramp.GetValue(0, 1), 255 * 256);
    EXPECT_EQ(ramp.GetValue(255, 1), 0);
    EXPECT_EQ(ramp.GetValue(128, 1), 127 * 256) << "between 255 at 0 and 0 at 255";
    EXPECT_EQ(ramp.GetValue(100, 2), 100 * 256);
    EXPECT_EQ(ramp.GetValue(200, 2), 200 * 256) << "above the last known value, towards 256";
}

TEST_F(GammaTest, BadCurvesInputsLeaveTheIdentityWithTheirText)
{
    data_.Write("a.bmp", Bmp(64, 48, [](int, int) { return 0x102030u; }));
    data_.Write("b.bmp", Bmp(64, 47, [](int, int) { return 0x102030u; }));
    data_.Write("broken.bmp", std::string("BM not a picture"));
    struct Case {
        const char16_t* cache;
        const char16_t* original;
        const char16_t* curved;
        const char* text;
    } cases[] = {
        {u"c.bin", u"a.bmp", u"b.bmp", "Original and curved image sizes must be the same"},
        {u"c.bin", u"broken.bmp", u"a.bmp", "Failed to open original image: broken.bmp"},
        {u"c.bin", u"a.bmp", u"broken.bmp", "Failed to open curved image: broken.bmp"},
        {u"c.bin", u"..\\..\\a.bmp", u"a.bmp", "outside the data folders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::LogCapture log;
        zo::CurvesRamp ramp;
        ramp.table[0][5] = 1;
        ramp.Load(c.cache, c.original, c.curved);
        EXPECT_EQ(ramp.GetValue(5, 0), 5 * 256);
        EXPECT_NE(log.Text().find(c.text), std::string::npos) << log.Text();
        EXPECT_EQ(ramp.originalName, c.original);
    }
}

TEST_F(GammaTest, TheCacheIsWrittenUnderTheUserFolderReadWhenNewerAndRederivedWhenOlder)
{
    data_.Write("o.bmp", Bmp(4, 1, [](int x, int) { return uint32_t(x * 0x404040); }));
    data_.Write("k.bmp", Bmp(4, 1, [](int x, int) { return uint32_t(x * 0x404040 + 0x101010); }));
    data_.SetTime("o.bmp", 1000);
    data_.SetTime("k.bmp", 1000);
    {
        zo::CurvesRamp ramp;
        ramp.Load(u"gamma\\curves.bin", u"o.bmp", u"k.bmp");
        EXPECT_EQ(ramp.GetValue(0x40, 0), 0x50 * 256);
    }
    // Written on destruction, whole, under the user's folder only.
    ASSERT_TRUE(std::filesystem::exists(UserFile("gamma/curves.bin")));
    EXPECT_EQ(std::filesystem::file_size(UserFile("gamma/curves.bin")), zo::CurvesRamp::kCacheBytes);
    EXPECT_FALSE(std::filesystem::exists(UserFile("gamma/curves.bin.tmp")));
    EXPECT_FALSE(data_.Exists("gamma/curves.bin"));

    // Newer than both images: read back, not saved again.
    {
        zo::CurvesRamp ramp;
        ramp.Load(u"gamma\\curves.bin", u"o.bmp", u"k.bmp");
        EXPECT_FALSE(ramp.save);
        EXPECT_EQ(ramp.GetValue(0x40, 0), 0x50 * 256);
        EXPECT_EQ(ramp.GetValue(0xC0, 2), 0xD0 * 256);
    }
    // An image newer than the cache: derived again.
    data_.Write("k.bmp", Bmp(4, 1, [](int x, int) { return uint32_t(x * 0x404040); }));
    {
        zo::CurvesRamp ramp;
        ramp.Load(u"gamma\\curves.bin", u"o.bmp", u"k.bmp");
        EXPECT_TRUE(ramp.save);
        EXPECT_EQ(ramp.GetValue(0x40, 0), 0x40 * 256);
    }
    zo::CurvesRamp reread;
    reread.LoadTable(u"gamma\\curves.bin");
    EXPECT_EQ(reread.GetValue(0x40, 0), 0x40 * 256);

    // A short cache is refused; Reload with empty names resets to the identity.
    std::filesystem::resize_file(UserFile("gamma/curves.bin"), 100);
    EXPECT_THROW(reread.LoadTable(u"gamma\\curves.bin"), x::Exception);
    reread.table[1][9] = 7;
    reread.save = false;
    reread.Reload();
    EXPECT_EQ(reread.GetValue(9, 1), 9 * 256);
    EXPECT_THROW(reread.SaveTable(u"..\\outside.bin"), x::Exception);
}

TEST_F(GammaTest, TheDebugViewDrawsItsSquareGridAndThreeCurvesOnlyWhenAsked)
{
    zo::SetLineRenderer(new zo::LineRenderer);
    zo::SetGamma(new zo::Gamma);
    zo::GetGamma()->RenderDebug();
    EXPECT_TRUE(script->Calls("DrawPrimitive(").empty());
    SetBool(u"gfx:showGammaRamp", true);
    zo::GetGamma()->RenderDebug();
    const std::vector<std::string> draws = script->Calls("DrawPrimitive(");
    ASSERT_EQ(draws.size(), 1u + 18u + 3u * 255u);
    EXPECT_EQ(draws[0], "DrawPrimitive(6,0,2)");   // the square
    EXPECT_EQ(zo::GetLineRenderer()->color.r, 1);
    EXPECT_EQ(zo::GetLineRenderer()->color.g, 1);
    EXPECT_EQ(renderer->color.a, 1);
    // The first grid line on an 800 by 600 screen: x 50 * 1.25 from y 50 * 1.25.
    void* data = nullptr;
    zo::GetLineRenderer()->GetScreenBuffer()->GetVertexBuffer().GetInterface()->Lock(0, 0, &data, 0);
    const auto* v = static_cast<const zo::LineVertexRHW*>(data);
    EXPECT_FLOAT_EQ(v[0].x, 62.5f);
    EXPECT_FLOAT_EQ(v[0].y, 62.5f);
    EXPECT_FLOAT_EQ(v[1].y, 375);
}

TEST_F(GammaTest, UpdateCurvesReloadsTheCurvesRampOrLogsThatThereIsNone)
{
    zo::InstallGammaCommands();
    auto run = [&] {
        environment->GetModule().Compile(u"gfx:UpdateCurves();");
        environment->GetModule().Run(0);
    };
    run();
    EXPECT_EQ(program->Holding(u"Curves Ramp not found"), (std::vector<std::u16string>{u"[t] Curves Ramp not found...\n"}));

    // A curves ramp made from names that do not load goes back to the identity and the
    // new table is sent.
    zo::SetGamma(new zo::Gamma);
    zo::GetGammaServices().AddCurvesRampIfMissing();
    auto* curves = zo::GetGamma()->GetCompoundRamp()->Find<zo::CurvesRamp>();
    ASSERT_NE(curves, nullptr);
    curves->table[0][255] = 0;
    script->calls.clear();
    run();
    EXPECT_EQ(curves->table[0][255], 255 * 256);
    EXPECT_FALSE(GammaCalls().empty());
    EXPECT_EQ(program->Holding(u"Curves Ramp not found").size(), 1u);
}

} // namespace
