/*
 * Builds the display's gamma table from a chain of ramps and sends it to the graphics device. A
 * ramp turns an index and a colour channel into a 16-bit value, and the compound ramp passes each
 * result on to the next ramp. Gamma keeps the outcome in a table that Update fills and Apply
 * sends, so a changed ramp shows only after both, in that order. The curves ramp reads its table
 * from a cache file or derives it from two images, and writes the cache when it is destroyed.
 * Deactivating the program sends a straight ramp; activating it sends the table again.
 */
#include "ui/2d/zoGamma.h"

#include "base/xException.h"
#include "base/xFile.h"
#include "base/xLogOutput.h"
#include "base/xPackFile.h"
#include "base/xPath.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoLineRenderer.h"
#include "platform/os/pfFiles.h"
#include "script/console/zoCommands.h"
#include "script/console/zoEnvironment.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/2d/zoScratchImage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

namespace zo {

namespace {

// The debug view's square on the virtual screen.
constexpr float kViewLeft = 50, kViewTop = 50, kViewSize = 250, kViewBottom = kViewTop + kViewSize;
constexpr int32_t kGridDivisions = 8;
// The most bytes an image file for the curves may have: far beyond any picture a
// person calibrates with, far below what would exhaust memory.
constexpr size_t kMaxImageBytes = size_t(64) << 20;

x::H<Gamma>& GammaHolder()
{
    static x::H<Gamma> gamma;
    return gamma;
}

bool ShowsGammaRamp()
{
    const Environment* environment = GetEnvironment();
    return environment && environment->Bool(u"gfx:showGammaRamp").value_or(false);
}

std::u16string UserDataFolder()
{
    Program* program = GetProgram();
    return program ? program->GetAppDataFolder() : std::u16string();
}

// Joins as plain text, so the folder must bring its own closing separator.
std::u16string Joined(const std::u16string& folder, const std::u16string& name)
{
    std::u16string path = folder + name;
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return path;
}

// The file to read for a curves name: the per-user copy when there is one, else the name
// for the packs and the data folders. A name that leaves them is refused.
std::u16string ReadPath(const std::u16string& name)
{
    if (!x::file::CheckDataName(name))
        throw x::Exception(u"Curves file outside the data folders: " + name);
    const std::u16string user = UserDataFolder();
    if (!user.empty() && x::file::ExistsOnDisk(Joined(user, name)))
        return Joined(user, name);
    return name;
}

// ReadPath may return a path on disk or a name for the packs, so both places are asked.
bool Found(const std::u16string& path)
{
    return x::file::Exists(path) || x::file::ExistsOnDisk(path);
}

std::vector<uint8_t> ReadAll(const std::u16string& path)
{
    x::H<x::fStream> stream = x::file::OpenRead(path);
    // The limit is tested before the buffer is made, so an oversized file costs no memory. An
    // empty file gives an empty vector without a read.
    const uint32_t size = stream->GetSize();
    if (size > kMaxImageBytes)
        throw x::Exception(u"Image file too large: " + path);
    std::vector<uint8_t> bytes(size);
    if (size > 0 && stream->Read(bytes.data(), size) != int32_t(size))
        throw x::Exception(u"Failed to read image file: " + path);
    return bytes;
}

// Clamps first because converting a double outside the target's range is undefined. The cast drops
// the fraction, so a caller that wants rounding does it beforehand.
uint16_t Clamp16(double v) { return uint16_t(std::clamp(v, 0.0, 65535.0)); }

// A scratch texture held for the time of the derivation.
struct ScratchImage {
    // Also runs when an exception leaves the derivation halfway; the flag and the pointer tell how
    // far this image got. A locked level is unlocked before the texture is released.
    ~ScratchImage()
    {
        if (locked)
            texture->UnlockRect(0);
        if (texture)
            texture->Release();
    }
    pf::IDirect3DTexture9* texture = nullptr;
    pf::D3DSURFACE_DESC desc{};
    pf::D3DLOCKED_RECT bits{};
    bool locked = false;
};

void OpenImage(ScratchImage& image, const std::u16string& name, const char16_t* what)
{
    pf::HResult hr = CreateScratchImage(ReadAll(ReadPath(name)), &image.texture);
    // A success code without a texture counts as a failure too, since the next call goes through
    // the pointer.
    if (hr != pf::D3D_OK || !image.texture)
        throw DXException(u"Failed to open " + std::u16string(what) + u" image: " + name, hr);
    hr = image.texture->GetLevelDesc(0, &image.desc);
    if (hr != pf::D3D_OK)
        throw DXException(u"Failed to get " + std::u16string(what) + u" image description", hr);
}

void LockImage(ScratchImage& image, const char16_t* what)
{
    const pf::HResult hr = image.texture->LockRect(0, &image.bits, nullptr, pf::D3DLOCK_READONLY);
    if (hr != pf::D3D_OK)
        throw DXException(u"Failed to lock " + std::u16string(what) + u" image", hr);
    // Set only once the lock has succeeded, so the destructor never unlocks a level that was not
    // locked.
    image.locked = true;
}

} // namespace

// --- the ramps ---

void GammaRamp::Render() const
{
    if (!ShowsGammaRamp())
        return;
    ImageRenderer* images = GetImageRenderer();
    if (!images)
        return;
    // The renderers are shared, so each one's colour is saved here and put back after its part of
    // the view.
    const x::Color4_<float> imageColour = images->color;
    images->color = {1, 1, 1, 0.3f};
    images->DrawRect({kViewLeft, kViewTop, kViewBottom, kViewBottom}, nullptr);
    images->color = imageColour;

    LineRenderer* lines = GetLineRenderer();
    if (!lines)
        return;
    const x::Color4_<float> lineColour = lines->color;
    lines->Begin();
    lines->color = {1, 1, 1, 1};
    // Eight divisions need nine lines, hence the inclusive end.
    for (int32_t k = 0; k <= kGridDivisions; ++k) {
        const float x = kViewLeft + float(k) * kViewSize / kGridDivisions;
        lines->AddScreenLine({x, kViewTop, 0}, {x, kViewBottom, 0});
    }
    for (int32_t k = 0; k <= kGridDivisions; ++k) {
        const float y = kViewTop + float(k) * kViewSize / kGridDivisions;
        lines->AddScreenLine({kViewLeft, y, 0}, {kViewBottom, y, 0});
    }
    for (int32_t c = 0; c < 3; ++c) {
        lines->color = {c == 0 ? 1.0f : 0.0f, c == 1 ? 1.0f : 0.0f, c == 2 ? 1.0f : 0.0f, 1};
        // Only the high byte is plotted, and y grows downwards: a value of 32768 gives 128, drawn
        // at 300 - 128 * 250 / 256 = 175.
        auto height = [&](int32_t i) { return kViewBottom - float(GetValue(i, c) / 256) * kViewSize / 256; };
        // Stops at 254 because each segment also reads the value at i + 1.
        for (int32_t i = 0; i < 255; ++i) {
            const float x = kViewLeft + float(i) * kViewSize / 256;
            lines->AddScreenLine({x, height(i), 0}, {x + 1, height(i + 1), 0});
        }
    }
    lines->color = lineColour;
    lines->End();
}

BrightContrastRamp::BrightContrastRamp() : brightness{0, 0, 0}, contrast{255, 255, 255}, gamma{1, 1, 1} {}

// The limits are in units of the 16-bit output, since GetValue adds brightness straight to the
// value.
void BrightContrastRamp::SetBrightness(int32_t r, int32_t g, int32_t b)
{
    brightness[0] = std::clamp(r, -65535, 65535);
    brightness[1] = std::clamp(g, -65535, 65535);
    brightness[2] = std::clamp(b, -65535, 65535);
}

// Contrast is the output's rise per index step. At 0 every index gives the same value, the middle
// plus brightness.
void BrightContrastRamp::SetContrast(int32_t r, int32_t g, int32_t b)
{
    contrast[0] = std::clamp(r, 0, 1000);
    contrast[1] = std::clamp(g, 0, 1000);
    contrast[2] = std::clamp(b, 0, 1000);
}

// The lower limit keeps the exponent above zero. Above 1 the middle darkens: with gamma 2, 32768
// becomes 16384.
void BrightContrastRamp::SetGamma(float r, float g, float b)
{
    gamma[0] = std::clamp(r, 0.1f, 10.0f);
    gamma[1] = std::clamp(g, 0.1f, 10.0f);
    gamma[2] = std::clamp(b, 0.1f, 10.0f);
}

uint16_t BrightContrastRamp::GetValue(int32_t index, int32_t channel) const
{
    if (channel < 0 || channel > 2)
        return 0;
    // Contrast turns about index 128, which stays at 32768 without brightness. At the default 255,
    // index 0 gives 128 and index 255 gives 65153. The product is taken in 64 bits because the
    // index is not checked here, and the clamp comes before pow, which returns NaN for a negative
    // base with a fractional exponent.
    const int64_t v = std::clamp<int64_t>(int64_t(index - 128) * contrast[channel] + brightness[channel] + 32768, 0,
                                          65535);
    return Clamp16(std::round(std::pow(double(v) / 65535.0, double(gamma[channel])) * 65535.0));
}

CurvesRamp::CurvesRamp()
{
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < 256; ++i)
            table[c][i] = uint16_t(i * 256);
}

