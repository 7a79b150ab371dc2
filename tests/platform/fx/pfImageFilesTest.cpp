/*
 * Saves a patterned texture in each file format, loads it again and compares texels, then feeds
 * the readers hand-built files, both valid and damaged. Most tests follow one path: Save or a byte
 * string gives the file, GetImageInfoFromFileInMemory describes it, Load makes a texture, and
 * Texels turns that into 32-bit ARGB values to compare. The tests own the textures and surfaces
 * they obtain and release them. The corrupt-file test also uses the fixture's script_, which
 * records device calls, to show that a refused file creates no texture.
 */
#include "tests/platform/fx/pfImageFixture.h"
#include "tests/support/TempFolder.h"

#include <cmath>

// Every file format written from a surface and read back, the information of each, and
// the files a reader must refuse.
namespace {

using namespace pf;
using test::ImageTest;
using test::Pattern;

// A 24-bit BMP row of 7 texels takes 21 bytes and is padded to 24, so a reader that ignored the
// padding would shift every following row.
constexpr uint32_t kWidth = 7, kHeight = 5;   // odd sides: no row of any format lines up by chance

struct FormatCase {
    D3DXIMAGE_FILEFORMAT format;
    D3DFORMAT infoFormat;      // what the information calls the file's texels
    // False where the file has no alpha to give back; such a file must read as fully opaque.
    bool keepsAlpha;
    int tolerance;             // of one 8-bit channel
};
const FormatCase kFormats[] = {
//    file         info format                alpha  tolerance
    { D3DXIFF_BMP, D3DFMT_R8G8B8,             false, 0 },
    { D3DXIFF_DIB, D3DFMT_R8G8B8,             false, 0 },
    { D3DXIFF_JPG, D3DFMT_R8G8B8,             false, 32 },   // lossy, over steep gradients
    { D3DXIFF_TGA, D3DFMT_A8R8G8B8,           true,  0 },
    { D3DXIFF_PNG, D3DFMT_A8R8G8B8,           true,  0 },
    { D3DXIFF_DDS, D3DFMT_A8R8G8B8,           true,  0 },
    { D3DXIFF_PPM, D3DFMT_R8G8B8,             false, 0 },
    { D3DXIFF_HDR, D3DFMT_A32B32G32R32F,      false, 2 },    // shared exponent, and the float to byte of reading
    { D3DXIFF_PFM, D3DFMT_A32B32G32R32F,      false, 0 },
};

TEST_F(ImageTest, EveryFormatIsWrittenAndReadBack)
{
    IDirect3DTexture9* source = MakeTexture(kWidth, kHeight, Pattern);
    const std::vector<uint32_t> expected = Texels(source);
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.format);
        const std::vector<uint8_t> file = Save(source, c.format);
        ASSERT_FALSE(file.empty());

        ImageInfo info;
        std::string error;
        ASSERT_EQ(GetImageInfoFromFileInMemory(file.data(), uint32_t(file.size()), &info, &error), D3D_OK) << error;
        EXPECT_EQ(info.Width, kWidth);
        EXPECT_EQ(info.Height, kHeight);
        EXPECT_EQ(info.Depth, 1u);
        EXPECT_EQ(info.MipLevels, 1u);
        EXPECT_EQ(info.Format, c.infoFormat);
        EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
        // A DIB is a BMP file: it reads as one.
        EXPECT_EQ(info.ImageFileFormat, c.format == D3DXIFF_DIB ? D3DXIFF_BMP : c.format);

        IDirect3DTexture9* back = Load(file);
        ASSERT_NE(back, nullptr);
        std::vector<uint32_t> want = expected;
        // The source pattern may hold any alpha, so the expectation is made opaque for these
        // formats: 0x40102030 would become 0xFF102030, its colour unchanged.
        if (!c.keepsAlpha)
            for (uint32_t& t : want)
                t |= 0xFF000000;
        EXPECT_LE(Difference(Texels(back), want), c.tolerance);
        back->Release();
    }
    source->Release();
}

