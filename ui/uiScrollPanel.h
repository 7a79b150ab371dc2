#pragma once
#include "ui/uiWindow.h"

namespace ui {

// A window the user drags with any mouse button held over it, its subtree with it, kept
// inside limits its owner sets: its top-left corner's screen x between minX and maxX,
// its y between -extentY and maxY.
class ScrollPanel : public x::ImplementType<ScrollPanel, Window> {
public:
    static void DescribeClass(x::StdClass& cls);

    ScrollPanel() = default;
    ScrollPanel(const ScrollPanel& other) = default;

    Window* Clone() const override { return MakeClone(*this); }
    bool CanTakeFocus() override { return false; }
    void UpdateSelf(EventList& list) override;

    bool moveX = true;
    bool moveY = true;
    float minX = 0;
    float maxX = 0;
    float maxY = 0;
    float extentY = 0;
};

} // namespace ui
