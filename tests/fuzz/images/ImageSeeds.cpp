// Seeds of the image readers, written by the image layer's own writers from small
// surfaces of a recording device: DDS in several formats (a chain and a cube map built
// around the writer's level), TGA with and without run-length packets, BMP, PFM, PNG,
// JPG, HDR and PPM; and made by hand for what no writer of ours makes: 8- and 16-bit
// PGM and PPM, a 16-bit PNG, a GIF and a PSD, so that every format stb reads is seeded.
#include "platform/fx/pfImage.h"
#include "platform/gfx/pfGfxRecording.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/seeds/Seeds.h"

#include <stb_image_write.h>
#include <zlib.h>

#include <cstring>

namespace fuzz {

namespace {

using namespace pf;

std::vector<uint8_t> Saved(IDirect3DDevice9* device, D3DFORMAT format, D3DXIMAGE_FILEFORMAT file, uint32_t width,
                           uint32_t height)
{
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(CreateTexture(device, width, height, 1, 0, format, D3DPOOL_MANAGED, &texture)))
        return {};
    FillTexture(
        texture,
        [](D3DXVECTOR4* out, const D3DXVECTOR2* at, const D3DXVECTOR2*, void*) {
            *out = {at->x, at->y, 1.0f - at->x, 0.5f + at->y / 2};
        },
        nullptr);
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    std::vector<uint8_t> bytes;
    SaveSurfaceToFileInMemory(&bytes, file, surface, nullptr, nullptr);
    surface->Release();
    texture->Release();
    return bytes;
}

// The header of a written DDS file turned into a chain or a cube map: the texel data of
// the first level repeated for what the header now claims.
std::vector<uint8_t> Reshaped(std::vector<uint8_t> dds, uint32_t mips, uint32_t caps2, size_t extraBytes)
{
    if (dds.size() < 128)
        return dds;
    auto put = [&dds](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dds[at + i] = uint8_t(v >> (8 * i));
    };
    put(28, mips);
    put(112, caps2);
    const std::vector<uint8_t> texels(dds.begin() + 128, dds.end());
    for (size_t added = 0; added < extraBytes; added += texels.size())
        dds.insert(dds.end(), texels.begin(), texels.end());
    return dds;
}

void PutBig(std::string& out, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += char(uint8_t(v >> (8 * i)));
}

// A PNG of 16 bits a channel: one IHDR, one IDAT of zlib-compressed rows (each after its
// filter byte 0), the IEND.
std::string Png16(uint32_t width, uint32_t height, uint8_t colourType, const std::string& texels)
{
    const auto chunk = [](std::string& file, const char* type, const std::string& data) {
        PutBig(file, uint32_t(data.size()), 4);
        const std::string typed = std::string(type, 4) + data;
        file += typed;
        PutBig(file, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))), 4);
    };
    const size_t row = texels.size() / height;
    std::string raw;
    for (uint32_t y = 0; y < height; ++y)
        raw += '\0' + texels.substr(y * row, row);
    std::string packed(compressBound(uLong(raw.size())), '\0');
    uLongf packedSize = uLongf(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    packed.resize(packedSize);
    std::string header;
    PutBig(header, width, 4);
    PutBig(header, height, 4);
    header += std::string{char(16), char(colourType), 0, 0, 0};
    std::string file = "\x89PNG\r\n\x1a\n";
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", "");
    return file;
}

} // namespace

