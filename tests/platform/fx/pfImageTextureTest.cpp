/*
 * Loads images from memory into flat, cube and volume textures and compares the texels with values
 * worked out by hand. The usual path makes a small texture from a formula, saves it as a file,
 * releases it and loads the file with the size, format or filter under test. The cube, volume and
 * level-chain tests build DDS bytes by hand instead, because the fixture's save writes a single
 * surface. Results are read through a lock, either as 32-bit texels or as raw bytes where the
 * stored form matters.
 */
#include "tests/platform/fx/pfImageFixture.h"

#include <cmath>

// Textures made from files: sizes, chains, filters, format conversion, DXT encoding, the
// levels and faces of DDS files, and the scratch load.
namespace {

using namespace pf;
using test::ImageTest;
using test::Pattern;

// Four different channel values, alpha included, so a swapped or dropped channel changes the
// texel.
uint32_t Uniform(uint32_t, uint32_t)
{
    return 0xC0408020;
}

TEST_F(ImageTest, DefaultSizesArePowersOfTwoWithAFullChain)
{
    IDirect3DTexture9* source = MakeTexture(300, 200, Uniform);
    const std::vector<uint8_t> file = Save(source, D3DXIFF_PNG);
    source->Release();

    IDirect3DTexture9* texture = nullptr;
    ImageInfo info;
    // The default sizes round up to powers of two: 300 becomes 512 and 200 becomes 256.
    ASSERT_EQ(CreateTextureFromFileInMemoryEx(device_, file.data(), uint32_t(file.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                              D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                              D3DX_DEFAULT, 0, &info, nullptr, &texture),
              D3D_OK);
    EXPECT_EQ(info.Width, 300u);   // the file's own size
    EXPECT_EQ(info.Height, 200u);
    ASSERT_EQ(texture->GetLevelCount(), 10u);   // 512 by 256 down to 1 by 1
    for (uint32_t l = 0; l < 10; ++l) {
        SCOPED_TRACE(l);
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(l, &desc);
        // The shorter side reaches 1 first: at level 9, 256 shifts to 0 and the max holds it at 1.
        EXPECT_EQ(desc.Width, std::max(1u, 512u >> l));
        EXPECT_EQ(desc.Height, std::max(1u, 256u >> l));
        // A uniform image stays uniform through every resize and level.
        const std::vector<uint32_t> texels = Texels(texture, l);
        EXPECT_EQ(Difference(texels, std::vector<uint32_t>(texels.size(), 0xC0408020)), 0);
    }
    texture->Release();
}

TEST_F(ImageTest, SizesAndChainsAsAsked)
{
    IDirect3DTexture9* source = MakeTexture(12, 10, Uniform);
    const std::vector<uint8_t> file = Save(source, D3DXIFF_TGA);
    source->Release();
    // The first three numbers are asked for, the last three expected. From a 12 by 10 file,
    // default and 0 both round up to 16 by 16; the NONPOW2 and FROM_FILE sizes keep 12 by 10,
    // whose chain is 12, 6, 3, 1 across, so four levels. FROM_FILE as the level count gives the
    // file's own one.
    struct Case {
        uint32_t width, height, levels;
        uint32_t wantWidth, wantHeight, wantLevels;
    } cases[] = {
        {D3DX_DEFAULT, D3DX_DEFAULT, 1, 16, 16, 1},
        {0, 0, 0, 16, 16, 5},
        {D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT, 12, 10, 4},
        {D3DX_FROM_FILE, D3DX_FROM_FILE, D3DX_FROM_FILE, 12, 10, 1},
        {64, 8, 3, 64, 8, 3},
        {4, 4, 9, 4, 4, 3},        // no more levels than the chain has
        {8192, 16, 1, 4096, 16, 1},   // within the device's largest side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.height << " " << c.levels);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(CreateTextureFromFileInMemoryEx(device_, file.data(), uint32_t(file.size()), c.width, c.height,
                                                  c.levels, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
                  D3D_OK);
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, c.wantWidth);
        EXPECT_EQ(desc.Height, c.wantHeight);
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);   // the file's own, as asked by D3DFMT_UNKNOWN
        EXPECT_EQ(texture->GetLevelCount(), c.wantLevels);
        texture->Release();
    }
}

