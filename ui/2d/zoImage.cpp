#include "ui/2d/zoImage.h"

#include "engine/devices/zoTexture.h"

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
    NoTextureQualityScope fullQuality;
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

} // namespace zo
