// Reading an image file into a texture: the detail halvings and the prepared smaller
// copies, the sizes the device takes, and the format the quality settings ask for.
#include "engine/devices/zoTexture.h"
#include "engine/devices/zoTextureFormat.h"

#include "base/xException.h"
#include "base/xFormat.h"
#include "base/xPackFile.h"
#include "engine/devices/zoFormatInfo.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoProgram.h"
#include "platform/fx/pfImage.h"
#include "platform/os/pfUtf8.h"
#include "script/console/zoEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace zo {

namespace {

// The only bit of TextureCaps that LoadImage tests; when it is set, width and height are made
// equal.
constexpr uint32_t kSquareOnlyCap = 0x20;       // D3DPTEXTURECAPS_SQUAREONLY
constexpr uint32_t kZeroCapabilityMeans = 256;  // what a driver that reports 0 takes

// Reads a setting afresh at each call, so a changed setting counts from the next texture loaded.
// Without an environment the answer is an empty text, and the comparisons in LoadImage then take
// their default branch.
std::u16string Setting(const char16_t* name)
{
    const Environment* environment = GetEnvironment();
    return environment ? environment->Text(name).value_or(u"") : std::u16string();
}

// Gives the smallest power of two not below the value: 300 becomes 512, 256 stays, 0 and 1 both
// give 1.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    // The second condition ends the loop at the top bit. One more shift would make power 0, and
    // the loop would never end.
    while (power < value && power < (1u << 31))
        power <<= 1;
    return power;
}

// Goes around each size limit before std::min, where a reported 0 would otherwise cut the texture
// side to 0.
uint32_t Capability(uint32_t value)
{
    return value == 0 ? kZeroCapabilityMeans : value;
}

// A failed image call, with the reader's reason in words when it gave one.
void VerifyImage(pf::HResult hr, int32_t line, const std::string& reason)
{
    if (pf::SUCCEEDED(hr)) {
        SetLastDXResult(hr);
        return;
    }
    // With no reason to show, the general DirectX error is raised here; the lines below serve only
    // failures that came with words.
    if (reason.empty())
        VerifyDX(hr, "zoTexture", line);
    SetLastDXResult(hr);
    throw DXException(pf::Utf8ToUtf16(reason) + u". " + x::LocatedErrorText(u"zoTexture", line), hr);
}

std::vector<uint8_t> ReadWhole(const x::H<x::fStream>& file)
{
    const uint32_t size = file->GetSize();
    std::vector<uint8_t> bytes(size);
    // An empty file skips the read and gives an empty vector. A short read throws, so the image
    // reader never gets a partly filled buffer.
    if (size > 0 && file->Read(bytes.data(), size) != int32_t(size))
        throw x::Exception(u"Failed to read file " + file->GetFileName());
    return bytes;
}

} // namespace

