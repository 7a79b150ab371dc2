#pragma once
#include "ui/uiGfxImage.h"

namespace ui {

// A panel of a screen that never holds the focus itself: it passes the focus on to the
// child on the focus path, to its modal window or to its first child that accepts.
class GfxMenuPanel : public x::ImplementType<GfxMenuPanel, GfxImage> {
public:
    static void DescribeClass(x::StdClass& cls);

    GfxMenuPanel() = default;
    GfxMenuPanel(const GfxMenuPanel& other) = default;

    Window* Clone() const override { return MakeClone(*this); }
    bool SetFocus() override;
    // Escape on a top-level panel is reported to its owner.
    bool OnCancel() override;
    bool OnPress(EventList& list, bool byMouse) override;
};

} // namespace ui
