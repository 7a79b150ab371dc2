/*
 * Turns an image's stored rectangle, texture region and offset into one quad on the process's
 * renderer. The three draw calls first let Resolve swap in the current frame image, then hand it
 * to DrawAt, which also picks an animated texture's current frame. They differ in the scale and in
 * whose colour they pass.
 */
#include "ui/2d/zoImage.h"

#include "engine/devices/zoTexture.h"
#include "ui/2d/zoImageRenderer.h"

namespace zo {

void Image::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Image", &x::NewObject<Image>);
    cls.AddPublicProperty(u"size", &Image::size);
    cls.AddPublicProperty(u"texRgn", &Image::texRgn);
    cls.AddPublicProperty(u"offset", &Image::offset);
    cls.AddPublicProperty(u"color", &Image::color);
    cls.AddProtectedProperty(u"texture", &Image::GetTextureName, &Image::SetTextureName);
}

// The rectangle holds edges, not a size: left, top, right, bottom, as DrawAt reads it.
Image::Image(const x::Vector4_<float>& rect, BaseTexture* texture_) : texture(texture_), size(rect) {}

Image::Image(BaseTexture* texture_, const x::Vector4_<float>& region, float width, float height)
    : texture(texture_), size(0, 0, width, height), texRgn(region)
{
}

std::u16string Image::GetTextureName() const
{
    const auto* named = dynamic_cast<const Texture*>(texture.GetPtr());
    return named ? named->GetName() : std::u16string();
}

void Image::SetTextureName(const std::u16string& name)
{
    // Has to outlive the LoadTexture call, so it stands first in the function.
    NoTextureQualityScope fullQuality;
    // A texture of another type casts to null here, so the load then starts from an empty handle.
    x::H<Texture> loaded(dynamic_cast<Texture*>(texture.GetPtr()));
    LoadTexture(loaded, name, false, true);
    texture = loaded.GetPtr();
}

Image* Image::Resolve()
{
    if (frames.GetActive() == -1)
        return this;
    FBaseAnim<Image>* anim = frames.GetActiveAnim();
    Image* current = anim ? anim->GetCurrent() : nullptr;
    return current ? current : this;
}

namespace {

// An animated texture shows its current frame.
BaseTexture* CurrentTexture(BaseTexture* texture)
{
    auto* animated = dynamic_cast<Texture*>(texture);
    if (!animated)
        return texture;
    FBaseAnim<Texture>* anim = animated->GetAnimControl().GetActiveAnim();
    Texture* frame = anim ? anim->GetCurrent() : nullptr;
    return frame ? frame : texture;
}

void DrawAt(Image& image, const x::Vector2_<float>& p, float s, const x::Color4_<float>& colour)
{
    ImageRenderer* renderer = GetImageRenderer();
    if (!renderer)
        return;
    // Set before the quad, because DrawQuad takes its vertex colour from the renderer.
    renderer->color = colour;
    const x::Vector4_<float>& r = image.size;
    const x::Vector4_<float>& t = image.texRgn;
    const x::Vector2_<float>& o = image.offset;
    // Offset and rectangle are scaled, the position is not. With p.x 100, s 2, offset 4 and edges
    // 0 and 16, the quad runs from 108 to 140.
    renderer->DrawQuad(p.x + s * (r.x + o.x), p.y + s * (r.y + o.y), p.x + s * (r.z + o.x), p.y + s * (r.w + o.y), t.x,
                       t.y, t.z, t.w, CurrentTexture(image.texture.GetPtr()));
}

} // namespace

void Image::Draw(const x::Vector2_<float>& position)
{
    // Colour, size and offset all come from the resolved frame, not from this image.
    Image* drawn = Resolve();
    DrawAt(*drawn, position, 1, drawn->color);
}

void Image::DrawColored(const x::Vector2_<float>& position, const x::Color4_<float>& colour)
{
    DrawAt(*Resolve(), position, 1, colour);
}

void Image::DrawScaled(const x::Vector2_<float>& position, float scale)
{
    Image* drawn = Resolve();
    DrawAt(*drawn, position, scale, drawn->color);
}

} // namespace zo
