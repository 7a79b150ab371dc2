/*
 * Draws a bar by cutting matching parts from the slider's rectangle and from its texture region.
 * UpdateSelf fits the slider to the window when stretching is on, RenderSelf has ComputeBarFill
 * work out the covered part and draws it, and HandleEvent starts the animation of the colour that
 * RenderSelf reads.
 */
#include "game/hud/hud_progress.h"
#include "ui/uiGfxProgress.h"

#include "ui/2d/zoImageRenderer.h"
#include "ui/uiScreenLines.h"

#include <algorithm>
#include <utility>

namespace g {

void GProgress::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GProgress", &x::NewObject<GProgress>);
    cls.AddPublicProperty(u"value", &GProgress::value, u"");
    cls.AddPublicProperty(u"deadSpace", &GProgress::deadSpace, u"");
    cls.AddPublicProperty(u"vertical", &GProgress::vertical, u"");
    cls.AddPublicProperty(u"twoSide", &GProgress::twoSide, u"");
    cls.AddChildObject(u"imageColor", &GProgress::imageColor, u"");
    cls.AddChildHandle(u"imageSlider", &GProgress::imageSlider, u"");
}

GProgress::GProgress() { imageColor.SetOffset({1, 1, 1, 1}); }

void GProgress::SetValue(float v) { value = std::clamp(v, -1.0f, 1.0f); }

void GProgress::UpdateSelf(ui::EventList& list)
{
    ui::GfxImage::UpdateSelf(list);
    // Repeated on each update, so a resized window or a newly set slider is picked up without a
    // call of its own.
    if (stretchImage && imageSlider) {
        const V2 s = size.GetValue();
        imageSlider->size = {0, 0, s.x, s.y};
    }
}

void GProgress::RenderSelf(int32_t pass)
{
    ui::GfxImage::RenderSelf(pass);
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    if (pass != 0 || !imageSlider || !renderer)
        return;
    const x::H<zo::Image> slider = imageSlider;
    const ui::BarFill fill = ui::ComputeBarFill(zo::OffsetRect(slider->size, screenPos), value, deadSpace, vertical, twoSide);
    const x::Vector4_<float>& region = slider->texRgn;
    const float rw = region.z - region.x, rh = region.w - region.y;
    const x::Vector4_<float>& q = fill.screen;
    renderer->color = imageColor.GetValue();
    // The unit rectangle holds fractions of the texture region: with a region from 0.5 to 1.0
    // across, units 0 to 0.5 sample 0.5 to 0.75.
    renderer->DrawQuad(q.x, q.y, q.z, q.w, region.x + fill.unit.x * rw, region.y + fill.unit.y * rh,
                       region.x + fill.unit.z * rw, region.y + fill.unit.w * rh, slider->texture.GetPtr());
    // The outline follows the covered part, not the whole bar.
    if (ui::ScreenLines* lines = ui::GetScreenLines()) {
        lines->Begin();
        ui::DrawRectOutline(ui::Rect::FromVector(q), {1, 1, 1, 1});
        lines->End();
    }
}

bool GProgress::HandleEvent(const ui::Event& event)
{
    // The event still goes on to HudElement, so ids 0 and 1 also switch the active flag.
    if (event.code == ui::kEventPlayAnimation)
        imageColor.Play(event.id);
    return HudElement::HandleEvent(event);
}

} // namespace g