bool FindTextureFormat(GfxDevice& device, FormatRequest& request)
{
    request.found = false;
    // Both tables are indexed together below, so only the length they share is scored, sorted and
    // searched.
    const size_t count = std::min(device.textureFormats.size(), device.formatScores.size());
    for (size_t i = 0; i < count; ++i) {
        const FormatInfo& f = device.textureFormats[i];
        // Formats of 8 colour bits or fewer keep -1, which the search below refuses even when
        // nothing else is left.
        int32_t score = -1;
        if (f.colourBits > 8) {
            score = request.wantsAlpha == (f.alphaBits > 0) ? 4 : 0;
            if (request.wantsAlpha) {
                // Nearness of the alpha depth, worth up to 8 points. For 8 wanted bits, a format
                // with 8 gives e = 1 and 8 points, one with 1 bit gives 0.125 and 1 point, one
                // without alpha gives 0. The division needs alphaBits above 0 whenever wantsAlpha
                // is set; LoadImage derives both from the same number.
                const double e = 1.0 - std::abs(double(f.alphaBits - request.alphaBits)) / double(request.alphaBits);
                if (e > 0)
                    score += int32_t(std::lround(e * 8));
            }
            // Pixel size and compression weigh less than alpha. For 32 bits with 8 of alpha,
            // uncompressed, a full match scores 4 + 8 + 2 + 1 = 15, while a 32-bit format without
            // alpha gets 2 + 1 = 3.
            if (f.bitsPerPixel == request.bitsPerPixel)
                score += 2;
            if (f.compressedOrYuv == request.wantsCompressed)
                score += 1;
        }
        device.formatScores[i] = {pf::D3DFORMAT(f.format), score};
    }
    std::stable_sort(device.formatScores.begin(), device.formatScores.begin() + count,
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    Gfx* gfx = GetGfx();
    // Walks from the highest score down; the decrement inside the condition lets the unsigned
    // index reach 0 without wrapping.
    for (size_t i = count; i-- > 0;) {
        const auto& [format, score] = device.formatScores[i];
        if (score >= 0 && gfx && gfx->CheckFormat(request.resourceType, format, 0)) {
            request.found = true;
            request.format = format;
            return true;
        }
    }
    return false;
}

// Makes an empty texture with a full mip chain, as D3DX_DEFAULT asks for. With check set, it also
// confirms the type and that level 0 can be described.
Texture::Texture(uint32_t width, uint32_t height, pf::D3DFORMAT format, pf::D3DPOOL pool, bool check)
    : quality_(QualitySwitches())
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        VerifyDX(pf::D3DERR_INVALIDCALL, "zoTexture", __LINE__);
    pf::IDirect3DTexture9* texture = nullptr;
    VerifyDX(pf::CreateTexture(device->GetInterface(), width, height, pf::D3DX_DEFAULT, 0, format, pool, &texture),
             "zoTexture", __LINE__);
    Adopt(texture);
    if (check) {
        if (texture->GetType() != pf::D3DRTYPE_TEXTURE)
            VerifyDX(pf::E_NOINTERFACE, "zoTexture", __LINE__);
        pf::D3DSURFACE_DESC desc{};
        // Only the success of the call matters here; the description itself is not used.
        VerifyDX(texture->GetLevelDesc(0, &desc), "zoTexture", __LINE__);
    }
    width_ = int32_t(width);
    height_ = int32_t(height);
    depth_ = 0;
    kind_ = kPlain;
}