// A failed write is logged and goes no further, because an exception leaving a destructor would
// end the program.
CurvesRamp::~CurvesRamp()
{
    if (!save || cacheName.empty())
        return;
    try {
        SaveTable(cacheName);
    } catch (const x::Exception& e) {
        x::LogOutput(e.GetText());
    }
}

uint16_t CurvesRamp::GetValue(int32_t index, int32_t channel) const
{
    if (index < 0 || index > 255 || channel < 0 || channel > 2)
        return 0;
    return table[channel][index];
}

// Back to the straight table, 0 to 65280 in steps of 256, marked as not yet saved.
void CurvesRamp::Reset()
{
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < 256; ++i)
            table[c][i] = uint16_t(i * 256);
    save = true;
}

void CurvesRamp::Load(const std::u16string& cache, const std::u16string& original, const std::u16string& curved)
{
    try {
        const std::u16string cachePath = ReadPath(cache);
        const std::u16string originalPath = ReadPath(original);
        const std::u16string curvedPath = ReadPath(curved);
        // The cache serves only while both images are older than it. Otherwise the table is
        // derived again, which needs both images; if either is not found, the ramp goes straight.
        if (x::file::IsOlder(originalPath, cachePath) && x::file::IsOlder(curvedPath, cachePath)) {
            if (Found(cachePath)) {
                // Takes the plain name, not cachePath, because LoadTable resolves it through
                // ReadPath itself.
                LoadTable(cache);
                cacheName = cache;
                // The table just came from the cache, so the destructor has nothing new to write.
                save = false;
            } else {
                Reset();
            }
        } else if (Found(originalPath) && Found(curvedPath)) {
            Derive(original, curved);
            cacheName = cache;
            save = true;
        } else {
            Reset();
        }
    } catch (const x::Exception& e) {
        x::LogOutput(e.GetText());
        // The failure may have come partway through, so the table is set to a known state.
        Reset();
    }
    // Kept after a failure as well; Reload passes them in again.
    originalName = original;
    curvedName = curved;
}

