#pragma once
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "platform/fx/pfImage.h"

#include <cstdint>
#include <string>

namespace zo {

class Surface;
class Texture;

// Saves frames as numbered image files ("shot0000.bmp" and on) in a folder. A plain shot
// copies render target 0 at once; a large one ("gfx:hugeScreenshot" N above 1) renders
// the scene N by N times over the next frames, each through a projection that enlarges
// one tile of the view, copies each tile into one big image and saves it after the last.
// The frame clock stands still meanwhile, so the scene does not move between the tiles.
class ScreenshotMaker : public x::RefCount {
public:
    ScreenshotMaker();
    ~ScreenshotMaker() override;

    bool Take(const std::u16string& folder);
    // Writes the surface to the next free file name; false (and a log line) on failure.
    bool Save(Surface* surface);
    // The per-frame step, before the frame is presented.
    void Update();

    // The file the next save writes: the first number from the shot number on whose
    // file does not exist yet, so that no shot replaces an older one.
    std::u16string NextFileName();
    // The file the last successful save wrote.
    const std::u16string& GetLastFileName() const { return lastFileName_; }
    bool IsTakingLargeShot() const { return tiles_ > 1 && tileIndex_ <= tiles_ * tiles_; }

private:
    void SetTileProjection(int32_t tile);
    void CopyTile(int32_t tile);
    void Finish();

    std::u16string folder_;
    std::u16string lastFileName_;
    int32_t shotNumber_ = 0;
    int32_t tileWidth_ = 0, tileHeight_ = 0;
    int32_t tiles_ = 1;
    int32_t tileIndex_ = 0;
    x::H<Surface> tileSurface_;
    x::H<Texture> bigImage_;
    x::Matrix4x4 savedProjection_;
};

// The image file format of a screenshot extension (exact case); BMP for any other.
pf::D3DXIMAGE_FILEFORMAT ScreenshotFileFormat(const std::u16string& extension);

} // namespace zo
