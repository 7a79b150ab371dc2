#include "platform/fx/pfImageFile.h"

#include "platform/fx/pfPortableMaps.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace pf::image {

namespace {

// What a file of a format without compression can expand to: run-length packets of
// TGA give at most 128 texels for two bytes of 8-bit grey, BMP 8 texels a byte.
constexpr uint64_t kMaxTexelsPerByte = 64;

struct Signature {
    D3DXIMAGE_FILEFORMAT format;
    const char* bytes;
    size_t length;
};
const Signature kSignatures[] = {
    { D3DXIFF_PNG, "\x89PNG\r\n\x1a\n", 8 },
    { D3DXIFF_JPG, "\xFF\xD8\xFF",      3 },
    { D3DXIFF_BMP, "BM",                2 },
    { D3DXIFF_PPM, "P5",                2 },
    { D3DXIFF_PPM, "P6",                2 },
    { D3DXIFF_HDR, "#?RADIANCE",        10 },
    { D3DXIFF_HDR, "#?RGBE",            6 },
};

const char* FileFormatName(D3DXIMAGE_FILEFORMAT format)
{
    static const char* const kNames[] = {"BMP", "JPG", "TGA", "PNG", "DDS", "PPM", "DIB", "HDR", "PFM"};
    return format <= D3DXIFF_PFM ? kNames[format] : "image";
}

// The format a file goes through stb as, by its first bytes; TGA has no signature and
// is what stb recognises when nothing else matched.
D3DXIMAGE_FILEFORMAT Identify(const uint8_t* data, size_t size)
{
    for (const Signature& s : kSignatures)
        if (size >= s.length && std::memcmp(data, s.bytes, s.length) == 0)
            return s.format;
    return D3DXIFF_TGA;
}

bool Contains(const uint8_t* data, size_t size, const char* mark, size_t length)
{
    const uint8_t* end = data + size;
    return std::search(data, end, mark, mark + length) != end;
}

// Whether a file lacks the mark its format ends with: a JPG its end of image, a PNG its
// IEND chunk, a BMP the bytes its header counts.
bool EndsEarly(D3DXIMAGE_FILEFORMAT file, const uint8_t* data, size_t size)
{
    switch (file) {
    case D3DXIFF_JPG: return !Contains(data, size, "\xFF\xD9", 2);
    case D3DXIFF_PNG: return !Contains(data, size, "IEND", 4);
    case D3DXIFF_BMP:
        return size < 6 || (uint32_t(data[2]) | uint32_t(data[3]) << 8 | uint32_t(data[4]) << 16 |
                            uint32_t(data[5]) << 24) > size;
    default: return false;
    }
}

// What stb's test of a format says of a file that is not of it: of a file of another
// format, it tells nothing.
const struct {
    const char* reason;
    D3DXIMAGE_FILEFORMAT format;
} kNotThisFormat[] = {
    { "bad png sig", D3DXIFF_PNG }, { "no SOI", D3DXIFF_JPG }, { "not BMP", D3DXIFF_BMP },
};

// Why stb refused a file, said for its format. stb tries every format in turn and keeps
// the last complaint, which is often another format's ("bad png sig" for a JPG cut short)
// or says nothing ("unknown image type").
std::string FailureText(D3DXIMAGE_FILEFORMAT file, const uint8_t* data, size_t size)
{
    const std::string name = FileFormatName(file);
    if (EndsEarly(file, data, size))
        return name + ": the file ends early";
    const char* reason = stbi_failure_reason();
    bool foreign = !reason || std::strcmp(reason, "unknown image type") == 0;
    for (const auto& other : kNotThisFormat)
        foreign = foreign || (other.format != file && std::strcmp(reason, other.reason) == 0);
    return name + ": " + (foreign ? std::string("the file is damaged") : std::string(reason));
}

D3DFORMAT StbFormat(D3DXIMAGE_FILEFORMAT file, int channels, bool sixteen)
{
    if (file == D3DXIFF_HDR)
        return D3DFMT_A32B32G32R32F;
    if (sixteen)
        return channels == 1 ? D3DFMT_L16 : D3DFMT_A16B16G16R16;
    switch (channels) {
    case 1: return D3DFMT_L8;
    case 2: return D3DFMT_A8L8;
    case 3: return D3DFMT_R8G8B8;
    default: return D3DFMT_A8R8G8B8;
    }
}

bool StbInfo(const uint8_t* data, size_t size, ImageInfo& info, std::string& error)
{
    const D3DXIMAGE_FILEFORMAT file = Identify(data, size);
    if (size > size_t(INT_MAX)) {
        error = "the file is too large";
        return false;
    }
    int x = 0, y = 0, channels = 0;
    if (!stbi_info_from_memory(data, int(size), &x, &y, &channels)) {
        error = file == D3DXIFF_TGA ? std::string("not an image file of a known format")
                                    : FailureText(file, data, size);
        return false;
    }
    if (x < 1 || y < 1 || uint32_t(x) > kMaxImageSide || uint32_t(y) > kMaxImageSide) {
        error = std::string(FileFormatName(file)) + ": a side is larger than 16384";
        return false;
    }
    const uint64_t texels = uint64_t(x) * uint64_t(y);
    const bool packed = file == D3DXIFF_TGA || file == D3DXIFF_BMP || file == D3DXIFF_PPM;
    if (texels > kMaxTexels || (packed && texels > uint64_t(size) * kMaxTexelsPerByte)) {
        error = std::string(FileFormatName(file)) + ": the image is larger than its file can hold";
        return false;
    }
    info = ImageInfo{};
    info.Width = uint32_t(x);
    info.Height = uint32_t(y);
    info.Depth = 1;
    info.MipLevels = 1;
    info.Format = StbFormat(file, channels, stbi_is_16_bit_from_memory(data, int(size)) != 0);
    info.ResourceType = D3DRTYPE_TEXTURE;
    info.ImageFileFormat = file;
    return true;
}

// Where the texels of a binary PGM or PPM begin, found as stb reads the header: white
// space and '#' comments before each of the three numbers, and one byte after the last.
size_t PnmTexelsStart(const uint8_t* data, size_t size)
{
    size_t at = 2;
    for (int number = 0; number < 3; ++number) {
        for (;;) {
            while (at < size && std::strchr(" \t\n\v\f\r", data[at]) && data[at] != 0)
                ++at;
            if (at >= size || data[at] != '#')
                break;
            while (at < size && data[at] != '\n' && data[at] != '\r')
                ++at;
        }
        while (at < size && data[at] >= '0' && data[at] <= '9')
            ++at;
    }
    return at + 1;
}

// Texels of one to four 16-bit channels as RGBA floats, as stb widens 8-bit ones: grey
// fills red, green and blue, and a missing alpha is opaque.
void Widen(const stbi_us* texels, size_t count, int channels, float* out)
{
    const auto unit = [](stbi_us v) { return float(v) / 65535.0f; };
    for (size_t i = 0; i < count; ++i, out += 4) {
        const stbi_us* t = texels + i * size_t(channels);
        const bool grey = channels < 3;
        out[0] = unit(t[0]);
        out[1] = grey ? out[0] : unit(t[1]);
        out[2] = grey ? out[0] : unit(t[2]);
        out[3] = channels == 2 ? unit(t[1]) : channels == 4 ? unit(t[3]) : 1.0f;
    }
}

bool StbRead(const uint8_t* data, size_t size, SourceImage& image, std::string& error)
{
    if (!StbInfo(data, size, image.info, error))
        return false;
    const ImageInfo& info = image.info;
    int x = 0, y = 0, channels = 0;
    // stb leaves the texels of a portable map that ends early as the allocator gave them.
    if (info.ImageFileFormat == D3DXIFF_PPM) {
        const size_t start = PnmTexelsStart(data, size);
        const size_t channelCount = data[1] == '5' ? 1 : 3;
        const size_t channelBytes = info.Format == D3DFMT_L16 || info.Format == D3DFMT_A16B16G16R16 ? 2 : 1;
        const size_t bytes = size_t(info.Width) * info.Height * channelCount * channelBytes;
        if (start > size || size - start < bytes) {
            error = "PPM: the file ends before its texel data";
            return false;
        }
    }
    image.plane = Plane(info.Width, info.Height);
    float* out = image.plane.texels.data();
    const size_t count = size_t(info.Width) * info.Height * 4;
    if (info.ImageFileFormat == D3DXIFF_HDR) {
        std::unique_ptr<float, void (*)(void*)> texels(stbi_loadf_from_memory(data, int(size), &x, &y, &channels, 4),
                                                       stbi_image_free);
        if (texels && uint32_t(x) == info.Width && uint32_t(y) == info.Height)
            std::memcpy(out, texels.get(), count * sizeof(float));
        else
            x = 0;
    } else if (info.Format == D3DFMT_L16 || info.Format == D3DFMT_A16B16G16R16) {
        // In the file's own channels: stb widens 16-bit PNM texels to four channels with its
        // 8-bit conversion, into a buffer half the size it then hands out.
        std::unique_ptr<stbi_us, void (*)(void*)> texels(
            stbi_load_16_from_memory(data, int(size), &x, &y, &channels, 0), stbi_image_free);
        if (texels && uint32_t(x) == info.Width && uint32_t(y) == info.Height && channels >= 1 && channels <= 4)
            Widen(texels.get(), size_t(info.Width) * info.Height, channels, out);
        else
            x = 0;
    } else {
        std::unique_ptr<stbi_uc, void (*)(void*)> texels(stbi_load_from_memory(data, int(size), &x, &y, &channels, 4),
                                                         stbi_image_free);
        if (texels && uint32_t(x) == info.Width && uint32_t(y) == info.Height)
            for (size_t i = 0; i < count; ++i)
                out[i] = float(texels.get()[i]) / 255.0f;
        else
            x = 0;
    }
    if (x == 0) {
        error = FailureText(info.ImageFileFormat, data, size);
        image.plane = Plane();
        return false;
    }
    return true;
}

void Append(void* context, void* data, int size)
{
    auto* file = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    file->insert(file->end(), bytes, bytes + size);
}

constexpr int kJpegQuality = 90;

} // namespace