void CurvesRamp::Reload()
{
    // The arguments refer to the members that Load assigns, so those assignments copy a string
    // onto itself and change nothing.
    Load(cacheName, originalName, curvedName);
}

void CurvesRamp::LoadTable(const std::u16string& file)
{
    x::H<x::fStream> stream = x::file::OpenRead(ReadPath(file));
    uint8_t bytes[kCacheBytes];
    // The file must match exactly: three channels of 256 values at two bytes each. A shorter or
    // longer one is refused before the table is touched.
    if (stream->GetSize() != kCacheBytes || stream->Read(bytes, kCacheBytes) != int32_t(kCacheBytes))
        throw x::Exception(u"Curves cache is not 1536 bytes long: " + file);
    // Channel after channel, low byte first: k = 300 is channel 1, index 44, from bytes 600 and
    // 601. SaveTable writes the same layout, so the two must change together.
    for (uint32_t k = 0; k < 3 * 256; ++k)
        table[k / 256][k % 256] = uint16_t(bytes[2 * k] | (bytes[2 * k + 1] << 8));
}

void CurvesRamp::SaveTable(const std::u16string& file)
{
    // Writing goes only to the per-user folder, which ReadPath looks in first when the cache is
    // read again.
    const std::u16string user = UserDataFolder();
    if (user.empty())
        throw x::Exception(u"No per-user data folder to write the curves cache " + file);
    if (!x::file::CheckDataName(file))
        throw x::Exception(u"Curves file outside the data folders: " + file);
    const std::filesystem::path target = x::file::NativePath(Joined(user, file));
    uint8_t bytes[kCacheBytes];
    for (uint32_t k = 0; k < 3 * 256; ++k) {
        bytes[2 * k] = uint8_t(table[k / 256][k % 256] & 0xFF);
        bytes[2 * k + 1] = uint8_t(table[k / 256][k % 256] >> 8);
    }
    std::error_code error;
    // The error is not examined: if the folder could not be made, opening the file below fails and
    // reports it.
    std::filesystem::create_directories(target.parent_path(), error);
    // The bytes go to a neighbouring file that then takes the target's name, so a failed write
    // leaves an earlier cache as it was.
    const std::string temporary = target.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes), kCacheBytes);
        // Closed before the test because buffered bytes may fail only when flushed, and so that
        // the file is no longer open when it is deleted or renamed.
        out.close();
        if (!out) {
            pf::DeleteFile(temporary);
            throw x::Exception(u"Failed to write curves cache " + file);
        }
    }
    if (pf::RenameFile(temporary, target.string()) != 0) {
        pf::DeleteFile(temporary);
        throw x::Exception(u"Failed to write curves cache " + file);
    }
}

