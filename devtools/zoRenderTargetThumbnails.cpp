/*
 * Draws a contact sheet of the render targets: the resource registry walks its entries through a
 * visitor, which passes over whatever is not a render target and puts each remaining one into the
 * next cell of a grid. Without an image renderer or a registry nothing is drawn.
 */
#include "devtools/zoRenderTargetThumbnails.h"

#include "base/xSmartPtr.h"
#include "engine/devices/zoBaseTexture.h"
#include "engine/devices/zoRenderTarget.h"
#include "engine/frame/zoResourceControl.h"
#include "ui/2d/zoImageRenderer.h"

#include <cstdint>

namespace zo {

namespace {

constexpr float kThumbnailSize = 100;
constexpr float kThumbnailPitch = 110;
constexpr int32_t kThumbnailsPerRow = 5;

class ThumbnailDrawer : public x::Enumerator<BaseResource> {
public:
    explicit ThumbnailDrawer(ImageRenderer& images) : images_(images) {}

    void Visit(BaseResource* resource) override
    {
        auto* target = dynamic_cast<BaseRenderTarget*>(resource);
        if (target == nullptr)
            return;
        // The column is the remainder and the row the quotient by five, so the seventh target,
        // with a count of 6, lands at (110, 110).
        const float left = float(count_ % kThumbnailsPerRow) * kThumbnailPitch;
        const float top = float(count_ / kThumbnailsPerRow) * kThumbnailPitch;
        ++count_;
        // The handle holds the wrapper made for this one draw and lets it go when the visit ends.
        x::H<BaseTexture> texture(new BaseTexture(target->GetTexture()));
        const x::Vector4_<float>& region = images_.texRgn;
        images_.DrawQuad(left, top, left + kThumbnailSize, top + kThumbnailSize, region.x, region.y, region.z,
                         region.w, texture.GetPtr());
    }

private:
    ImageRenderer& images_;
    int32_t count_ = 0;
};

} // namespace

void DrawRenderTargetThumbnails()
{
    ImageRenderer* images = GetImageRenderer();
    ResourceControl* resources = ResourceControl::Instance();
    if (images == nullptr || resources == nullptr)
        return;
    ThumbnailDrawer drawer(*images);
    resources->Enumerate(drawer);
}

} // namespace zo