TEST_F(ImageTest, FloatFilesKeepValuesBeyondOne)
{
    // A float surface with a value above 1 and a negative one survives PFM exactly.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 1, 1, 0, D3DFMT_A32B32G32R32F, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    // Two texels of four channels. Alpha is 1 in both because PFM stores colour only and a float
    // texture reads it back as 1; any other alpha would not survive. One third has no exact binary
    // form, so it shows that the bits are kept and not rounded through text or bytes.
    const float texels[8] = {3.5f, -0.25f, 0.125f, 1.0f, 100.0f, 0.0f, 1.0f / 3.0f, 1.0f};
    std::memcpy(locked.pBits, texels, sizeof texels);
    texture->UnlockRect(0);
    const std::vector<uint8_t> file = Save(texture, D3DXIFF_PFM);
    texture->Release();

    // The float format is asked for explicitly, since an 8-bit texture could hold neither 3.5 nor
    // -0.25.
    IDirect3DTexture9* back = Load(file, D3DFMT_A32B32G32R32F);
    ASSERT_NE(back, nullptr);
    back->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    float read[8];
    std::memcpy(read, locked.pBits, sizeof read);
    back->UnlockRect(0);
    back->Release();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(read[i], texels[i]) << i;
}

TEST_F(ImageTest, GreyFilesReadAsLuminance)
{
    // A grey PFM ("Pf") of 2 by 1, little-endian, bottom row first.
    std::string pfm = "Pf\n2 1\n-1\n";
    // As bytes these are 0.25 * 255 = 63.75, rounded to 64 or 0x40, and 0.75 * 255 = 191.25,
    // rounded to 191 or 0xBF. The grey is repeated in red, green and blue, with alpha at 0xFF. The
    // negative scale in the header marks the floats as little-endian.
    const float values[2] = {0.25f, 0.75f};
    pfm.append(reinterpret_cast<const char*>(values), sizeof values);
    ImageInfo info;
    ASSERT_EQ(GetImageInfoFromFileInMemory(pfm.data(), uint32_t(pfm.size()), &info), D3D_OK);
    EXPECT_EQ(info.Format, D3DFMT_R32F);
    const std::vector<uint8_t> file(pfm.begin(), pfm.end());
    IDirect3DTexture9* texture = Load(file);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Texels(texture), (std::vector<uint32_t>{0xFF404040, 0xFFBFBFBF}));
    texture->Release();
}

TEST_F(ImageTest, SixteenBitPortableMapsReadInTheirOwnChannels)
{
    // Grey and colour, 2 by 1, big-endian words; the short grey file is the one that read
    // past its decoder's buffer: stb hands out 8-bit wide texels as 16-bit ones.
    struct Case {
        const char* name;
        // The rows with escaped texels pass their length because a plain literal would end at its
        // first zero byte, and the P6 texels contain some. The lengths are a 13-byte header plus
        // the words: 13 + 4 = 17 for two grey texels, 13 + 12 = 25 for two of three channels. A
        // new row needs its length counted the same way.
        std::string file;
        D3DFORMAT format;
        std::vector<uint32_t> texels;
    } cases[] = {
        {"P5", std::string("P5 2 1 65535\n\x40\x40\xC0\xC0", 17), D3DFMT_L16, {0xFF404040, 0xFFC0C0C0}},
        {"P6", std::string("P6 2 1 65535\n\xFF\xFF\x80\x80\x00\x00\x00\x00\x40\x40\x20\x20", 25),
         D3DFMT_A16B16G16R16, {0xFFFF8000, 0xFF004020}},
        {"P5 of a large side", std::string("P5 32 3 65535\n") + std::string(32 * 3 * 2, '\x80'), D3DFMT_L16,
         std::vector<uint32_t>(32 * 3, 0xFF808080)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info;
        ASSERT_EQ(GetImageInfoFromFileInMemory(c.file.data(), uint32_t(c.file.size()), &info), D3D_OK);
        EXPECT_EQ(info.Format, c.format);
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PPM);
        IDirect3DTexture9* texture = Load(std::vector<uint8_t>(c.file.begin(), c.file.end()));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(Texels(texture), c.texels);
        texture->Release();
    }
}