// For each channel, finds what an original value became on average in the curved image.
void CurvesRamp::Derive(const std::u16string& original, const std::u16string& curved)
{
    ScratchImage from, to;
    OpenImage(from, original, u"original");
    OpenImage(to, curved, u"curved");
    // Pixels are paired by position, so the two images must cover the same grid.
    if (from.desc.Width != to.desc.Width || from.desc.Height != to.desc.Height)
        throw x::Exception(u"Original and curved image sizes must be the same");
    LockImage(from, u"original");
    LockImage(to, u"curved");

    Reset();
    double count[3][256] = {}, sum[3][256] = {};
    for (uint32_t y = 0; y < from.desc.Height; ++y) {
        // Rows are stepped by each image's own pitch, which may be longer than width times 3.
        const auto* o = static_cast<const uint8_t*>(from.bits.pBits) + size_t(y) * size_t(from.bits.Pitch);
        const auto* k = static_cast<const uint8_t*>(to.bits.pBits) + size_t(y) * size_t(to.bits.Pitch);
        for (uint32_t x = 0; x < from.desc.Width; ++x, o += 3, k += 3)
            for (int32_t c = 0; c < 3; ++c) {
                // A pixel is three bytes with channel 0, red, last, so 2 - c turns the channel
                // into its byte.
                count[c][o[2 - c]] += 1;
                sum[c][o[2 - c]] += k[2 - c];
            }
    }
    for (int32_t c = 0; c < 3; ++c) {
        // Values the original never shows are interpolated between their known neighbours.
        for (int32_t i = 0; i < 256;) {
            if (count[c][i] != 0) {
                ++i;
                continue;
            }
            const int32_t start = i;
            while (i < 256 && count[c][i] == 0)
                ++i;
            // The neighbour may itself have been filled in by an earlier gap; its count of 1 makes
            // the division valid. Beyond the ends, index -1 counts as -1 and index 256 as 256, so
            // a channel with no samples at all comes out straight.
            const double left = start > 0 ? sum[c][start - 1] / count[c][start - 1] : -1.0;
            const double right = i < 256 ? sum[c][i] / count[c][i] : 256.0;
            const double span = double(i - (start - 1));
            for (int32_t j = start; j < i; ++j) {
                // If 10 averages 20 and 14 averages 40, the span is 4 and the gap becomes 25, 30
                // and 35.
                sum[c][j] = std::round(left + (right - left) * double(j - (start - 1)) / span);
                count[c][j] = 1;
            }
        }
        // Every count is nonzero by now. An average of 130.4 rounds to 130 and is stored as 33280,
        // so the low byte stays 0.
        for (int32_t i = 0; i < 256; ++i)
            table[c][i] = uint16_t(std::clamp(std::round(sum[c][i] / count[c][i]), 0.0, 255.0) * 256);
    }
}

// The order of the parts matters, as each works on the one before. Only the high byte is handed
// on: 33000 becomes index 128. With no parts the ramp is straight.
uint16_t CompoundRamp::GetValue(int32_t index, int32_t channel) const
{
    uint16_t result = uint16_t(index * 256);
    int32_t input = index;
    for (const x::H<GammaRamp>& part : parts) {
        if (!part)
            continue;
        result = part->GetValue(input, channel);
        input = result / 256;
    }
    return result;
}

// --- the gamma object ---

Gamma* GetGamma() { return GammaHolder().GetPtr(); }
void SetGamma(Gamma* gamma) { GammaHolder() = gamma; }

Gamma::Gamma() : compound_(new CompoundRamp)
{
    compound_->parts.push_back(x::H<GammaRamp>(new BrightContrastRamp));
    // Fills the table but sends nothing; that waits for Apply or the next activation.
    Update();
    if (Program* program = GetProgram()) {
        program->OnActivate.Connect(this, &Gamma::OnActivate);
        // Remembered because a program may exist at destruction that did not at construction, and
        // then there is no connection to undo.
        connected_ = true;
    }
}

