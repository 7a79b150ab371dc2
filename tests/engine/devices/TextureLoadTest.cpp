// Textures loaded from image files: the detail halvings and prepared copies, the sizes
// the device takes, the scored format search with its log line, sharing by name, the
// quality switches and the errors of a file that does not load.
#include "tests/engine/devices/TextureFixture.h"

#include "base/xException.h"
#include "engine/devices/zoSurfacePropertiesMap.h"
#include "engine/frame/zoDXException.h"
#include "platform/fx/pfImage.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

using test::TextureFixture;
using test::U;

namespace {

// Writes small image files into the fixture's folder, loads them as textures under chosen settings
// and device limits, and checks the size, format, level count, log lines and errors that result.
// Settings and limits have to be in place before a load, since they shape the texture as it is
// made. Two ways of loading are used: Load goes through LoadTexture, which shares textures by
// name, while tests that read one file several times call Load on a new texture to get a fresh
// result. The recording backend supplies the refused formats and failures, and the program's log
// shows which format was picked.
class TextureLoadTest : public TextureFixture {
protected:
    // An image file of the size, A8R8G8B8 (alpha) or X8R8G8B8 (none) before it is written.
    std::vector<uint8_t> ImageFile(uint32_t width, uint32_t height, pf::D3DXIMAGE_FILEFORMAT fileFormat,
                                   bool alpha = false)
    {
        pf::IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(Device().GetInterface()->CreateOffscreenPlainSurface(
                      width, height, alpha ? pf::D3DFMT_A8R8G8B8 : pf::D3DFMT_X8R8G8B8, pf::D3DPOOL_SYSTEMMEM,
                      &surface, nullptr),
                  pf::D3D_OK);
        pf::D3DLOCKED_RECT locked{};
        surface->LockRect(&locked, nullptr, 0);
        // Red grows by 7 a column and green by 5 a row, each cut to a byte, over a fixed blue of
        // 0x40. At x = 2, y = 1 an opaque image holds 0xFF0E0540. Rows are found through Pitch, as
        // they may be padded.
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                    (alpha ? 0x80000000u : 0xFF000000u) | (x * 7 & 0xFF) << 16 | (y * 5 & 0xFF) << 8 | 0x40;
        surface->UnlockRect();
        std::vector<uint8_t> file;
        EXPECT_EQ(pf::SaveSurfaceToFileInMemory(&file, fileFormat, surface, nullptr, nullptr), pf::D3D_OK);
        // The file bytes are a copy of their own, so the surface can go before they are returned.
        surface->Release();
        return file;
    }
    x::H<zo::Texture> Load(const std::string& name)
    {
        x::H<zo::Texture> texture;
        zo::LoadTexture(texture, U(name), false, true);
        return texture;
    }
    // A failed assertion here ends this helper alone; the calling test goes on with the setting
    // unchanged.
    void Set(const char16_t* name, const char16_t* value)
    {
        auto* var = environment->FindVar<x::script::StringVar>(name);
        ASSERT_NE(var, nullptr);
        var->Set(value);
    }
    // Level 0 of the texture: width, height, format; and its level count.
    pf::D3DSURFACE_DESC Level0(zo::Texture& texture)
    {
        pf::D3DSURFACE_DESC desc{};
        // The cast holds for plain textures, not for cubes or volumes. Without a Direct3D object
        // the description stays all zeros.
        auto* plain = static_cast<pf::IDirect3DTexture9*>(texture.GetInterface());
        EXPECT_NE(plain, nullptr);
        if (plain)
            plain->GetLevelDesc(0, &desc);
        return desc;
    }
    uint32_t Levels(zo::Texture& texture) { return texture.GetInterface()->GetLevelCount(); }
    // The log lines that name the file's format and the one chosen for the texture, such as
    // "A8R8G8B8 -> DXT5".
    std::vector<std::u16string> FormatLines() const { return program->Holding(u" -> "); }
};

// Each side goes up to a power of two, 300 by 200 becoming 512 by 256, and is then halved: twice
// for low, giving 128 by 64, and three times for very_low, giving 64 by 32. Three halvings would
// take the 16 of tiny.png to 2, but a side stops at 4.
TEST_F(TextureLoadTest, DetailHalvingsAndPowersOfTwo)
{
    folder.Write("wood.jpg", ImageFile(300, 200, pf::D3DXIFF_JPG));
    folder.Write("tiny.png", ImageFile(16, 16, pf::D3DXIFF_PNG));
    struct Case {
        const char* file;
        const char16_t* detail;
        uint32_t width, height;
    } cases[] = {
        {"wood.jpg", u"high", 512, 256},
        {"wood.jpg", u"low", 128, 64},
        {"wood.jpg", u"very_low", 64, 32},
        {"tiny.png", u"very_low", 4, 4},   // never below 4 a side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + test::Narrow(c.detail));
        Set(u"gfx:texDetail", c.detail);
        // A new texture for every case: the same file name would otherwise give back the texture
        // already loaded under another detail.
        x::H<zo::Texture> texture(new zo::Texture);
        texture->Load(U(c.file).c_str());
        const pf::D3DSURFACE_DESC desc = Level0(*texture);
        EXPECT_EQ(desc.Width, c.width);
        EXPECT_EQ(desc.Height, c.height);
        EXPECT_EQ(texture->GetKind(), zo::Texture::kPlain);
        EXPECT_EQ(texture->GetWidth(), c.file[0] == 'w' ? 300 : 16);   // the file's own size
    }
}

TEST_F(TextureLoadTest, APreparedSmallerCopyIsTakenAsItIs)
{
    folder.Write("wood.jpg", ImageFile(256, 128, pf::D3DXIFF_JPG));
    folder.Write("wood.1.jpg", ImageFile(64, 32, pf::D3DXIFF_JPG));
    // Medium stands for one halving, which would make 128 of the full file's 256. A width of 64
    // shows that wood.1.jpg was used, and that it was not halved again.
    Set(u"gfx:texDetail", u"medium");
    x::H<zo::Texture> texture = Load("wood.jpg");
    EXPECT_EQ(Level0(*texture).Width, 64u);
    // The texture keeps the name it was asked for, not the name of the smaller copy.
    EXPECT_EQ(texture->GetName(), u"wood.jpg");
    Set(u"gfx:texDetail", u"low");   // no wood.2.jpg: the full file, halved twice
    // Loaded apart from the shared texture, which still holds the medium version under this name.
    // Two halvings take 256 by 128 to 64 by 32.
    x::H<zo::Texture> reduced(new zo::Texture);
    reduced->Load(u"wood.jpg");
    EXPECT_EQ(Level0(*reduced).Width, 64u);
    EXPECT_EQ(Level0(*reduced).Height, 32u);
}

TEST_F(TextureLoadTest, DeviceLimitsAndSquareOnly)
{
    folder.Write("wide.png", ImageFile(1024, 16, pf::D3DXIFF_PNG));
    folder.Write("flat.png", ImageFile(256, 64, pf::D3DXIFF_PNG));
    Device().caps.MaxTextureWidth = 0;   // a driver that reports 0 takes 256
    x::H<zo::Texture> wide = Load("wide.png");
    EXPECT_EQ(Level0(*wide).Width, 256u);
    // Lifts the width limit again, so the second file is shaped by the square rule alone.
    Device().caps.MaxTextureWidth = 4096;
    Device().caps.TextureCaps |= 0x20;   // square only
    x::H<zo::Texture> flat = Load("flat.png");
    EXPECT_EQ(Level0(*flat).Width, 256u);
    // The shorter side grows to the longer one, 64 to 256, so no detail is lost.
    EXPECT_EQ(Level0(*flat).Height, 256u);
}

// Refusing formats one by one shows the order among equal scores: for plain.jpg without
// compression X8B8G8R8 comes first, then X8R8G8B8, then R8G8B8. With compression on, a file with
// alpha goes to DXT5 and one without to DXT4.
TEST_F(TextureLoadTest, FormatSearchScoresAndLogLines)
{
    folder.Write("alpha.png", ImageFile(8, 8, pf::D3DXIFF_PNG, true));
    folder.Write("plain.jpg", ImageFile(8, 8, pf::D3DXIFF_JPG));
    struct Case {
        const char* file;
        const char16_t* compress;
        std::vector<uint32_t> refused;
        const char16_t* line;
    } cases[] = {
        {"alpha.png", u"on", {}, u"A8R8G8B8 -> DXT5\n"},
        {"alpha.png", u"off", {}, u"A8R8G8B8 -> A8B8G8R8\n"},   // equal scores: the later one first
        {"alpha.png", u"off", {pf::D3DFMT_A8B8G8R8}, u"A8R8G8B8 -> A8R8G8B8\n"},
        {"plain.jpg", u"on", {}, u"R8G8B8 -> DXT4\n"},
        {"plain.jpg", u"off", {}, u"R8G8B8 -> X8B8G8R8\n"},
        {"plain.jpg", u"off", {pf::D3DFMT_X8B8G8R8}, u"R8G8B8 -> X8R8G8B8\n"},
        {"plain.jpg", u"off", {pf::D3DFMT_X8B8G8R8, pf::D3DFMT_X8R8G8B8}, u"R8G8B8 -> R8G8B8\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + test::Narrow(c.line));
        Set(u"gfx:texCompress", c.compress);
        // Replaces the whole set, so refusals from the case before do not carry over.
        script->adapters[0].refusedFormats = std::set<uint32_t>(c.refused.begin(), c.refused.end());
        // Leaves this load's format line as the one to be found.
        program->lines.clear();
        x::H<zo::Texture> texture(new zo::Texture);
        texture->Load(U(c.file).c_str());
        EXPECT_EQ(FormatLines(), std::vector<std::u16string>{c.line});
    }
    // The scores of the last search stay with the device, best last; among equal
    // scores the table's later format is tried first.
    const auto& scores = Device().formatScores;
    // The found entry is used without a check, so this is for formats that are in the score list.
    auto score = [&](pf::D3DFORMAT f) {
        return std::find_if(scores.begin(), scores.end(), [f](const auto& s) { return s.first == f; })->second;
    };
    EXPECT_EQ(score(pf::D3DFMT_R8G8B8), 7);
    EXPECT_EQ(score(pf::D3DFMT_X8R8G8B8), 7);
    EXPECT_EQ(score(pf::D3DFMT_X8B8G8R8), 7);
    // The last case ran with compression off, which puts DXT4 one point behind the uncompressed
    // formats.
    EXPECT_EQ(score(pf::D3DFMT_DXT4), 6);
    EXPECT_EQ(score(pf::D3DFMT_DXT1), 0);   // its one alpha bit costs the alpha match
    EXPECT_EQ(score(pf::D3DFMT_L8), -1);         // 8 colour bits or fewer
    // The list is sorted upwards and tried from its end, so the last entry is the first choice.
    EXPECT_EQ(scores.back().first, pf::D3DFMT_X8B8G8R8);
}

TEST_F(TextureLoadTest, NoFormatTheDeviceTakes)
{
    folder.Write("plain.jpg", ImageFile(8, 8, pf::D3DXIFF_JPG));
    std::set<uint32_t> all;
    // The score list holds the formats the search can choose from, so refusing each of them leaves
    // it nothing to pick.
    for (const auto& entry : Device().formatScores)
        all.insert(entry.first);
    script->adapters[0].refusedFormats = all;
    try {
        Load("plain.jpg");
        ADD_FAILURE() << "loaded";
    } catch (const x::Exception& e) {
        // The full text is compared: the prefix with the file name, then the cause thrown while
        // loading.
        EXPECT_EQ(std::string(e.what()), "Error loading plain.jpg. Texture::Load() - failed to find good format");
    }
}

TEST_F(TextureLoadTest, DdsKeepsItsFormat)
{
    folder.Write("keep.dds", ImageFile(8, 8, pf::D3DXIFF_DDS, true));
    // Both settings would change the format of another file, as alpha.png turning into DXT5 shows.
    // A DDS file passes them by.
    Set(u"gfx:texCompress", u"on");
    Set(u"gfx:texQuality", u"16 bit");
    x::H<zo::Texture> texture = Load("keep.dds");
    EXPECT_EQ(Level0(*texture).Format, pf::D3DFMT_A8R8G8B8);
    EXPECT_EQ(FormatLines(), std::vector<std::u16string>{u"A8R8G8B8 -> A8R8G8B8\n"});
}

// A DDS file of 4 by 4 images in A8R8G8B8, one level each: six cube faces, or the
// slices of a volume.
std::vector<uint8_t> ArgbDds(uint32_t caps2, uint32_t depth, int images)
{
    std::vector<uint8_t> file{'D', 'D', 'S', ' '};
    // Appends a value as four bytes, lowest first, whatever the byte order of the machine.
    auto put = [&file](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file.push_back(uint8_t(v >> (8 * i)));
    };
    // The header's own size: the 31 values put from here up to the pixels make 124 bytes.
    put(124);
    // caps, height, width, pixel format, mip count, and the depth for a volume
    put(0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | (depth ? 0x800000 : 0));
    put(4);        // height
    put(4);        // width
    // One row is 4 texels of 4 bytes.
    put(16);       // pitch
    put(depth);    // depth
    put(1);        // mip levels
    for (int i = 0; i < 11; ++i)
        put(0);
    put(32);
    put(0x40 | 0x1);   // RGB with alpha
    put(0);
    put(32);
    put(0x00FF0000);
    put(0x0000FF00);
    put(0x000000FF);
    put(0xFF000000);
    put(0x1000 | 0x8);   // texture, complex
    put(caps2);
    put(0);
    put(0);
    put(0);
    // Each image is one solid colour whose blue is its number times 40. Six images reach 200,
    // which still fits a byte. The count has to agree with the header, six for a cube or the depth
    // for a volume, or the file would be too short.
    for (int image = 0; image < images; ++image)
        for (int texel = 0; texel < 16; ++texel)
            put(0xFF000000u | uint32_t(image * 40));
    return file;
}

// Depth 0 also leaves the depth flag out of the header.
std::vector<uint8_t> CubeDds()
{
    return ArgbDds(0x200 | 0xFC00, 0, 6);   // a cube map with all six faces
}

TEST_F(TextureLoadTest, CubeMapsFromDdsFiles)
{
    folder.Write("sky.dds", CubeDds());
    x::H<zo::Texture> cube = Load("sky.dds");
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->GetKind(), zo::Texture::kCube);
    ASSERT_NE(cube->GetInterface(), nullptr);
    EXPECT_EQ(cube->GetInterface()->GetType(), pf::D3DRTYPE_CUBETEXTURE);
    EXPECT_EQ(cube->GetWidth(), 4);
    // Cube maps write the same format line as plain textures.
    EXPECT_EQ(FormatLines(), std::vector<std::u16string>{u"A8R8G8B8 -> A8R8G8B8\n"});
    int32_t pitch = 0;
    void* bits = nullptr;
    EXPECT_THROW(cube->LockRect(nullptr, pitch, bits), zo::DXException);   // level 0 is a plain texture's
}

TEST_F(TextureLoadTest, VolumesFromDdsFilesKeepTheirSlices)
{
    // Depth 4 goes into the header along with its flag, and four images follow as the slices.
    folder.Write("fog.dds", ArgbDds(0x200000, 4, 4));
    x::H<zo::Texture> volume = Load("fog.dds");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->GetKind(), zo::Texture::kVolume);
    ASSERT_NE(volume->GetInterface(), nullptr);
    EXPECT_EQ(volume->GetInterface()->GetType(), pf::D3DRTYPE_VOLUMETEXTURE);
    EXPECT_EQ(volume->GetWidth(), 4);
    EXPECT_EQ(volume->GetDepth(), 4);
}

