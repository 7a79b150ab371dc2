// Surface pixel walks, occlusion queries, procedural textures and the DirectDraw
// capability object over the recording backend.
#include "tests/engine/devices/TextureFixture.h"

#include "base/xException.h"
#include "engine/devices/zoGfxDraw2D.h"
#include "engine/devices/zoGfxOcclusionQuery.h"
#include "engine/devices/zoProcTexture.h"
#include "engine/devices/zoSurfaceReader.h"
#include "engine/frame/zoDXException.h"

#include <cstring>
#include <vector>

using test::TextureFixture;

namespace {

// The tests run engine code against a scripted Direct3D and DirectDraw backend: failures and
// canned answers are placed in the script before a call, and its log of calls is read afterwards.
// For the pixel walks, Surface makes a system memory surface, Put writes raw pixel values into it,
// and Walk gathers what ForEachSurfacePixel fires, in order. The surfaces are kept as raw
// references and released in TearDown before the base fixture ends. Occlusion queries, DirectDraw
// capabilities and procedural textures use the same script without those helpers.
class SurfacePixelsTest : public TextureFixture {
protected:
    // A plain surface of the format whose pixel (x, y) holds y * 256 + x in every byte
    // position the format has.
    pf::IDirect3DSurface9* Surface(uint32_t width, uint32_t height, pf::D3DFORMAT format)
    {
        pf::IDirect3DSurface9* surface = nullptr;
        // An EXPECT and not an ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_EQ(Device().GetInterface()->CreateOffscreenPlainSurface(width, height, format, pf::D3DPOOL_SYSTEMMEM,
                                                                       &surface, nullptr),
                  pf::D3D_OK);
        surfaces_.push_back(surface);
        return surface;
    }
    // The byte count is the size of one pixel: it sets both the step along the row and how many
    // low bytes of the value are stored.
    void Put(pf::IDirect3DSurface9* surface, int32_t x, int32_t y, uint32_t value, uint32_t bytes = 4)
    {
        pf::D3DLOCKED_RECT locked{};
        ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), pf::D3D_OK);
        // Rows are found through the pitch, which may be larger than width times pixel size.
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * int32_t(bytes), &value, bytes);
        surface->UnlockRect();
    }
    std::vector<zo::SurfacePixel> Walk(pf::IDirect3DSurface9* surface, const pf::RECT* rect)
    {
        struct Sink {
            void On(const zo::SurfacePixel& p) { seen.push_back(p); }
            std::vector<zo::SurfacePixel> seen;
        } sink;
        // Declared after the sink, so it is destroyed first and never holds a connection to a sink
        // that is gone.
        x::Event<const zo::SurfacePixel&> event;
        event.Connect(&sink, &Sink::On);
        zo::ForEachSurfacePixel(event, surface, rect);
        return sink.seen;
    }
    void TearDown() override
    {
        // These references belong to the test and are given back while the base fixture's device
        // still exists.
        for (pf::IDirect3DSurface9* surface : surfaces_)
            surface->Release();
        TextureFixture::TearDown();
    }

    std::vector<pf::IDirect3DSurface9*> surfaces_;
};

TEST_F(SurfacePixelsTest, WholeSurfaceRowsFromTheTopXFastest)
{
    pf::IDirect3DSurface9* surface = Surface(3, 2, pf::D3DFMT_A8R8G8B8);
    // In A8R8G8B8 order this is alpha 0x80, red 0xFF, green 0x40 and blue 0, four different
    // values, so a swapped channel would show.
    Put(surface, 1, 0, 0x80FF4000);
    const std::vector<zo::SurfacePixel> seen = Walk(surface, nullptr);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].x, 0);
    EXPECT_EQ(seen[0].y, 0);
    EXPECT_EQ(seen[0].u, 0.0f);
    EXPECT_EQ(seen[0].v, 0.0f);
    EXPECT_EQ(seen[1].x, 1);
    // Pixel (x, y) arrives as number y * 3 + x, so entry 3 is the first of the second row. Its v
    // is 1 / 2, measured at the pixel's corner and not at its centre.
    EXPECT_EQ(seen[3].y, 1);
    EXPECT_FLOAT_EQ(seen[3].v, 0.5f);
    const zo::SurfacePixel& p = seen[1];
    EXPECT_EQ(p.red, 0xFFu);
    EXPECT_EQ(p.green, 0x40u);
    EXPECT_EQ(p.blue, 0u);
    EXPECT_EQ(p.alpha, 0x80u);
    EXPECT_FLOAT_EQ(p.redPart, 1.0f);
    EXPECT_FLOAT_EQ(p.alphaPart, 128.0f / 255.0f);
    // Put has locked the surface too, with flags 0; the last entry is the walk's own lock.
    EXPECT_EQ(script->Calls("LockRect").back().find("0x800") != std::string::npos, true);
}