bool ReadInfo(const uint8_t* data, size_t size, ImageInfo& info, std::string& error)
{
    if (!data || size == 0) {
        error = "the file is empty";
        return false;
    }
    if (IsDds(data, size)) {
        DdsFile dds;
        if (!ReadDds(data, size, dds, error))
            return false;
        info = dds.info;
        return true;
    }
    if (IsPfm(data, size)) {
        uint32_t width, height;
        bool grey;
        if (!ReadPfmHeader(data, size, width, height, grey, error))
            return false;
        info = ImageInfo{};
        info.Width = width;
        info.Height = height;
        info.Depth = 1;
        info.MipLevels = 1;
        info.Format = grey ? D3DFMT_R32F : D3DFMT_A32B32G32R32F;
        info.ResourceType = D3DRTYPE_TEXTURE;
        info.ImageFileFormat = D3DXIFF_PFM;
        return true;
    }
    return StbInfo(data, size, info, error);
}

bool ReadImage(const uint8_t* data, size_t size, SourceImage& image, std::string& error)
{
    image = SourceImage{};
    if (!data || size == 0) {
        error = "the file is empty";
        return false;
    }
    if (IsDds(data, size)) {
        if (!ReadDds(data, size, image.dds, error))
            return false;
        image.info = image.dds.info;
        return true;
    }
    if (IsPfm(data, size)) {
        bool grey;
        if (!ReadInfo(data, size, image.info, error) || !ReadPfm(data, size, image.plane, grey, error))
            return false;
        return true;
    }
    return StbRead(data, size, image, error);
}