TEST_F(TextureLoadTest, SharedByNameAndFoundUnderTheTextureFolders)
{
    folder.MakeFolder("textures");
    folder.Write("textures/felt.png", ImageFile(8, 8, pf::D3DXIFF_PNG));
    x::H<zo::Texture> first = Load("textures\\felt.png");
    x::H<zo::Texture> second = Load("textures\\felt.png");
    EXPECT_EQ(first, second);
    // One line for two loads: the second was answered with the texture already there, without
    // reading the file.
    EXPECT_EQ(program->Holding(u"^4textures\\felt.png loaded").size(), 1u);
    // 8, 4, 2 and 1 a side make four levels.
    EXPECT_EQ(Levels(*first), 4u);   // a full chain down to 1 by 1

    // A bare name is looked for under "textures\" while a texture loads.
    x::H<zo::Texture> bare(new zo::Texture);
    // No felt.png lies in the top folder, so finding it proves the search under "textures\".
    bare->Load(u"felt.png");
    EXPECT_EQ(Level0(*bare).Width, 8u);

    x::H<zo::Texture> untouched = first;
    // With the last argument false a missing file raises no error, and the handle keeps the
    // texture it had.
    zo::LoadTexture(untouched, u"textures\\nowhere.png", false, false);
    EXPECT_EQ(untouched, first);
    zo::LoadTexture(untouched, u";", false, true);   // an empty name loads nothing
    EXPECT_EQ(untouched, first);
}