TEST_F(SurfacePixelsTest, RectangleReadsTheLockedAreaWithWholeSurfaceFractions)
{
    pf::IDirect3DSurface9* surface = Surface(40, 30, pf::D3DFMT_A8R8G8B8);
    Put(surface, 10, 20, 0x00000011);
    Put(surface, 11, 20, 0x00000022);
    // Right and bottom are exclusive: (12 - 10) * (21 - 20) gives two pixels.
    const pf::RECT rect{10, 20, 12, 21};
    const std::vector<zo::SurfacePixel> seen = Walk(surface, &rect);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].x, 10);
    EXPECT_EQ(seen[1].x, 11);
    // The data of a locked rectangle begins at its own corner. Adding the offset (10, 20) again
    // would miss the two values written above.
    EXPECT_EQ(seen[0].blue, 0x11u);
    EXPECT_EQ(seen[1].blue, 0x22u);
    // Coordinates and fractions refer to the whole surface, 10 / 40, and not to a position inside
    // the rectangle.
    EXPECT_FLOAT_EQ(seen[0].u, 10.0f / 40.0f);
    EXPECT_FLOAT_EQ(seen[1].u, 11.0f / 40.0f);
    EXPECT_FLOAT_EQ(seen[0].v, 20.0f / 30.0f);
}

TEST_F(SurfacePixelsTest, EmptyRectanglesAndFailedLocksFireNothing)
{
    pf::IDirect3DSurface9* surface = Surface(8, 8, pf::D3DFMT_A8R8G8B8);
    // In turn: zero width, left beyond right, zero height, top beyond bottom.
    const pf::RECT empty[] = {{4, 1, 4, 3}, {5, 1, 4, 3}, {1, 3, 4, 3}, {1, 4, 4, 3}};
    for (const pf::RECT& rect : empty)
        EXPECT_TRUE(Walk(surface, &rect).empty());
    script->failures["LockRect"] = pf::D3DERR_INVALIDCALL;
    const size_t before = script->calls.size();
    EXPECT_TRUE(Walk(surface, nullptr).empty());
    // Either no unlock was ever logged, or the walk added just one call, the failed lock. A
    // surface that was not locked must not be unlocked.
    EXPECT_TRUE(script->Calls("UnlockRect").empty() || script->calls.size() == before + 1);
}

TEST_F(SurfacePixelsTest, ChannelsByFormat)
{
    // Channels are given as stored, not stretched to 8 bits: 0xF81F in R5G6B5 is red 0x1F, green 0
    // and blue 0x1F. Only the part is scaled by the channel's maximum, so the single alpha bit of
    // A1R5G5B5 gives 1 / 1 = 1.0.
    struct Case {
        pf::D3DFORMAT format;
        uint32_t stored, bytes;
        uint32_t red, green, blue, alpha;
        float alphaPart;
    } cases[] = {
        {pf::D3DFMT_X8R8G8B8, 0xFF102030, 4, 0x10, 0x20, 0x30, 0, 0.0f},   // no alpha mask: 0
        {pf::D3DFMT_R5G6B5, 0xF81F, 2, 0x1F, 0, 0x1F, 0, 0.0f},
        {pf::D3DFMT_A1R5G5B5, 0x8000, 2, 0, 0, 0, 1, 1.0f},
        {pf::D3DFMT_A16B16G16R16, 0xFFFFFFFF, 4, 0, 0, 0, 0, 0.0f},       // 64 bits: nothing read
        {pf::D3DFMT_R8G8B8, 0xFFFFFF, 3, 0, 0, 0, 0, 0.0f},               // 24 bits: nothing read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        pf::IDirect3DSurface9* surface = Surface(2, 1, c.format);
        Put(surface, 0, 0, c.stored, c.bytes);
        const std::vector<zo::SurfacePixel> seen = Walk(surface, nullptr);
        // Formats that cannot be read still fire once for each pixel, with every channel 0.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].red, c.red);
        EXPECT_EQ(seen[0].green, c.green);
        EXPECT_EQ(seen[0].blue, c.blue);
        EXPECT_EQ(seen[0].alpha, c.alpha);
        EXPECT_EQ(seen[0].alphaPart, c.alphaPart);
    }
}

