#pragma once
#include "base/xColor.h"
#include "base/xSmartPtr.h"
#include "engine/devices/zoBaseTexture.h"
#include "engine/devices/zoTextureAnim.h"
#include "ui/2d/zoImageRenderer.h"

#include <vector>

namespace zo {

// The picture of a region button: a convex polygon with texture coordinates, a texture
// and a colour; a current frame item is drawn in its place.
struct PolygonImage : public x::RefCount {
    std::vector<PolygonPoint> points;
    x::H<BaseTexture> texture;
    x::Color4_<float> color{1, 1, 1, 1};
    FAnimControl<PolygonImage> frames;
};

void DrawPolygonImage(PolygonImage& image);

} // namespace zo