// Works in a fixed order: pick the file, read its header, settle size and format, then let the
// image library decode, scale and convert in one call. Each failure on the way throws.
void Texture::LoadImage(const std::u16string& path, const std::u16string& extension)
{
    GfxDevice& device = *GetGfxDevice();

    int32_t halvings = 0;
    if (!quality_.skipSizeReduction) {
        const std::u16string detail = Setting(u"gfx:texDetail");
        // Each halving divides the sides by two, so very_low loads at an eighth of the size. Other
        // values, or none, load in full.
        halvings = detail == u"very_low" ? 3 : detail == u"low" ? 2 : detail == u"medium" ? 1 : 0;
    }

    x::H<x::fStream> file;
    const size_t dot = path.rfind(u'.');
    if (halvings > 0 && dot != std::u16string::npos) {
        try {
            file = x::file::OpenRead(path.substr(0, dot) + u"." + x::FormatString(u"%d", halvings) + u"." + extension);
            // Reached only when the prepared copy opened. That copy is already small, so halving
            // it again would shrink it twice.
            halvings = 0;
        } catch (const x::Exception&) {
            // no prepared copy: the full-size file is reduced instead
        }
    }
    if (!file)
        file = x::file::OpenRead(path);
    std::vector<uint8_t> bytes = ReadWhole(file);
    file.Reset();

    pf::ImageInfo info;
    std::string reason;
    VerifyImage(pf::GetImageInfoFromFileInMemory(bytes.data(), uint32_t(bytes.size()), &info, &reason), __LINE__,
                reason);

    // D3DX_DEFAULT builds the mip chain down to 1x1; a single level is made when either the
    // texture or the setting rules mip maps out.
    uint32_t mipLevels = pf::D3DX_DEFAULT;
    if (!quality_.mipMapsAllowed || Setting(u"gfx:mipFilter") == u"off")
        mipLevels = 1;

    // Halve, keep a minimum, then round up: a width of 600 with one halving gives 300 and then
    // 512, while 10 with three gives 1, raised to 4. Depth may go down to 1, which is also what a
    // flat image has.
    uint32_t w = NextPowerOfTwo(std::max<uint32_t>(info.Width >> halvings, 4));
    uint32_t h = NextPowerOfTwo(std::max<uint32_t>(info.Height >> halvings, 4));
    uint32_t d = NextPowerOfTwo(std::max<uint32_t>(info.Depth >> halvings, 1));
    w = std::min(w, Capability(device.caps.MaxTextureWidth));
    h = std::min(h, Capability(device.caps.MaxTextureHeight));
    d = std::min(d, Capability(device.caps.MaxVolumeExtent));
    // Comes after the limits, and the shorter side grows to the longer: 256x64 becomes 256x256.
    if (device.caps.TextureCaps & kSquareOnlyCap)
        w = h = std::max(w, h);

    pf::D3DFORMAT format = info.Format;
    // A dds file keeps the format it is stored in, so the depth and compression settings do not
    // reach it.
    if (extension != u"dds") {
        const FormatInfo stored(info.Format);
        FormatRequest request;
        request.resourceType = info.ResourceType;
        request.bitsPerPixel = stored.bitsPerPixel;
        request.alphaBits = stored.alphaBits;
        request.wantsAlpha = stored.alphaBits > 0;
        // Replaces only the wished pixel size. The wished alpha depth stays the file's own, so an
        // image with alpha still favours formats with alpha at 16 bit.
        if (!quality_.skipColourDepth) {
            const std::u16string depth = Setting(u"gfx:texQuality");
            if (depth == u"16 bit")
                request.bitsPerPixel = 16;
            else if (depth == u"32 bit")
                request.bitsPerPixel = 32;
        }
        if (!quality_.skipCompression && Setting(u"gfx:texCompress") == u"on")
            request.wantsCompressed = true;
        if (!FindTextureFormat(device, request))
            throw x::Exception(u"Texture::Load() - failed to find good format");
        format = request.format;
    }

    pf::HResult hr = pf::S_OK;
    reason.clear();
    const uint32_t size = uint32_t(bytes.size());
    switch (info.ResourceType) {
    case pf::D3DRTYPE_TEXTURE: {
        pf::IDirect3DTexture9* texture = nullptr;
        // Managed textures survive a device reset without being loaded again. The call scales the
        // image to w by h and converts it to the chosen format.
        hr = pf::CreateTextureFromFileInMemoryEx(device.GetInterface(), bytes.data(), size, w, h, mipLevels, 0, format,
                                                 pf::D3DPOOL_MANAGED, pf::D3DX_DEFAULT, pf::D3DX_DEFAULT, 0, nullptr,
                                                 nullptr, &texture, &reason);
        if (pf::SUCCEEDED(hr))
            Adopt(texture);
        kind_ = kPlain;
        break;
    }
    case pf::D3DRTYPE_CUBETEXTURE: {
        pf::IDirect3DCubeTexture9* texture = nullptr;
        // A cube has one edge length, so only w is passed and h has no effect.
        hr = pf::CreateCubeTextureFromFileInMemoryEx(device.GetInterface(), bytes.data(), size, w, mipLevels, 0, format,
                                                     pf::D3DPOOL_MANAGED, pf::D3DX_DEFAULT, pf::D3DX_DEFAULT, 0,
                                                     nullptr, nullptr, &texture, &reason);
        if (pf::SUCCEEDED(hr))
            Adopt(texture);
        kind_ = kCube;
        break;
    }
    case pf::D3DRTYPE_VOLUMETEXTURE: {
        pf::IDirect3DVolumeTexture9* texture = nullptr;
        hr = pf::CreateVolumeTextureFromFileInMemoryEx(device.GetInterface(), bytes.data(), size, w, h, d, mipLevels, 0,
                                                       format, pf::D3DPOOL_MANAGED, pf::D3DX_DEFAULT, pf::D3DX_DEFAULT,
                                                       0, nullptr, nullptr, &texture, &reason);
        if (pf::SUCCEEDED(hr))
            Adopt(texture);
        kind_ = kVolume;
        break;
    }
    default:
        break;
    }
    // Logged before the result is checked, so a failed creation still leaves the attempted
    // conversion in the log.
    if (Program* program = GetProgram())
        program->Log(FormatInfo(info.Format).name + u" -> " + FormatInfo(format).name + u"\n", false);
    VerifyImage(hr, __LINE__, reason);

    // The size of the image as read, not of the texture made: a 600 wide image reports 600 even
    // where the texture is 512 wide.
    width_ = int32_t(info.Width);
    height_ = int32_t(info.Height);
    depth_ = int32_t(info.Depth);
}

} // namespace zo