TEST_F(SurfacePixelsTest, ScriptedOcclusionQuery)
{
    script->queryData[pf::D3DQUERYTYPE_OCCLUSION] = {100, 0, 0, 0};
    zo::GfxOcclusionQuery query(Device());
    query.Begin();
    query.End();
    EXPECT_EQ(query.GetPixelCount(), 100u);
    const std::vector<std::string> issues = script->Calls("Issue(");
    ASSERT_EQ(issues.size(), 2u);
    // Begin issues D3DISSUE_BEGIN, 2, and End issues D3DISSUE_END, 1.
    EXPECT_NE(issues[0].find("0x2"), std::string::npos);
    EXPECT_NE(issues[1].find("0x1"), std::string::npos);
    // The count is fetched as four bytes with D3DGETDATA_FLUSH, 1, which pushes pending commands
    // on so that the result can arrive.
    EXPECT_NE(script->Calls("GetData(").back().find(",4,0x1)"), std::string::npos);

    // Added only after the first query exists, as support is checked when a query is created.
    script->unsupportedQueries.insert(pf::D3DQUERYTYPE_OCCLUSION);
    try {
        zo::GfxOcclusionQuery refused(Device());
        ADD_FAILURE() << "made";
    } catch (const zo::DXException& e) {
        EXPECT_NE(std::string(e.what()).find("Error (file = dxQuery, line = 9)"), std::string::npos) << e.what();
    }
}

