/*
 * Turns mouse movement into a move of the panel, cut short so that its corner stops at the limits.
 */
#include "ui/uiScrollPanel.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"

namespace ui {

void ScrollPanel::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ScrollPanel", &x::NewObject<ScrollPanel>);
    cls.AddPublicProperty(u"moveX", &ScrollPanel::moveX, u"");
    cls.AddPublicProperty(u"moveY", &ScrollPanel::moveY, u"");
}

void ScrollPanel::UpdateSelf(EventList& list)
{
    Window::UpdateSelf(list);
    zo::Mouse* mouse = zo::GetMouse();
    if (!mouseOver || !mouse || !mouse->GetAnyKey().IsDown(true))
        return;
    V2 delta{moveX ? mouse->dx : 0.0f, moveY ? mouse->dy : 0.0f};
    if (moveX) {
        // With minX at -100, a corner at -90 and a movement of -30, the move is cut to -10. The
        // maxX test comes second, so maxX wins if the limits cross.
        if (screenPos.x + delta.x < minX)
            delta.x = minX - screenPos.x;
        if (screenPos.x + delta.x > maxX)
            delta.x = maxX - screenPos.x;
    }
    if (moveY) {
        if (screenPos.y + delta.y > maxY)
            delta.y = maxY - screenPos.y;
        if (screenPos.y + delta.y < -extentY)
            delta.y = -extentY - screenPos.y;
    }
    MoveBy(delta);
}

} // namespace ui
