#include "game/hud/hud_check_counter.h"

#include "ui/2d/zoImageRenderer.h"

#include <algorithm>

namespace g {

void GCheckCounter::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GCheckCounter", &x::NewObject<GCheckCounter>);
    cls.AddPublicProperty(u"curChecks", &GCheckCounter::curChecks, u"");
    cls.AddPublicProperty(u"maxChecks", &GCheckCounter::maxChecks, u"");
    cls.AddChildHandle(u"imageOn", &GCheckCounter::imageOn, u"");
    cls.AddChildHandle(u"imageOff", &GCheckCounter::imageOff, u"");
    cls.AddChildObject(u"imgOnColor", &GCheckCounter::imgOnColor, u"");
    cls.AddChildObject(u"imgOffColor", &GCheckCounter::imgOffColor, u"");
    cls.AddPublicProperty(u"interval", &GCheckCounter::interval, u"");
}

GCheckCounter::GCheckCounter()
{
    imgOnColor.SetOffset({1, 1, 1, 1});
    imgOffColor.SetOffset({1, 1, 1, 1});
}

void GCheckCounter::RenderSelf(int32_t pass)
{
    ui::GfxImage::RenderSelf(pass);
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    if (pass != 0 || !imageOn || !imageOff || !renderer)
        return;
    float x = screenPos.x;
    const float y = screenPos.y;
    const int32_t count = std::min(int32_t(maxChecks), kMaxDrawnChecks);
    for (int32_t i = 0; i < count; ++i) {
        const bool on = i < int32_t(curChecks);
        const x::H<zo::Image> check = on ? imageOn : imageOff;
        renderer->color = (on ? imgOnColor : imgOffColor).GetValue();
        const x::Vector4_<float>& r = check->size;
        const x::Vector4_<float>& t = check->texRgn;
        renderer->DrawQuad(x + r.x, y + r.y, x + r.z, y + r.w, t.x, t.y, t.z, t.w, check->texture.GetPtr());
        x += (r.z - r.x) + interval;
    }
}

} // namespace g