TEST_F(TextureLoadTest, AResourceOfAnotherClassIsNotATexture)
{
    struct Other : x::RefCount, zo::Resource {};
    folder.Write("shared.png", ImageFile(8, 8, pf::D3DXIFF_PNG));
    // Held for the whole test, so the resource of the other class is still alive when the texture
    // of the same name is loaded.
    x::H<Other> other(new Other);
    other->SetName(u"shared.png");
    x::H<zo::Texture> texture = Load("shared.png");
    ASSERT_TRUE(texture);
    EXPECT_NE(texture->GetInterface(), nullptr);
    // The name now leads to the texture. Find returns a Resource pointer, so the texture is
    // converted to that base before the two are compared.
    EXPECT_EQ(zo::ResourceControl::Instance()->Find(u"shared.png"), static_cast<zo::Resource*>(texture.GetPtr()));
}

TEST_F(TextureLoadTest, QualityScopeKeepsFullSizeDepthAndOneLevelAlsoOnReload)
{
    folder.Write("ui.png", ImageFile(64, 32, pf::D3DXIFF_PNG, true));
    // Left to these settings, 64 by 32 would be halved three times to 8 by 4, then compressed or
    // cut to 16 bits.
    Set(u"gfx:texDetail", u"very_low");
    Set(u"gfx:texCompress", u"on");
    Set(u"gfx:texQuality", u"16 bit");
    // A8B8G8R8 would win the tie among equal scores. Refusing it makes A8R8G8B8 the expected
    // format.
    script->adapters[0].refusedFormats = {pf::D3DFMT_A8B8G8R8};
    x::H<zo::Texture> texture;
    {
        // The switches are off for as long as this object lives. The load has to happen inside the
        // block, and the checks after it show them back on.
        zo::NoTextureQualityScope scope;
        EXPECT_FALSE(zo::Texture::QualitySwitches().mipMapsAllowed);
        zo::LoadTexture(texture, u"ui.png", false, true);
    }
    EXPECT_TRUE(zo::Texture::QualitySwitches().mipMapsAllowed);
    EXPECT_FALSE(zo::Texture::QualitySwitches().skipCompression);
    // The first pass checks the load, the second the reload that ended the first. That reload runs
    // outside the scope, so the texture itself has to remember how it was loaded.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const pf::D3DSURFACE_DESC desc = Level0(*texture);
        EXPECT_EQ(desc.Width, 64u);
        EXPECT_EQ(desc.Height, 32u);
        EXPECT_EQ(desc.Format, pf::D3DFMT_A8R8G8B8);
        EXPECT_EQ(Levels(*texture), 1u);
        zo::ResourceControl::Instance()->ReloadAll();
    }
    // Device resets pass textures by.
    EXPECT_FALSE(texture->IsDeviceResource());
}