TEST_F(ImageTest, TheBoxFilterAveragesWhatEachTexelCovers)
{
    // Black and white columns: half the size averages each pair to grey; a third of the
    // size covers one and a half white columns out of three in the middle texel.
    IDirect3DTexture9* source = MakeTexture(6, 2, [](uint32_t x, uint32_t) { return x % 2 ? 0xFFFFFFFF : 0xFF000000; });
    const std::vector<uint8_t> file = Save(source, D3DXIFF_BMP);
    source->Release();
    // Two equal rows shrink to one, so the width alone decides the result. Box at 3 averages each
    // black and white pair to 127.5. Triangle at 2 takes three columns a texel: black, white,
    // black is a third, 0x55, and white, black, white two thirds, 0xAA. At 12 each column simply
    // appears twice.
    struct Case {
        uint32_t width;
        uint32_t filter;
        std::vector<uint32_t> row;
    } cases[] = {
        {3, D3DX_FILTER_BOX, {0xFF808080, 0xFF808080, 0xFF808080}},
        {2, D3DX_FILTER_TRIANGLE, {0xFF555555, 0xFFAAAAAA}},   // 1 of 3 white, then 2 of 3
        {3, D3DX_FILTER_POINT, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},   // centres at 1, 3, 5
        {12, D3DX_FILTER_BOX, {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF,
                               0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(CreateTextureFromFileInMemoryEx(device_, file.data(), uint32_t(file.size()), c.width, 1, 1, 0,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, c.filter, D3DX_DEFAULT, 0, nullptr,
                                                  nullptr, &texture),
                  D3D_OK);
        // One step is allowed because 127.5 may round to 0x7F or 0x80.
        EXPECT_LE(Difference(Texels(texture), c.row), 1);
        texture->Release();
    }
}

TEST_F(ImageTest, MipLevelsAverageTheLevelAbove)
{
    // A 2 by 2 checker of red and blue: its 1 by 1 level is their mean.
    IDirect3DTexture9* source =
        MakeTexture(2, 2, [](uint32_t x, uint32_t y) { return (x + y) % 2 ? 0xFFFF0000 : 0x000000FF; });
    const std::vector<uint8_t> file = Save(source, D3DXIFF_DDS);
    source->Release();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(CreateTextureFromFileInMemoryEx(device_, file.data(), uint32_t(file.size()), 2, 2, 0, 0, D3DFMT_A8R8G8B8,
                                              D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                              &texture),
              D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 2u);
    // Two texels of each colour: alpha, red and blue each average 255 and 0 to 127.5, rounded up
    // to 0x80. The blue texels count in full although their alpha is 0, so the mean is not
    // weighted by alpha.
    EXPECT_EQ(Texels(texture, 1), std::vector<uint32_t>{0x80800080});
    texture->Release();
}

TEST_F(ImageTest, ConvertsToEveryFormatOfTheLayer)
{
    // One colour through each format and back out through a float file.
    const uint32_t argb = 0x99CC6633;
    // In fractions this is alpha 0x99 / 255 = 0.6, red 0.8, green 0.4 and blue 0.2, the numbers
    // the table below starts from.
    IDirect3DTexture9* source = MakeTexture(4, 4, [&](uint32_t, uint32_t) { return argb; });
    const std::vector<uint8_t> file = Save(source, D3DXIFF_PNG);
    source->Release();

    // About 0.4706. The luminance formats keep only this weighted sum and give it back in red,
    // green and blue.
    const float luma = 0.8f * 0.2125f + 0.4f * 0.7154f + 0.2f * 0.0721f;
    // Wanted values are red, green, blue, alpha after reading back. Absent colour channels read as
    // 1, as does absent alpha, except that A8 gives black. With 5 bits half a step is 1/62, about
    // 0.016; with 4 bits 1/30, about 0.033. Two bits of alpha turn 0.6 * 3 = 1.8 into 2, so 0.667,
    // and one bit turns 0.6 into 1.
    struct Case {
        D3DFORMAT format;
        float want[4];
        float tolerance;   // half a step of the format's coarsest channel, and a little
    } cases[] = {
        {D3DFMT_A8R8G8B8, {0.8f, 0.4f, 0.2f, 0.6f}, 0.003f},
        {D3DFMT_X8R8G8B8, {0.8f, 0.4f, 0.2f, 1.0f}, 0.003f},
        {D3DFMT_A8B8G8R8, {0.8f, 0.4f, 0.2f, 0.6f}, 0.003f},
        {D3DFMT_X8B8G8R8, {0.8f, 0.4f, 0.2f, 1.0f}, 0.003f},
        {D3DFMT_R8G8B8, {0.8f, 0.4f, 0.2f, 1.0f}, 0.003f},
        {D3DFMT_R5G6B5, {0.8f, 0.4f, 0.2f, 1.0f}, 0.017f},
        {D3DFMT_X1R5G5B5, {0.8f, 0.4f, 0.2f, 1.0f}, 0.017f},
        {D3DFMT_A1R5G5B5, {0.8f, 0.4f, 0.2f, 1.0f}, 0.017f},
        {D3DFMT_A4R4G4B4, {0.8f, 0.4f, 0.2f, 0.6f}, 0.034f},
        {D3DFMT_A2R10G10B10, {0.8f, 0.4f, 0.2f, 0.667f}, 0.003f},
        {D3DFMT_A2B10G10R10, {0.8f, 0.4f, 0.2f, 0.667f}, 0.003f},
        {D3DFMT_A8, {0.0f, 0.0f, 0.0f, 0.6f}, 0.003f},
        {D3DFMT_L8, {luma, luma, luma, 1.0f}, 0.003f},
        {D3DFMT_A8L8, {luma, luma, luma, 0.6f}, 0.003f},
        {D3DFMT_L16, {luma, luma, luma, 1.0f}, 0.002f},
        {D3DFMT_G16R16, {0.8f, 0.4f, 1.0f, 1.0f}, 0.002f},
        {D3DFMT_A16B16G16R16, {0.8f, 0.4f, 0.2f, 0.6f}, 0.002f},
        {D3DFMT_R16F, {0.8f, 1.0f, 1.0f, 1.0f}, 0.002f},
        {D3DFMT_A16B16G16R16F, {0.8f, 0.4f, 0.2f, 0.6f}, 0.002f},
        {D3DFMT_R32F, {0.8f, 1.0f, 1.0f, 1.0f}, 0.002f},
        {D3DFMT_A32B32G32R32F, {0.8f, 0.4f, 0.2f, 0.6f}, 0.002f},
        {D3DFMT_DXT1, {0.8f, 0.4f, 0.2f, 1.0f}, 0.02f},
        {D3DFMT_DXT3, {0.8f, 0.4f, 0.2f, 0.6f}, 0.034f},
        {D3DFMT_DXT5, {0.8f, 0.4f, 0.2f, 0.6f}, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format);
        IDirect3DTexture9* texture = Load(file, c.format);
        ASSERT_NE(texture, nullptr);
        // Through the float file the texels come out as the format keeps them, alpha
        // through a second file in A32B32G32R32F.
        const std::vector<uint8_t> dds = Save(texture, D3DXIFF_DDS);
        texture->Release();
        IDirect3DTexture9* floats = Load(dds, D3DFMT_A32B32G32R32F);
        ASSERT_NE(floats, nullptr);
        D3DLOCKED_RECT locked{};
        floats->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
        // All 16 texels are the same colour, so the first one, four floats in the order red to
        // alpha, stands for the level.
        float got[4];
        std::memcpy(got, locked.pBits, sizeof got);
        floats->UnlockRect(0);
        floats->Release();
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NEAR(got[ch], c.want[ch], c.tolerance) << "channel " << ch;
    }
}

TEST_F(ImageTest, DxtEncodingRoundTripsWithinTolerance)
{
    // A smooth colour ramp along the diagonal, as DXT's four colours a block can follow,
    // and alpha down the rows.
    IDirect3DTexture9* source = MakeTexture(16, 12, [](uint32_t x, uint32_t y) {
        // x + y is at most 15 + 11 = 26, giving red 234, green 182 and blue 88, and alpha falls to
        // 123 in the last row. No channel leaves its byte, so the ramp never wraps into a jump
        // within a block.
        return (0xFF - y * 12) << 24 | ((x + y) * 9) << 16 | ((x + y) * 7) << 8 | (0xC0 - (x + y) * 4);
    });
    const std::vector<uint32_t> original = Texels(source);
    const std::vector<uint8_t> file = Save(source, D3DXIFF_PNG);
    source->Release();
    // 16 by 12 texels make 4 by 3 blocks: 12 * 8 = 96 bytes for DXT1 and 12 * 16 = 192 for the
    // others. DXT2 and DXT4 get a wider tolerance because dividing by alpha enlarges the error,
    // about 2.1 times at the lowest alpha of 123.
    struct Case {
        D3DFORMAT format;
        size_t bytes;    // of the 4 by 3 blocks
        bool alpha;
        int tolerance;   // of one channel, over smooth gradients
    } cases[] = {
        {D3DFMT_DXT1, 4 * 3 * 8, false, 12},
        {D3DFMT_DXT2, 4 * 3 * 16, true, 32},   // colour stored times alpha comes back divided by it
        {D3DFMT_DXT3, 4 * 3 * 16, true, 12},
        {D3DFMT_DXT4, 4 * 3 * 16, true, 32},
        {D3DFMT_DXT5, 4 * 3 * 16, true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format);
        IDirect3DTexture9* texture = Load(file, c.format);
        ASSERT_NE(texture, nullptr);
        const std::vector<uint8_t> dds = Save(texture, D3DXIFF_DDS);
        // 128 bytes of header, magic included, and then the blocks of the one level.
        EXPECT_EQ(dds.size(), 128 + c.bytes);
        ImageInfo info;
        ASSERT_EQ(GetImageInfoFromFileInMemory(dds.data(), uint32_t(dds.size()), &info), D3D_OK);
        EXPECT_EQ(info.Format, c.format);
        texture->Release();
        IDirect3DTexture9* back = Load(dds);
        ASSERT_NE(back, nullptr);
        std::vector<uint32_t> want = original;
        // DXT1 comes back opaque here, so the wanted texels are made opaque before alpha is
        // compared too.
        if (!c.alpha)
            for (uint32_t& t : want)
                t |= 0xFF000000;
        EXPECT_LE(Difference(Texels(back), want), c.tolerance);
        back->Release();
    }
}

TEST_F(ImageTest, Dxt2AndDxt4StoreColourPremultiplied)
{
    // Full red at alpha 0.5: the stored colour endpoints hold half red.
    IDirect3DTexture9* source = MakeTexture(4, 4, [](uint32_t, uint32_t) { return 0x80FF0000; });
    const std::vector<uint8_t> file = Save(source, D3DXIFF_PNG);
    source->Release();
    // These four formats all have 16-byte blocks with eight bytes of alpha first, so colour 0
    // starts at byte 8 in each.
    for (D3DFORMAT format : {D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
        SCOPED_TRACE(testing::Message() << format);
        IDirect3DTexture9* texture = Load(file, format);
        ASSERT_NE(texture, nullptr);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
        const auto* block = static_cast<const uint8_t*>(locked.pBits);
        const uint32_t red = (uint32_t(block[8]) | uint32_t(block[9]) << 8) >> 11;   // of colour 0, 5 bits
        texture->UnlockRect(0);
        const bool premultiplied = format == D3DFMT_DXT2 || format == D3DFMT_DXT4;
        // 0x80 / 255 * 31 is 15.6, so 16 when colour is multiplied by alpha, and 31 when it is
        // stored as given.
        EXPECT_NEAR(double(red), premultiplied ? 16.0 : 31.0, 1.0);
        texture->Release();
    }
}

std::vector<uint8_t> DxtChainFile()
{
    // A DXT1 file of 8 by 8 with its four levels, each level's bytes its own number.
    test::DdsBuilder b;
    b.width = b.height = 8;
    b.mips = 4;
    b.pixelFlags = 0x4;
    b.fourCC = MakeFourCC('D', 'X', 'T', '1');
    // 8 by 8 texels are four blocks; 4 by 4, 2 by 2 and 1 by 1 take one block each, since a block
    // is the smallest unit stored. At 8 bytes a block that is 56 bytes.
    const size_t blocks[4] = {4, 1, 1, 1};
    for (int l = 0; l < 4; ++l)
        b.texels.insert(b.texels.end(), blocks[l] * 8, uint8_t(0x10 + l));
    return b.Build();
}

TEST_F(ImageTest, DdsLevelsOfTheAskedSizeAndFormatAreCopiedAsStored)
{
    const std::vector<uint8_t> file = DxtChainFile();
    ImageInfo info;
    ASSERT_EQ(GetImageInfoFromFileInMemory(file.data(), uint32_t(file.size()), &info), D3D_OK);
    EXPECT_EQ(info.MipLevels, 4u);
    EXPECT_EQ(info.Format, D3DFMT_DXT1);

    // At half the size the file's second level becomes the first.
    IDirect3DTexture9* texture = nullptr;
    // Size and format both match what the file stores at its second level, the condition for
    // copying without decoding.
    ASSERT_EQ(CreateTextureFromFileInMemoryEx(device_, file.data(), uint32_t(file.size()), 4, 4, D3DX_DEFAULT, 0,
                                              D3DFMT_FROM_FILE, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                              nullptr, nullptr, &texture),
              D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    for (uint32_t l = 0; l < 3; ++l) {
        SCOPED_TRACE(l);
        D3DLOCKED_RECT locked{};
        texture->LockRect(l, &locked, nullptr, D3DLOCK_READONLY);
        const auto* bytes = static_cast<const uint8_t*>(locked.pBits);
        // Level l must hold the byte of file level l + 1, so 0x11, 0x12, 0x13. Checking the raw
        // block rather than its colours shows that the bytes themselves were carried over.
        EXPECT_EQ(std::count(bytes, bytes + 8, uint8_t(0x11 + l)), 8);
        texture->UnlockRect(l);
    }
    texture->Release();
}

std::vector<uint8_t> CubeFile(uint32_t caps2 = 0x200 | 0xFC00)
{
    // Six faces of 2 by 2 in A8R8G8B8, each one colour, two levels.
    test::DdsBuilder b;
    b.width = b.height = 2;
    b.mips = 2;
    b.caps2 = caps2;
    // Each face stores its whole chain before the next one starts: four texels of 2 by 2, then one
    // of 1 by 1, so five. Red rises by 40 and blue falls by 30 from face to face, up to 200 and
    // down to 50 at face 5, so two swapped faces show.
    for (uint32_t face = 0; face < 6; ++face)
        for (int texel = 0; texel < 5; ++texel) {
            const uint32_t colour = 0xFF000000 | (face * 40) << 16 | (200 - face * 30);
            for (int i = 0; i < 4; ++i)
                b.texels.push_back(uint8_t(colour >> (8 * i)));
        }
    return b.Build();
}

TEST_F(ImageTest, CubeFilesGiveTheirFacesAndOtherFilesFillEveryFace)
{
    const std::vector<uint8_t> cube = CubeFile();
    ImageInfo info;
    ASSERT_EQ(GetImageInfoFromFileInMemory(cube.data(), uint32_t(cube.size()), &info), D3D_OK);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
    EXPECT_EQ(info.MipLevels, 2u);

    IDirect3DTexture9* flat = MakeTexture(4, 4, Uniform);
    const std::vector<uint8_t> png = Save(flat, D3DXIFF_PNG);
    flat->Release();

    for (bool fromCube : {true, false}) {
        SCOPED_TRACE(fromCube);
        const std::vector<uint8_t>& file = fromCube ? cube : png;
        IDirect3DCubeTexture9* texture = nullptr;
        std::string error;
        ASSERT_EQ(CreateCubeTextureFromFileInMemoryEx(device_, file.data(), uint32_t(file.size()), D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 0, nullptr, nullptr, &texture, &error),
                  D3D_OK)
            << error;
        // 2 by 2 has two levels and 4 by 4 has three; the count of 0 asks for the whole chain.
        EXPECT_EQ(texture->GetLevelCount(), fromCube ? 2u : 3u);
        for (uint32_t face = 0; face < 6; ++face) {
            IDirect3DSurface9* surface = nullptr;
            // Level 1 is read rather than level 0, so the chain is checked along with the face:
            // the cube file stores this level itself, while for the PNG it has to be made by
            // filtering.
            ASSERT_EQ(texture->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 1, &surface), D3D_OK);
            D3DLOCKED_RECT locked{};
            surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
            uint32_t texel;
            std::memcpy(&texel, locked.pBits, 4);
            surface->UnlockRect();
            surface->Release();
            EXPECT_EQ(texel, fromCube ? 0xFF000000 | (face * 40) << 16 | (200 - face * 30) : 0xC0408020) << face;
        }
        texture->Release();
    }
}

std::vector<uint8_t> VolumeFile()
{
    // 2 by 2 by 4 in A8R8G8B8, each slice one colour: red 0x10, 0x30, 0x50, 0x70.
    test::DdsBuilder b;
    b.width = b.height = 2;
    b.depth = 4;
    b.caps2 = 0x200000;
    // mips stays 1, so the file holds only the 2 by 2 by 4 level and the loader has to make the
    // smaller ones. Slices follow one another, each four texels of 4 bytes, 64 bytes in all.
    for (uint32_t z = 0; z < 4; ++z)
        for (int texel = 0; texel < 4; ++texel) {
            const uint32_t colour = 0xFF000000 | (0x10 + z * 0x20) << 16;
            for (int i = 0; i < 4; ++i)
                b.texels.push_back(uint8_t(colour >> (8 * i)));
        }
    return b.Build();
}

TEST_F(ImageTest, VolumeFilesGiveTheirSlicesAndAChainThroughThem)
{
    const std::vector<uint8_t> file = VolumeFile();
    ImageInfo info;
    ASSERT_EQ(GetImageInfoFromFileInMemory(file.data(), uint32_t(file.size()), &info), D3D_OK);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_VOLUMETEXTURE);
    EXPECT_EQ(info.Depth, 4u);

    IDirect3DVolumeTexture9* texture = nullptr;
    std::string error;
    ASSERT_EQ(CreateVolumeTextureFromFileInMemoryEx(device_, file.data(), uint32_t(file.size()), D3DX_DEFAULT,
                                                    D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8,
                                                    D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                    &texture, &error),
              D3D_OK)
        << error;
    ASSERT_EQ(texture->GetLevelCount(), 3u);   // 2x2x4, 1x1x2, 1x1x1
    // Each level's slices, first texel: as stored, then the mean of two, then of four.
    const std::vector<std::vector<uint32_t>> want = {
        {0xFF100000, 0xFF300000, 0xFF500000, 0xFF700000}, {0xFF200000, 0xFF600000}, {0xFF400000}};
    // Halving the depth averages neighbouring slices: 0x10 and 0x30 give 0x20, 0x50 and 0x70 give
    // 0x60, and those two give 0x40.
    for (uint32_t l = 0; l < 3; ++l) {
        SCOPED_TRACE(l);
        D3DVOLUME_DESC desc{};
        texture->GetLevelDesc(l, &desc);
        // Fatal on a mismatch, since the loop below indexes the wanted slices by the texture's
        // depth.
        ASSERT_EQ(desc.Depth, want[l].size());
        D3DLOCKED_BOX locked{};
        ASSERT_EQ(texture->LockBox(l, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (uint32_t z = 0; z < desc.Depth; ++z) {
            uint32_t texel;
            std::memcpy(&texel, static_cast<const uint8_t*>(locked.pBits) + z * locked.SlicePitch, 4);
            EXPECT_EQ(texel, want[l][z]) << z;
        }
        texture->UnlockBox(l);
    }
    texture->Release();

    // A flat image makes a volume of one slice, or repeats for a depth asked.
    IDirect3DTexture9* flat = MakeTexture(4, 4, Uniform);
    const std::vector<uint8_t> png = Save(flat, D3DXIFF_PNG);
    flat->Release();
    ASSERT_EQ(CreateVolumeTextureFromFileInMemoryEx(device_, png.data(), uint32_t(png.size()), D3DX_DEFAULT,
                                                    D3DX_DEFAULT, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                    D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              D3D_OK);
    D3DLOCKED_BOX locked{};
    texture->LockBox(0, &locked, nullptr, D3DLOCK_READONLY);
    uint32_t texel;
    // The second slice is the one to read: the first would look the same if the image had not been
    // repeated.
    std::memcpy(&texel, static_cast<const uint8_t*>(locked.pBits) + locked.SlicePitch, 4);
    EXPECT_EQ(texel, 0xC0408020u);
    texture->UnlockBox(0);
    texture->Release();
}

TEST_F(ImageTest, TheScratchLoadKeepsTheSizeInThreeBytesATexel)
{
    IDirect3DTexture9* source = MakeTexture(3, 2, Pattern);
    const std::vector<uint8_t> file = Save(source, D3DXIFF_JPG);
    const std::vector<uint8_t> bmp = Save(source, D3DXIFF_BMP);
    source->Release();
    IDirect3DTexture9* texture = nullptr;
    ImageInfo info;
    ASSERT_EQ(CreateScratchTextureFromFileInMemory(device_, bmp.data(), uint32_t(bmp.size()), &info, &texture), D3D_OK);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 3u);
    EXPECT_EQ(desc.Height, 2u);
    EXPECT_EQ(desc.Format, D3DFMT_R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_SCRATCH);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    // Three texels of 3 bytes with no padding, so rows are not rounded up to 12.
    EXPECT_EQ(locked.Pitch, 9);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
            const uint8_t* t = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 3;
            // The bytes lie blue, green, red; alpha has no place in this format, so it is masked
            // off the pattern.
            EXPECT_EQ(uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16, Pattern(x, y) & 0xFFFFFF);
        }
    texture->UnlockRect(0);
    texture->Release();
}

TEST_F(ImageTest, TheColourKeyBecomesTransparentBlack)
{
    IDirect3DTexture9* source =
        MakeTexture(2, 1, [](uint32_t x, uint32_t) { return x ? 0xFFFF00FF : 0xFF123456; });
    const std::vector<uint8_t> file = Save(source, D3DXIFF_BMP);
    source->Release();
    IDirect3DTexture9* texture = nullptr;
    // With no filtering and the file's own size, each texel is either the key colour or not, never
    // a blend. The other loads pass 0 in the key's place, which asks for no key.
    ASSERT_EQ(CreateTextureFromFileInMemoryEx(device_, file.data(), uint32_t(file.size()), 2, 1, 1, 0, D3DFMT_A8R8G8B8,
                                              D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0xFFFF00FF, nullptr,
                                              nullptr, &texture),
              D3D_OK);
    EXPECT_EQ(Texels(texture), (std::vector<uint32_t>{0xFF123456, 0x00000000}));
    texture->Release();
}

TEST_F(ImageTest, DeviceRefusalsComeBackUnchanged)
{
    // The file is made before the failures are planted, because MakeTexture itself creates and
    // locks a texture.
    IDirect3DTexture9* source = MakeTexture(2, 2, Uniform);
    const std::vector<uint8_t> file = Save(source, D3DXIFF_PNG);
    source->Release();
    script_->failures["CreateTexture"] = D3DERR_OUTOFVIDEOMEMORY;
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(CreateTextureFromFileInMemoryEx(device_, file.data(), uint32_t(file.size()), 2, 2, 1, 0, D3DFMT_A8R8G8B8,
                                              D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                              &texture),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(texture, nullptr);
    // With creation allowed again, the load gets as far as the lock, so it is the later failure
    // that comes back.
    script_->failures.clear();
    script_->failures["LockRect"] = D3DERR_INVALIDCALL;
    EXPECT_EQ(CreateTextureFromFileInMemoryEx(device_, file.data(), uint32_t(file.size()), 2, 2, 1, 0, D3DFMT_A8R8G8B8,
                                              D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                              &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);   // and the made texture released: the fixture counts the objects
}

} // namespace
