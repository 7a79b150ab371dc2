/*
 * Draws a row of marks over the window's own picture. RenderSelf turns the two counts into
 * textured quads, changing image and colour once curChecks marks are placed, and hands them to the
 * renderer in batches. Unless both images are set, no mark is drawn.
 */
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
    // Rows go to the renderer a batch at a time, so that a row of a few checks takes one
    // lock of its ring.
    constexpr int32_t kBatch = 64;
    zo::ImageQuad batch[kBatch];
    int32_t queued = 0;
    float x = screenPos.x;
    const float y = screenPos.y;
    // A maxChecks beyond the signed range turns negative here, so the loop does not run.
    const int32_t count = std::min(int32_t(maxChecks), kMaxDrawnChecks);
    for (int32_t i = 0; i < count; ++i) {
        // With curChecks 3 and maxChecks 5, marks 0 to 2 are on and 3 and 4 are off.
        const bool on = i < int32_t(curChecks);
        const zo::Image& check = on ? *imageOn : *imageOff;
        const x::Vector4_<float>& r = check.size;
        const x::Vector4_<float>& t = check.texRgn;
        batch[queued++] = {x + r.x, y + r.y, x + r.z, y + r.w, t.x, t.y, t.z, t.w,
                           (on ? imgOnColor : imgOffColor).GetValue(), check.texture.GetPtr()};
        // The step uses the width of the image just placed, so the two images may differ in width.
        x += (r.z - r.x) + interval;
        // The second test sends the unfilled rest: 100 marks go out as 64 and then 36.
        if (queued == kBatch || i + 1 == count) {
            renderer->color = batch[queued - 1].color;
            renderer->DrawQuads(batch, queued);
            queued = 0;
        }
    }
}

} // namespace g
