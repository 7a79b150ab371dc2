#pragma once
#include "base/xColor.h"
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "engine/devices/zoProcTexture.h"
#include "engine/devices/zoSurface.h"
#include "engine/render/zoMeshMatrixHolder.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zo {

class MeshNode;
class Scene;

namespace utilbind {

// One square cell of the texture-space grid, in target pixels.
struct Region {
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t flags = 0;
    float weight = 1.0f;
};

enum ChannelIndex : int32_t { kRed = 0, kGreen = 1, kBlue = 2, kWhite = 3, kChannelCount = 4 };

// A colour that stands in for one group of texture parameters, and how a read-back
// pixel gives that colour's channel.
struct Channel {
    x::H<ProcMonochromeTexture> texture;
    uint32_t mask = 0;
    uint32_t shift = 0;
};
using Channels = std::array<Channel, kChannelCount>;
using ChannelSums = std::array<uint64_t, kChannelCount>;

// The target a part's texture space is drawn into (N by N / 2 for a back buffer N
// wide), the surface it is read back through, its grid of cells and the four stand-in
// colours: opaque red, green, blue and white.
class Regions {
public:
    static constexpr int32_t kCellSize = 50;

    Regions();
    ~Regions();
    Regions(const Regions&) = delete;
    Regions& operator=(const Regions&) = delete;

    // (height / cell) rows of (width / cell) cells, row by row.
    void Build(int32_t width, int32_t height, int32_t cellSize);

    const std::vector<Region>& GetRegions() const { return regions_; }
    const Channels& GetChannels() const { return channels_; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    pf::IDirect3DSurface9* GetTarget() const { return target_ ? target_->GetInterface() : nullptr; }
    pf::IDirect3DSurface9* GetDepth() const { return depth_ ? depth_->GetInterface() : nullptr; }
    Surface* GetReadBack() const { return readBack_.GetPtr(); }

private:
    std::vector<Region> regions_;
    Channels channels_;
    int32_t width_ = 0, height_ = 0;
    x::H<Surface> target_;
    x::H<Surface> depth_;
    x::H<Surface> readBack_;
};

// Red from bits 16 to 23, green 8 to 15, blue 0 to 7, alpha 24 to 31, each over 255.
x::Color4_<float> ColorFromArgb(uint32_t argb);

// For each channel, the sum over the region's pixels that are not all zero of the pixel
// (A8R8G8B8) under the channel's mask, shifted down by its shift. Pixels outside the
// surface's width and height are not read.
ChannelSums SumPixels(const uint8_t* bits, int32_t pitch, int32_t width, int32_t height, const Region& region,
                      const Channels& channels);

// The group a cell's sums choose: white over all others, else blue over red and green,
// else green over red, else red when its sum is not 0; -1 when nothing is chosen.
int32_t ChooseChannel(const ChannelSums& sums);

class IdentityMatrixHolder : public IMatrixHolder {
public:
    void GetMatrix(int32_t, x::Matrix4x4& out) override { out = x::Matrix4x4::Identity; }
    void Commit() override {}
};

// Draws each part of the node whose material has an effect into the regions' target in
// texture space, with the stand-in colours in place of its texture parameters, and
// attaches to the part, cell by cell, the textures of the group that covers the cell.
void BindTextureEffects(MeshNode& node, Regions& regions);

} // namespace utilbind

// Binds the texture effects of every mesh node of the scene.
void BindExtendedEffects(Scene& scene);

// Puts the body of "scene:BindExtendedEffects" into the command table; it works on the
// current scene.
void InstallExtendedEffectsCommand();

} // namespace zo
