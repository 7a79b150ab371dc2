#pragma once
#include "base/xClassBuilder.h"
#include "base/xColor.h"
#include "base/xVector.h"
#include "engine/devices/zoBaseTexture.h"
#include "engine/devices/zoTextureAnim.h"

#include <string>

namespace zo {

// A 2D picture as controls, layouts and fonts hold it: the texture, the rectangle it
// covers relative to the draw position, the region of the texture it shows, an offset
// and a colour. A frame item, when one is current, is drawn in its place.
class Image : public x::ImplementType<Image>, public FAnimItem {
public:
    static void DescribeClass(x::StdClass& cls);

    Image() = default;
    Image(const x::Vector4_<float>& rect, BaseTexture* texture);
    Image(BaseTexture* texture, const x::Vector4_<float>& region, float width, float height);

    // The texture's resource name, or an empty text; setting loads the texture by name
    // at full quality.
    std::u16string GetTextureName() const;
    void SetTextureName(const std::u16string& name);

    // The image that is drawn for this one: the current frame item's answer, else itself.
    Image* Resolve();

    // Through the process's renderer, which keeps the colour used afterwards.
    void Draw(const x::Vector2_<float>& position);
    void DrawColored(const x::Vector2_<float>& position, const x::Color4_<float>& colour);
    void DrawScaled(const x::Vector2_<float>& position, float scale);

    x::H<BaseTexture> texture;
    x::Vector4_<float> size{0, 0, 0, 0};
    x::Vector4_<float> texRgn{0, 0, 1, 1};
    x::Vector2_<float> offset{0, 0};
    x::Color4_<float> color{1, 1, 1, 1};
    FAnimControl<Image> frames;   // its active index is the current frame, -1 for none
};

} // namespace zo
