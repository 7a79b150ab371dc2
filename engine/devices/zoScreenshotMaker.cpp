/*
 * Saves the render target to a numbered image file, or assembles a larger picture from tiles drawn
 * over successive frames. For the large picture Take only prepares the buffers; each Update then
 * copies the tile drawn since the last call and sets the projection for the next. After the last
 * copy the picture is saved, the camera's projection put back and the clock released. The tile
 * index carries this state by counting the projections set so far.
 */
#include "engine/devices/zoScreenshotMaker.h"

#include "base/xFile.h"
#include "base/xFormat.h"
#include "base/xPath.h"
#include "engine/devices/zoGfxCall.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoSceneHooks.h"
#include "engine/devices/zoSurface.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoProgram.h"
#include "script/console/zoEnvironment.h"

#include <cstring>

namespace zo {

namespace {

struct FormatRow {
    const char16_t* extension;
    pf::D3DXIMAGE_FILEFORMAT format;
};

const FormatRow kFormats[] = {
//    extension   D3DX file format
    { u"bmp",     pf::D3DXIFF_BMP },
    { u"jpg",     pf::D3DXIFF_JPG },
    { u"tga",     pf::D3DXIFF_TGA },
    { u"png",     pf::D3DXIFF_PNG },
    { u"dds",     pf::D3DXIFF_DDS },
    { u"ppm",     pf::D3DXIFF_PPM },
    { u"dib",     pf::D3DXIFF_DIB },
    { u"hdr",     pf::D3DXIFF_HDR },
    { u"pfm",     pf::D3DXIFF_PFM },
};

std::u16string Extension()
{
    const Environment* environment = GetEnvironment();
    const std::optional<std::u16string> text =
        environment ? environment->Text(u"gfx:screenshotFormat") : std::optional<std::u16string>();
    return text ? *text : u"bmp";
}

int32_t TilesPerSide()
{
    const Environment* environment = GetEnvironment();
    return environment ? environment->Int(u"gfx:hugeScreenshot").value_or(1) : 1;
}

// The clock stands still through all tiles, so that motion between frames does not break the
// picture at the seams.
void SetClockFrozen(bool frozen)
{
    if (Program* program = GetProgram())
        program->frameMeter.SetFrozen(frozen);
}

} // namespace

pf::D3DXIMAGE_FILEFORMAT ScreenshotFileFormat(const std::u16string& extension)
{
    for (const FormatRow& row : kFormats)
        if (extension == row.extension)
            return row.format;
    // The comparison is exact, so an extension in capitals also ends up here.
    return pf::D3DXIFF_BMP;
}

ScreenshotMaker::ScreenshotMaker() = default;
ScreenshotMaker::~ScreenshotMaker() = default;

std::u16string ScreenshotMaker::NextFileName()
{
    const std::u16string extension = Extension();
    for (;;) {
        // The number stays where the search ended, so the next one does not begin again from the
        // start. Number 7 gives shot0007, and numbers above 9999 simply grow longer. The test
        // against the largest integer ends the search before the increment would overflow.
        const std::u16string name = folder_ + x::FormatString(u"\\shot%04d.", shotNumber_) + extension;
        if (!x::file::ExistsOnDisk(name) || shotNumber_ == INT32_MAX)
            return name;
        ++shotNumber_;
    }
}

bool ScreenshotMaker::Take(const std::u16string& folder)
{
    tiles_ = TilesPerSide();
    tileIndex_ = 0;
    folder_ = folder;
    GfxDevice* device = GetGfxDevice();
    // A single picture needs no further frames: it is saved at once, and a tile count of 1 keeps
    // Update idle.
    if (tiles_ <= 1 || !device) {
        tiles_ = 1;
        if (device) {
            x::H<Surface> target(device->GetRenderTarget());
            Save(target.GetPtr());
        }
        return true;
    }
    CurrentCamera* camera = GetCurrentCamera();
    if (!camera) {
        // The tiles need the camera's projection: without one there is nothing to enlarge.
        tiles_ = 1;
        return true;
    }
    // Every tile's projection is derived from this one, not from the tile before, so nothing
    // accumulates.
    savedProjection_ = camera->GetProjection();
    tileWidth_ = device->backBufferRect.right - device->backBufferRect.left;
    tileHeight_ = device->backBufferRect.bottom - device->backBufferRect.top;
    pf::IDirect3DSurface9* surface = nullptr;
    // The last 1 makes the surface lockable, which CopyTile needs to read its pixels.
    ZO_GFX_VERIFY(device->GetInterface()->CreateRenderTarget(uint32_t(tileWidth_), uint32_t(tileHeight_),
                                                             pf::D3DFMT_A8R8G8B8, pf::D3DMULTISAMPLE_NONE, 0, 1,
                                                             &surface, nullptr));
    tileSurface_ = new Surface(surface);
    surface->Release();
    // Scratch memory is not bound by the device's texture size limit, which matters here: 4 tiles
    // of 1920 make a width of 7680.
    bigImage_ = new Texture(uint32_t(tiles_ * tileWidth_), uint32_t(tiles_ * tileHeight_), pf::D3DFMT_A8R8G8B8,
                            pf::D3DPOOL_SCRATCH, true);
    return true;
}

bool ScreenshotMaker::Save(Surface* surface)
{
    const std::u16string name = NextFileName();
    const pf::HResult hr =
        surface ? pf::SaveSurfaceToFile(x::file::NativePath(name), ScreenshotFileFormat(Extension()),
                                        surface->GetInterface(), nullptr, nullptr)
                : pf::D3DERR_INVALIDCALL;
    SetLastDXResult(hr);
    if (pf::FAILED(hr)) {
        if (Program* program = GetProgram())
            program->Log(u"Failed to make screenshot (" + GetHResultText(hr) + u")", false);
        return false;
    }
    lastFileName_ = name;
    // Advances only after a success, so a failed save leaves its number for the next attempt.
    ++shotNumber_;
    return true;
}

void ScreenshotMaker::Update()
{
    if (tiles_ < 2)
        return;
    const int32_t count = tiles_ * tiles_;
    const int32_t t = tileIndex_;
    // An index of t means that tile t - 1 was the last one set up. With 2 tiles per side the first
    // call sets up tile 0, the second copies it and sets up tile 1, and the fifth copies tile 3
    // and finishes. Finish leaves the index at 5, which neither test accepts, so later calls do
    // nothing.
    if (t > 0 && t <= count) {
        CopyTile(t - 1);
        if (t == count)
            Finish();
    }
    if (tileIndex_ < count) {
        SetClockFrozen(true);
        SetTileProjection(tileIndex_);
        ++tileIndex_;
    }
}

void ScreenshotMaker::Finish()
{
    x::H<Surface> level = bigImage_->GetSurface();
    Save(level.GetPtr());
    // The level belongs to the big texture, so its handle is dropped first.
    level.Reset();
    tileSurface_.Reset();
    bigImage_.Reset();
    if (CurrentCamera* camera = GetCurrentCamera())
        camera->SetProjection(savedProjection_);
    SetClockFrozen(false);
    ++tileIndex_;
}

void ScreenshotMaker::SetTileProjection(int32_t tile)
{
    const float n = float(tiles_);
    const float c = float(tile % tiles_), r = float(tile / tiles_);
    // With 2 tiles per side, tile 1 is the top right: x runs from 0.5 to 1 and y from 0 to 0.5, so
    // the centre is cx 0.5, cy -0.5. The shift is then -0.5 both ways and the scale 2, which
    // spreads that quarter over the whole view. Rows count downwards while clip space points up,
    // hence the positive cy below.
    const float x0 = c / n, x1 = (c + 1) / n, y0 = r / n, y1 = (r + 1) / n;
    const float cx = x0 + x1 - 1, cy = y0 + y1 - 1;
    x::Matrix4x4 translation;
    translation.m[3][0] = -cx;
    translation.m[3][1] = cy;
    x::Matrix4x4 scale;
    scale.m[0][0] = 1 / (x1 - x0);
    scale.m[1][1] = 1 / (y1 - y0);
    // The shift comes before the scale because it is measured in the unscaled picture. Standing in
    // the last matrix row, it is multiplied by w and so survives the perspective divide.
    if (CurrentCamera* camera = GetCurrentCamera())
        camera->SetProjection(savedProjection_ * translation * scale);
}

void ScreenshotMaker::CopyTile(int32_t tile)
{
    GfxDevice* device = GetGfxDevice();
    if (!device || !tileSurface_ || !bigImage_)
        return;
    pf::IDirect3DSurface9* back = nullptr;
    ZO_GFX_VERIFY(device->GetInterface()->GetBackBuffer(0, 0, 0, &back));
    // The copy goes through the lockable surface because a back buffer usually cannot be locked;
    // StretchRect also converts the format. The result is checked only after the back buffer's
    // reference is released.
    const pf::HResult stretched = device->GetInterface()->StretchRect(back, nullptr, tileSurface_->GetInterface(),
                                                                      nullptr, pf::D3DTEXF_LINEAR);
    back->Release();
    ZO_GFX_VERIFY(stretched);

    const int32_t c = tile % tiles_, r = tile / tiles_;
    // With tiles of 800 by 600 and 2 per side, tile 3 covers 800, 600 to 1600, 1200.
    const pf::RECT rect{c * tileWidth_, r * tileHeight_, (c + 1) * tileWidth_, (r + 1) * tileHeight_};
    int32_t fromPitch = 0, toPitch = 0;
    void* from = nullptr;
    void* to = nullptr;
    tileSurface_->LockRect(fromPitch, from);
    bigImage_->LockRect(&rect, toPitch, to);
    // Copied row by row because the pitches can differ, at 4 bytes per A8R8G8B8 pixel. The
    // destination pointer already starts at the corner of the locked rectangle, so no tile offset
    // is added.
    for (int32_t y = 0; y < tileHeight_; ++y)
        std::memcpy(static_cast<uint8_t*>(to) + ptrdiff_t(y) * toPitch,
                    static_cast<const uint8_t*>(from) + ptrdiff_t(y) * fromPitch, size_t(tileWidth_) * 4);
    tileSurface_->UnlockRect();
    bigImage_->UnlockRect();
}

} // namespace zo