TEST_F(TextureLoadTest, FilesThatDoNotLoadAreNotRegistered)
{
    std::vector<uint8_t> truncated = ImageFile(8, 8, pf::D3DXIFF_PNG);
    // Cut in half, the file still begins like a PNG but ends before its data is complete.
    truncated.resize(truncated.size() / 2);
    folder.Write("half.png", truncated);
    folder.Write("noise.bmp", std::string("BM not really a bitmap"));
    struct Case {
        const char* name;
        const char* start;
    } cases[] = {
        {"half.png", "Error loading half.png. "},
        {"noise.bmp", "Error loading noise.bmp. "},
        {"missing.png", "Error loading missing.png. Failed to open file"},
        {"..\\up.png", "Error loading ..\\up.png. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x::H<zo::Texture> texture;
        try {
            // The error comes out although the handle has been set: the caller ends up with a
            // texture that has no Direct3D object.
            zo::LoadTexture(texture, U(c.name), true, true);
            ADD_FAILURE() << "loaded";
        } catch (const x::Exception& e) {
            // A search from the end limited to position 0 tests whether the message starts with
            // the expected text. What follows it is left open.
            EXPECT_EQ(std::string(e.what()).rfind(c.start, 0), 0u) << e.what();
        }
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->GetInterface(), nullptr);
        // The failed name stays free, so a later load does not get the empty texture.
        EXPECT_EQ(zo::ResourceControl::Instance()->Find(U(c.name)), nullptr);
    }
}