void WriteImageSeeds(const std::string& folder)
{
    IDirect3D9* d3d = MakeRecordingDirect3D(MakeDefaultRecordingScript());
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 16;
    p.BackBufferHeight = 16;
    p.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);

    const struct {
        const char* name;
        D3DFORMAT format;
        D3DXIMAGE_FILEFORMAT file;
        uint32_t width, height;
    } kSeeds[] = {
        {"argb.dds", D3DFMT_A8R8G8B8, D3DXIFF_DDS, 5, 3},
        {"rgb565.dds", D3DFMT_R5G6B5, D3DXIFF_DDS, 4, 4},
        {"l8.dds", D3DFMT_L8, D3DXIFF_DDS, 3, 2},
        {"a8.dds", D3DFMT_A8, D3DXIFF_DDS, 2, 2},
        {"float.dds", D3DFMT_A16B16G16R16F, D3DXIFF_DDS, 2, 2},
        {"dxt1.dds", D3DFMT_DXT1, D3DXIFF_DDS, 8, 4},
        {"dxt3.dds", D3DFMT_DXT3, D3DXIFF_DDS, 4, 4},
        {"dxt5.dds", D3DFMT_DXT5, D3DXIFF_DDS, 4, 8},
        {"rgb.bmp", D3DFMT_X8R8G8B8, D3DXIFF_BMP, 5, 3},
        {"argb.tga", D3DFMT_A8R8G8B8, D3DXIFF_TGA, 6, 2},
        {"colour.pfm", D3DFMT_A32B32G32R32F, D3DXIFF_PFM, 3, 2},
        {"argb.png", D3DFMT_A8R8G8B8, D3DXIFF_PNG, 4, 3},
        {"rgb.jpg", D3DFMT_X8R8G8B8, D3DXIFF_JPG, 9, 8},
        {"colour.hdr", D3DFMT_A32B32G32R32F, D3DXIFF_HDR, 3, 2},
        {"rgb.ppm", D3DFMT_X8R8G8B8, D3DXIFF_PPM, 3, 2},
    };
    for (const auto& seed : kSeeds)
        WriteSeed(folder, seed.name, Saved(device, seed.format, seed.file, seed.width, seed.height));

    // A chain of 4 by 4 down to 1 by 1 and a cube map of six 4 by 4 faces.
    const std::vector<uint8_t> dxt1 = Saved(device, D3DFMT_DXT1, D3DXIFF_DDS, 4, 4);
    WriteSeed(folder, "chain.dds", Reshaped(dxt1, 3, 0, 16));
    WriteSeed(folder, "cube.dds", Reshaped(dxt1, 1, 0x200 | 0xFC00, 40));
    WriteSeed(folder, "volume.dds", Reshaped(Saved(device, D3DFMT_A8R8G8B8, D3DXIFF_DDS, 2, 2), 1, 0x200000, 16));

    // A TGA without run-length packets, and a grey float map.
    stbi_write_tga_with_rle = 0;
    WriteSeed(folder, "raw.tga", Saved(device, D3DFMT_X8R8G8B8, D3DXIFF_TGA, 3, 3));
    stbi_write_tga_with_rle = 1;
    WriteSeed(folder, "grey.pfm", std::string("Pf\n2 1\n-1.0\n") + std::string("\x00\x00\x80\x3e\x00\x00\x40\x3f", 8));

    // Portable maps of 8 and 16 bits; the 16-bit ones once read past stb's buffer.
    WriteSeed(folder, "grey.pgm", std::string("P5\n# grey\n3 2\n255\n\x00\x40\x80\xC0\xE0\xFF", 24));
    WriteSeed(folder, "cut16.pgm", std::string("P5 32 30 65535\n"));
    WriteSeed(folder, "grey16.pgm", std::string("P5 2 2 65535\n\x00\x00\x40\x40\x80\x80\xFF\xFF", 21));
    WriteSeed(folder, "colour16.ppm",
              std::string("P6 2 1 65535\n\xFF\xFF\x80\x80\x00\x00\x00\x00\x40\x40\x20\x20", 25));
    WriteSeed(folder, "grey16.png", Png16(2, 2, 0, std::string("\x00\x00\x40\x40\x80\x80\xFF\xFF", 8)));
    WriteSeed(folder, "rgb16.png", Png16(2, 1, 2, std::string("\xFF\xFF\x80\x80\x00\x00\x00\x00\x40\x40\x20\x20", 12)));
    // One white texel in GIF, and 2 by 1 RGB in PSD (planar, uncompressed).
    WriteSeed(folder, "white.gif", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,"
                                               "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                                               35));
    std::string psd = "8BPS";
    PutBig(psd, 1, 2);
    psd += std::string(6, '\0');
    PutBig(psd, 3, 2);   // channels
    PutBig(psd, 1, 4);   // height
    PutBig(psd, 2, 4);   // width
    PutBig(psd, 8, 2);   // bits
    PutBig(psd, 3, 2);   // RGB
    PutBig(psd, 0, 4);   // colour mode data, resources, layers: none
    PutBig(psd, 0, 4);
    PutBig(psd, 0, 4);
    PutBig(psd, 0, 2);   // raw
    psd += std::string("\x0A\x14\x1E\x28\x32\x3C", 6);
    WriteSeed(folder, "rgb.psd", psd);

    device->Release();
    d3d->Release();
}

} // namespace fuzz
