/*
 * Animation events set or clear the flag on their way to the picture's own handler, which receives
 * them in every case.
 */
#include "game/hud/hud_element.h"

namespace g {

void HudElement::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"HudElement", &x::NewObject<HudElement>);
    cls.AddPublicProperty(u"active", &HudElement::active, u"");
}

bool HudElement::HandleEvent(const ui::Event& event)
{
    // Ids other than 0 and 1 leave the flag as it was.
    if (event.code == ui::kEventPlayAnimation) {
        if (event.id == 0)
            active = true;
        else if (event.id == 1)
            active = false;
    }
    return ui::GfxImage::HandleEvent(event);
}

void HudControl::DescribeClass(x::StdClass& cls) { cls.Register(u"HudControl", &x::NewObject<HudControl>); }

} // namespace g