// The index is looked up when asked for, not stored at load: the same texture answers -1 before a
// map is set and 3 after.
TEST_F(TextureLoadTest, SurfacePropertiesIndexByName)
{
    struct Map : zo::SurfacePropertiesMap {
        int32_t Find(const std::u16string& name) const override { return name == u"felt.png" ? 3 : -1; }
    } map;
    folder.Write("felt.png", ImageFile(8, 8, pf::D3DXIFF_PNG));
    x::H<zo::Texture> texture = Load("felt.png");
    EXPECT_EQ(texture->GetSurfacePropertiesIndex(), -1);   // no map yet
    zo::SetSurfacePropertiesMap(&map);
    EXPECT_EQ(texture->GetSurfacePropertiesIndex(), 3);
    // The map is a local object, so the global pointer has to be cleared before the test returns.
    zo::SetSurfacePropertiesMap(nullptr);
}

TEST_F(TextureLoadTest, BlankTextureLocksAndGivesItsSurface)
{
    x::H<zo::Texture> blank(new zo::Texture(16, 8, pf::D3DFMT_A8R8G8B8, pf::D3DPOOL_SCRATCH, true));
    EXPECT_EQ(blank->GetWidth(), 16);
    EXPECT_EQ(blank->GetDepth(), 0);
    EXPECT_EQ(blank->GetName(), u"");
    // Left, top, right, bottom: the locked part begins at column 4 of row 2.
    const pf::RECT rect{4, 2, 8, 4};
    int32_t pitch = 0;
    void* bits = nullptr;
    blank->LockRect(&rect, pitch, bits);
    // Still the pitch of the whole row, 16 texels of 4 bytes, not that of the 4 texel wide
    // rectangle.
    EXPECT_EQ(pitch, 64);
    *static_cast<uint32_t*>(bits) = 0x12345678;
    blank->UnlockRect();
    x::H<zo::Surface> surface = blank->GetSurface();
    int32_t wholePitch = 0;
    void* whole = nullptr;
    surface->LockRect(wholePitch, whole);
    // bits pointed at the rectangle's corner, so the value landed in texel 2 * 16 + 4 = 36 of the
    // whole image. Counting 16 texels a row works because the pitch of 64 has no padding. Finding
    // it here shows that the surface shares the texture's memory.
    EXPECT_EQ(static_cast<uint32_t*>(whole)[2 * 16 + 4], 0x12345678u);
    surface->UnlockRect();

    // The backend now answers CreateTexture with this error, which the constructor has to turn
    // into an exception.
    script->failures["CreateTexture"] = pf::D3DERR_OUTOFVIDEOMEMORY;
    EXPECT_THROW(zo::Texture(4, 4, pf::D3DFMT_A8R8G8B8, pf::D3DPOOL_MANAGED, false), zo::DXException);
}

} // namespace