Plane SourceImage::Level(uint32_t face, uint32_t level) const
{
    if (!IsDds())
        return plane;
    const DdsLevel& l = dds.faces[face][level];
    Plane out(l.width, l.height);
    UnpackPlane(l.bits, RowBytes(info.Format, l.width), info.Format, out);
    return out;
}

std::vector<Plane> SourceImage::Slices(uint32_t level) const
{
    if (!IsDds())
        return {plane};
    const DdsLevel& l = dds.faces[0][level];
    std::vector<Plane> out;
    for (uint32_t z = 0; z < l.depth; ++z) {
        Plane slice(l.width, l.height);
        UnpackPlane(l.bits + z * l.sliceBytes, RowBytes(info.Format, l.width), info.Format, slice);
        out.push_back(std::move(slice));
    }
    return out;
}

bool WriteImage(const Plane& plane, D3DXIMAGE_FILEFORMAT format, bool alpha, std::vector<uint8_t>& file,
                std::string& error)
{
    file.clear();
    if (plane.width == 0 || plane.height == 0) {
        error = "the image is empty";
        return false;
    }
    if (format == D3DXIFF_PFM) {
        WritePfm(plane, file);
        return true;
    }
    if (format == D3DXIFF_PPM) {
        WritePpm(plane, file);
        return true;
    }
    const int w = int(plane.width), h = int(plane.height);
    int ok = 0;
    if (format == D3DXIFF_HDR) {
        std::vector<float> rgb(size_t(w) * h * 3);
        for (size_t i = 0, n = size_t(w) * h; i < n; ++i)
            for (int c = 0; c < 3; ++c)
                rgb[i * 3 + c] = plane.texels[i * 4 + c];
        ok = stbi_write_hdr_to_func(Append, &file, w, h, 3, rgb.data());
    } else {
        const bool keepsAlpha = alpha && (format == D3DXIFF_PNG || format == D3DXIFF_TGA);
        const int channels = keepsAlpha ? 4 : 3;
        std::vector<uint8_t> bytes(size_t(w) * h * channels);
        for (size_t i = 0, n = size_t(w) * h; i < n; ++i)
            for (int c = 0; c < channels; ++c) {
                const float v = plane.texels[i * 4 + c];
                bytes[i * channels + c] = uint8_t((v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f) * 255.0f + 0.5f);
            }
        switch (format) {
        case D3DXIFF_BMP:
        case D3DXIFF_DIB: ok = stbi_write_bmp_to_func(Append, &file, w, h, channels, bytes.data()); break;
        case D3DXIFF_JPG: ok = stbi_write_jpg_to_func(Append, &file, w, h, channels, bytes.data(), kJpegQuality); break;
        case D3DXIFF_PNG: ok = stbi_write_png_to_func(Append, &file, w, h, channels, bytes.data(), w * channels); break;
        case D3DXIFF_TGA: ok = stbi_write_tga_to_func(Append, &file, w, h, channels, bytes.data()); break;
        default: error = "the file format cannot be written"; return false;
        }
    }
    if (!ok) {
        error = std::string(FileFormatName(format)) + ": the image could not be written";
        file.clear();
        return false;
    }
    return true;
}

} // namespace pf::image