TEST_F(SurfacePixelsTest, DirectDrawReportsTheScriptedVideoMemory)
{
    script->videoMemoryTotal = 64u << 20;
    // No free memory is a valid answer and has to come through as 0 beside a total of 67108864
    // bytes.
    script->videoMemoryFree = 0;
    {
        pf::RecordingDirectDrawScope scope(script);
        program->lines.clear();
        zo::GfxDraw2D draw;
        EXPECT_EQ(draw.driverCaps.dwSize, 380u);
        EXPECT_EQ(draw.driverCaps.dwVidMemTotal, 64u << 20);
        EXPECT_EQ(draw.driverCaps.dwVidMemFree, 0u);
        EXPECT_EQ(program->lines, (std::vector<std::u16string>{u"Creating DirectDraw7...", u"^2Ok\n"}));
    }
    // The cases follow the order of the steps: load the library, find the entry point, create the
    // object, read its capabilities. Each lets the earlier steps succeed and expects the text of
    // the one that fails.
    struct Case {
        bool missing, entryMissing;
        const char* failure;
        const char* text;
    } cases[] = {
        {true, false, "", "Failed to load ddraw.dll"},
        {false, true, "", "Failed to get DirectDrawCreateEx"},
        {false, false, "DirectDrawCreateEx", "Failed to create DirectDraw7"},
        {false, false, "GetCaps", "Failed to get DirectDraw7 caps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        script->directDrawMissing = c.missing;
        script->directDrawEntryMissing = c.entryMissing;
        // Entries stay in the script until removed. The creation failure of the third case would
        // otherwise stop the fourth before it reached GetCaps.
        script->failures.clear();
        if (*c.failure)
            script->failures[c.failure] = pf::E_FAIL;
        pf::RecordingDirectDrawScope scope(script);
        try {
            zo::GfxDraw2D draw;
            ADD_FAILURE() << "made";
        } catch (const x::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
}

// Texels at their centres, with each level's texel size: red carries u, green v and blue
// the texel width.
class CentreTexture : public zo::ProcTexture {
public:
    // Writes its own arguments into the colour, so reading a texel back shows which position and
    // size it was asked for. Alpha is constantly 1, which becomes 0xFF.
    x::Color4_<float> GetTexel(const x::Vector2_<float>& at, const x::Vector2_<float>& size) override
    {
        ++calls;
        return {at.x, at.y, size.x, 1.0f};
    }
    int calls = 0;
};

TEST_F(SurfacePixelsTest, ProcTextureFillsEveryLevelAtTexelCentres)
{
    x::H<CentreTexture> texture(new CentreTexture);
    texture->Create(4, 2, pf::D3DFMT_A8R8G8B8);
    ASSERT_NE(texture->GetInterface(), nullptr);
    auto* plain = static_cast<pf::IDirect3DTexture9*>(texture->GetInterface());
    ASSERT_EQ(plain->GetLevelCount(), 3u);
    // The levels are 4x2, 2x1 and 1x1, and each texel is asked for once.
    EXPECT_EQ(texture->calls, 8 + 2 + 1);
    // A centre is (index + 0.5) / level size: texel (3, 1) of level 0 gives 3.5 / 4 = 0.875 and
    // 1.5 / 2 = 0.75. The width is 1 / 4 on level 0 and doubles with each level.
    struct Case {
        uint32_t level, x, y;
        float u, v, width;
    } cases[] = {
        {0, 0, 0, 0.125f, 0.25f, 0.25f}, {0, 3, 1, 0.875f, 0.75f, 0.25f},
        {1, 1, 0, 0.75f, 0.5f, 0.5f},    {2, 0, 0, 0.5f, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        pf::D3DLOCKED_RECT locked{};
        ASSERT_EQ(plain->LockRect(c.level, &locked, nullptr, 0), pf::D3D_OK);
        uint32_t texel;
        std::memcpy(&texel, static_cast<uint8_t*>(locked.pBits) + c.y * locked.Pitch + c.x * 4, 4);
        plain->UnlockRect(c.level);
        // A tolerance of one step covers the conversion to 8 bits, for example 0.125 * 255 =
        // 31.875.
        EXPECT_NEAR(double((texel >> 16) & 0xFF), c.u * 255, 1.0);
        EXPECT_NEAR(double((texel >> 8) & 0xFF), c.v * 255, 1.0);
        EXPECT_NEAR(double(texel & 0xFF), c.width * 255, 1.0);
        EXPECT_EQ(texel >> 24, 0xFFu);
    }
    texture->calls = 0;
    texture->Fill();   // again, in place
    EXPECT_EQ(texture->calls, 11);
}

TEST_F(SurfacePixelsTest, MonochromeAndAFailedCreation)
{
    x::H<zo::utilbind::ProcMonochromeTexture> mono(new zo::utilbind::ProcMonochromeTexture({1, 0, 0, 1}));
    // No Create call comes before this: the constructor itself makes the texture and fills it.
    ASSERT_NE(mono->GetInterface(), nullptr);
    pf::D3DSURFACE_DESC desc{};
    static_cast<pf::IDirect3DTexture9*>(mono->GetInterface())->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Format, pf::D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, pf::D3DPOOL_MANAGED);

    // Set after the monochrome texture is made, so that only the creation below fails.
    script->failures["CreateTexture"] = pf::D3DERR_OUTOFVIDEOMEMORY;
    x::H<CentreTexture> texture(new CentreTexture);
    try {
        texture->Create(4, 4, pf::D3DFMT_A8R8G8B8);
        ADD_FAILURE() << "made";
    } catch (const zo::DXException& e) {
        EXPECT_NE(std::string(e.what()).find("Error (file = zoTexture, line = 23)"), std::string::npos) << e.what();
    }
    EXPECT_EQ(texture->GetInterface(), nullptr);
    // Filling starts only after the texture was created, so a failed creation asks for no texel.
    EXPECT_EQ(texture->calls, 0);
}

} // namespace
