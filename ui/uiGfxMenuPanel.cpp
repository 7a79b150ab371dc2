/*
 * Routes focus requests and presses to windows inside the panel; a press asks for the focus and
 * counts as handled even when nothing accepts it.
 */
#include "ui/uiGfxMenuPanel.h"

namespace ui {

void GfxMenuPanel::DescribeClass(x::StdClass& cls) { cls.Register(u"GfxMenuPanel", &x::NewObject<GfxMenuPanel>); }

bool GfxMenuPanel::SetFocus()
{
    if (Window* child = GetFocusedChild())
        return child->SetFocus();
    if (x::H<Window> modal = modalChild)
        return modal->SetFocus();
    return FocusFirstChild();
}

bool GfxMenuPanel::OnCancel() { return GetParent() ? GfxImage::OnCancel() : false; }

bool GfxMenuPanel::OnPress(EventList&, bool)
{
    SetFocus();
    return true;
}

} // namespace ui