TEST_F(ImageTest, SavesARectangleToAFileThatReplacesTheOldOne)
{
    test::TempFolder folder;
    folder.Write("shot.png", std::string("an older file"));
    const std::string path = folder.Native("shot.png");
    IDirect3DTexture9* texture = MakeTexture(kWidth, kHeight, Pattern);
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    // Right and bottom are exclusive: columns 2 to 4 and rows 1 to 3, nine texels in all.
    const RECT rect{2, 1, 5, 4};
    ASSERT_EQ(SaveSurfaceToFile(path, D3DXIFF_PNG, surface, nullptr, &rect), D3D_OK);
    // One column too far: the right edge of 8 lies beyond the width of 7.
    const RECT outside{2, 1, 8, 4};
    // Both failing saves come after the good one and before the file is read, so the comparison
    // below also shows that a refused save leaves the existing file as it was.
    EXPECT_EQ(SaveSurfaceToFile(path, D3DXIFF_PNG, surface, nullptr, &outside), D3DERR_INVALIDCALL);
    EXPECT_EQ(SaveSurfaceToFile(folder.Native("missing/shot.png"), D3DXIFF_PNG, surface, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    surface->Release();

    const std::vector<uint8_t> file = folder.Read("shot.png");
    IDirect3DTexture9* back = Load(file);
    ASSERT_NE(back, nullptr);
    std::vector<uint32_t> want;
    for (uint32_t y = 1; y < 4; ++y)
        for (uint32_t x = 2; x < 5; ++x)
            want.push_back(Pattern(x, y));
    EXPECT_EQ(Texels(back), want);
    // No temporary file may stay beside the target once the save is done.
    EXPECT_FALSE(folder.Exists("shot.png.tmp"));
    back->Release();
    texture->Release();
}

// A literal passed here becomes a string only up to its first zero byte, so file contents with
// zeros in them need another way in.
std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Takes the file by value, so the caller's copy stays whole for further cases. A size beyond the
// file's would pad it with zeros instead of cutting it.
std::vector<uint8_t> Cut(std::vector<uint8_t> file, size_t size)
{
    file.resize(size);
    return file;
}

TEST_F(ImageTest, CorruptFilesAreRefusedWithTheirReason)
{
    IDirect3DTexture9* source = MakeTexture(kWidth, kHeight, Pattern);
    const std::vector<uint8_t> png = Save(source, D3DXIFF_PNG), dds = Save(source, D3DXIFF_DDS),
                               bmp = Save(source, D3DXIFF_BMP), jpg = Save(source, D3DXIFF_JPG);
    source->Release();

    // The common start for the DDS cases: 4 by 4 texels of 4 bytes, 64 bytes in all. Each builder
    // below then changes just the fields its case is about, so that the reason reported can be
    // traced to them.
    auto dds4x4 = [] {
        test::DdsBuilder b;
        b.texels.assign(4 * 4 * 4, 0x80);
        return b;
    };
    test::DdsBuilder zeroWide = dds4x4(), huge = dds4x4(), mips = dds4x4(), fourCC = dds4x4(), dx10 = dds4x4(),
                     faces = dds4x4(), header = dds4x4(), masks = dds4x4(), both = dds4x4(), volume = dds4x4();
    zeroWide.width = 0;
    huge.width = 20000;
    mips.mips = 4;   // 4 by 4 has three levels
    fourCC.pixelFlags = 0x4;
    fourCC.fourCC = MakeFourCC('A', 'T', 'I', '2');
    dx10.pixelFlags = 0x4;
    dx10.fourCC = MakeFourCC('D', 'X', '1', '0');
    faces.caps2 = 0x200 | 0x400 | 0x800;   // a cube map of two faces
    header.headerSize = 120;
    masks.masks[0] = 0x7F0000;
    // All six face bits, 0x400 to 0x8000, are set, so the cube map is complete and the complaint
    // has to be about its being a volume as well.
    both.caps2 = 0x200 | 0xFC00 | 0x200000;
    both.depth = 1;
    volume.caps2 = 0x200000;
    volume.depth = 2;   // wants twice the texels the file has

    // A BMP header claiming 16384 by 16384 with 24 bits, and a TGA claiming as much with RLE.
    std::vector<uint8_t> bigBmp = bmp;
    // Width is stored at byte 18 and height at byte 22, each as four little-endian bytes: 00 40 00
    // 00 is 0x4000, or 16384. That is the largest side allowed, so the limit on sides does not
    // catch it; the refusal must come from comparing the claimed size, about 805 million bytes at
    // 3 per texel, with the file's.
    for (size_t at : {18u, 22u}) {
        bigBmp[at] = 0x00;
        bigBmp[at + 1] = 0x40;
        bigBmp[at + 2] = bigBmp[at + 3] = 0;
    }
    const std::vector<uint8_t> bigTga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x40, 0x00, 0x40, 24, 0,
                                         0xFF, 1, 2, 3};

    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        // Matched anywhere in the message, so a case pins the cause but not the full wording.
        const char* reason;   // a part of it
    } cases[] = {
        {"empty", {}, ""},
        {"unknown bytes", Bytes("hello, this is no image at all"), "not an image file"},
        {"DDS magic only", Bytes("DDS "), "ends inside its header"},
        {"DDS header cut", Cut(dds, 100), "ends inside its header"},
        {"DDS texels cut", Cut(dds, dds.size() - 1), "ends before its texel data"},
        {"DDS header size", header.Build(), "wrong size"},
        {"DDS no width", zeroWide.Build(), "no texels"},
        {"DDS too wide", huge.Build(), "larger than 16384"},
        {"DDS too many mips", mips.Build(), "more mip levels"},
        {"DDS unknown FourCC", fourCC.Build(), "unsupported FourCC 'ATI2'"},
        {"DDS extended header", dx10.Build(), "DX10"},
        {"DDS cube of two faces", faces.Build(), "six faces"},
        {"DDS cube and volume", both.Build(), "both a cube map and a volume"},
        {"DDS volume cut", volume.Build(), "ends before its texel data"},
        {"DDS unknown masks", masks.Build(), "no format has 32 bits"},
        {"PFM no size", Bytes("PF\n"), "cut short"},
        {"PFM side 0", Bytes("PF\n0 4\n-1\n"), "from 1 to 16384"},
        {"PFM side too large", Bytes("PF\n16385 1\n-1\n"), "from 1 to 16384"},
        {"PFM side not a number", Bytes("PF\n4x 4\n-1\n"), "from 1 to 16384"},
        {"PFM scale 0", Bytes("PF\n1 1\n0\n"), "scale"},
        {"PFM scale text", Bytes("PF\n1 1\nabc\n"), "scale"},
        {"PFM texels cut", Bytes("PF\n2 2\n-1\n0123456789"), "ends before its texel data"},
        {"PFM header only", Bytes("PF\n2 2\n-1.0"), "ends after its header"},
        // Not another format's complaint ("bad png sig"), nor stb's "unknown image type".
        {"PNG cut", Cut(png, png.size() / 2), "PNG: the file ends early"},
        {"JPG cut", Cut(jpg, 40), "JPG: the file ends early"},
        {"JPG cut in its data", Cut(jpg, jpg.size() - 20), "JPG: the file ends early"},
        // The 16-bit one of 15 bytes once read past stb's buffer; neither leaves texels unread.
        {"PGM texels cut", Bytes("P5 32 30 65535\n"), "PPM: the file ends before its texel data"},
        {"PPM texels cut", Bytes("P6 # two\n2 1 255\n\x01\x02\x03\x04\x05"),
         "PPM: the file ends before its texel data"},
        {"BMP too large", bigBmp, "larger than its file"},
        {"TGA too large", bigTga, "larger than its file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info;
        std::string infoError, loadError;
        const HResult infoResult =
            GetImageInfoFromFileInMemory(c.file.data(), uint32_t(c.file.size()), &info, &infoError);
        IDirect3DTexture9* texture = nullptr;
        // The same bytes go through the full load, with size and mip levels left to the defaults,
        // so that both entry points can be compared.
        const HResult loadResult = CreateTextureFromFileInMemoryEx(
            device_, c.file.data(), uint32_t(c.file.size()), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
            D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture, &loadError);
        EXPECT_TRUE(FAILED(loadResult));
        EXPECT_EQ(texture, nullptr);
        EXPECT_NE(loadError.find(c.reason), std::string::npos) << loadError;
        // An empty file counts as a bad argument rather than bad data, hence the different code,
        // and its message is not compared with the loader's.
        if (c.file.empty()) {
            EXPECT_EQ(infoResult, D3DERR_INVALIDCALL);
            continue;
        }
        // Reading only the information of a file whose texels are cut short may succeed.
        if (std::string(c.reason).find("texel data") == std::string::npos &&
            std::string(c.reason).find("ends early") == std::string::npos) {
            // Whatever is wrong in the header must be found without decoding texels, and reported
            // in the same words by both calls. "larger than its file" is held to this, while "DDS
            // texels cut" and "PNG cut" are exempt by the phrases in their reasons.
            EXPECT_EQ(infoResult, D3DXERR_INVALIDDATA);
            EXPECT_EQ(infoError, loadError);
        }
    }
    // Every refusal must therefore come before the device is asked for a texture, even where the
    // header is sound and only the texels are short.
    EXPECT_EQ(script_->Calls("CreateTexture").size(), 1u);   // the source's alone
}

} // namespace
