/*
 * Creates blank textures and fills them through a callback on the recording device, then reads the
 * texels back with the fixture's helpers. One callback logs its arguments through the user pointer
 * and answers with its own coordinates, so a single fill shows both the order of the calls and
 * where each answer lands. Refusals come from the script, which holds a result code under the name
 * of a device method, and the layer must return that same code.
 */
#include "tests/platform/fx/pfImageFixture.h"

// Blank textures and texel-by-texel fills.
namespace {

using namespace pf;
using test::ImageTest;

struct Call {
    float x, y, sizeX, sizeY;
};

// data must point to a vector of Call, which grows by one entry per call, so its order is the
// order of the fill.
void Record(D3DXVECTOR4* out, const D3DXVECTOR2* coord, const D3DXVECTOR2* size, void* data)
{
    static_cast<std::vector<Call>*>(data)->push_back({coord->x, coord->y, size->x, size->y});
    // The colour tells where it was asked: red by x, green by y.
    *out = {coord->x, coord->y, 0.0f, 1.0f};
}

TEST_F(ImageTest, FillsEveryTexelOfEveryLevelAtItsCentre)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(CreateTexture(device_, 4, 2, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 3u);   // 4 by 2, 2 by 1, 1 by 1
    std::vector<Call> calls;
    ASSERT_EQ(FillTexture(texture, Record, &calls), D3D_OK);

    std::vector<Call> want;
    // The expected order is level by level, rows from the top and x fastest: 8, 2 and 1 calls.
    // Halving stops at 1, and the check at the end of the body lets the 1 by 1 level in before
    // leaving.
    for (uint32_t w = 4, h = 2; ; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                want.push_back({(x + 0.5f) / w, (y + 0.5f) / h, 1.0f / w, 1.0f / h});
        if (w == 1 && h == 1)
            break;
    }
    ASSERT_EQ(calls.size(), want.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(calls[i].x, want[i].x);
        EXPECT_FLOAT_EQ(calls[i].y, want[i].y);
        EXPECT_FLOAT_EQ(calls[i].sizeX, want[i].sizeX);
        EXPECT_FLOAT_EQ(calls[i].sizeY, want[i].sizeY);
    }
    // Each answer lands in its texel: x 0.125 .. 0.875 in red, y 0.25 and 0.75 in green.
    EXPECT_EQ(Texels(texture, 0), (std::vector<uint32_t>{0xFF204000, 0xFF604000, 0xFF9F4000, 0xFFDF4000, 0xFF20BF00,
                                                         0xFF60BF00, 0xFF9FBF00, 0xFFDFBF00}));
    // Centres 0.25 and 0.75 across and 0.5 down, times 255, round to 0x40, 0xBF and 0x80.
    EXPECT_EQ(Texels(texture, 1), (std::vector<uint32_t>{0xFF408000, 0xFFBF8000}));
    EXPECT_EQ(Texels(texture, 2), std::vector<uint32_t>{0xFF808000});
    texture->Release();
}

void Grey(D3DXVECTOR4* out, const D3DXVECTOR2*, const D3DXVECTOR2*, void*)
{
    *out = {0.5f, 0.5f, 0.5f, 1.0f};
}

TEST_F(ImageTest, FillsCompressedTexturesAndRefusesWhatItCannotLock)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(CreateTexture(device_, 8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture), D3D_OK);
    ASSERT_EQ(FillTexture(texture, Grey, nullptr), D3D_OK);
    const std::vector<uint8_t> dds = Save(texture, D3DXIFF_DDS);
    IDirect3DTexture9* back = Load(dds);
    ASSERT_NE(back, nullptr);
    // DXT1 keeps red and blue in 5 bits: 16 of 31 comes back as about 132, four above 0x80.
    EXPECT_LE(Difference(Texels(back), std::vector<uint32_t>(64, 0xFF808080)), 4);
    back->Release();

    script_->failures["LockRect"] = D3DERR_INVALIDCALL;
    EXPECT_EQ(FillTexture(texture, Grey, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(FillTexture(texture, nullptr, nullptr), D3DERR_INVALIDCALL);
    texture->Release();
}

TEST_F(ImageTest, BlankTexturesTakeDefaultsForWhatIsNotGiven)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(CreateTexture(device_, D3DX_DEFAULT, 0, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Height, 256u);
    EXPECT_EQ(texture->GetLevelCount(), 9u);
    texture->Release();
    script_->failures["CreateTexture"] = D3DERR_OUTOFVIDEOMEMORY;
    EXPECT_EQ(CreateTexture(device_, 16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_OUTOFVIDEOMEMORY);
    // The pointer still held the released texture, so null here means the failing call cleared it.
    EXPECT_EQ(texture, nullptr);
}

} // namespace