Gamma::~Gamma()
{
    if (Program* program = GetProgram(); program && connected_)
        program->OnActivate.Disconnect(this, &Gamma::OnActivate);
    compound_ = nullptr;
}

void Gamma::Update()
{
    for (int32_t i = 0; i < 256; ++i) {
        table_.red[i] = compound_->GetValue(i, 0);
        table_.green[i] = compound_->GetValue(i, 1);
        table_.blue[i] = compound_->GetValue(i, 2);
    }
}

namespace {

// Sent twice, the first time a little off: a driver that skips a ramp equal to its
// current one still takes it.
void SendTwice(const pf::D3DGAMMARAMP& table, uint32_t flags)
{
    GfxDevice* device = GetGfxDevice();
    if (!device || !device->GetInterface())
        return;
    pf::D3DGAMMARAMP nudged = table;
    // Goes up from 0 and down from anything else, so the value differs by one and does not wrap
    // round to 65535.
    nudged.red[0] = table.red[0] == 0 ? 1 : uint16_t(table.red[0] - 1);
    device->GetInterface()->SetGammaRamp(0, flags, &nudged);
    device->GetInterface()->SetGammaRamp(0, flags, &table);
}

} // namespace

void Gamma::Apply(bool calibrate)
{
    SendTwice(table_, calibrate ? pf::D3DSGR_CALIBRATE : pf::D3DSGR_NO_CALIBRATION);
}

void Gamma::OnActivate(bool active)
{
    if (active) {
        Apply(false);
        return;
    }
    // The straight ramp is a local one; table_ keeps its values, so activation can send it without
    // an Update.
    pf::D3DGAMMARAMP identity{};
    for (int32_t i = 0; i < 256; ++i)
        identity.red[i] = identity.green[i] = identity.blue[i] = uint16_t(i * 256);
    SendTwice(identity, pf::D3DSGR_NO_CALIBRATION);
}

void Gamma::RenderDebug()
{
    if (ShowsGammaRamp() && compound_)
        compound_->Render();
}

// --- what the state and the console reach ---

GammaServices& GetGammaServices()
{
    static GammaServices services;
    return services;
}

// Goes to the end of the chain, so it works on the output of the ramps already there. The search
// keeps a second one from being added.
void GammaServices::AddCurvesRampIfMissing()
{
    if (Gamma* gamma = GetGamma(); gamma && !gamma->GetCompoundRamp()->Find<CurvesRamp>())
        gamma->GetCompoundRamp()->parts.push_back(x::H<GammaRamp>(new CurvesRamp));
}

void GammaServices::DrawCurves()
{
    if (Gamma* gamma = GetGamma())
        gamma->RenderDebug();
}

bool GammaServices::HasBrightContrastRamp() const
{
    Gamma* gamma = GetGamma();
    return gamma && gamma->GetCompoundRamp()->Find<BrightContrastRamp>();
}

namespace {

// Changes the ramp, rebuilds the table and sends it, in that order; sending first would show the
// old values. Without a gamma object or a brightness ramp, nothing happens.
template <class Set>
void ChangeRamp(Set set)
{
    Gamma* gamma = GetGamma();
    BrightContrastRamp* ramp = gamma ? gamma->GetCompoundRamp()->Find<BrightContrastRamp>() : nullptr;
    if (!ramp)
        return;
    set(*ramp);
    gamma->Update();
    gamma->Apply(false);
}

} // namespace

void GammaServices::SetBrightness(int32_t value)
{
    ChangeRamp([&](BrightContrastRamp& r) { r.SetBrightness(value, value, value); });
}

void GammaServices::SetContrast(int32_t value)
{
    ChangeRamp([&](BrightContrastRamp& r) { r.SetContrast(value, value, value); });
}

void GammaServices::SetGamma(float value)
{
    ChangeRamp([&](BrightContrastRamp& r) { r.SetGamma(value, value, value); });
}

namespace {

void UpdateCurves(x::script::Stack&)
{
    Gamma* gamma = GetGamma();
    CurvesRamp* ramp = gamma ? gamma->GetCompoundRamp()->Find<CurvesRamp>() : nullptr;
    if (!ramp) {
        if (Program* program = GetProgram())
            program->Log(u"Curves Ramp not found...\n", true);
        return;
    }
    // Reads the files again, so edited images take effect while the program runs; the table must
    // then be rebuilt before it is sent.
    ramp->Reload();
    gamma->Update();
    gamma->Apply(false);
}

} // namespace

void InstallGammaCommands()
{
    SetCommandBody(u"void gfx:UpdateCurves();", &UpdateCurves);
}

} // namespace zo
