#pragma once
#include "base/xEvent.h"
#include "ui/uiGfxProgress.h"

namespace g {

// A progress bar the player sets with the mouse: while the left button is held strictly
// inside it, every update sets the value under the pointer (from the bottom on a vertical
// bar) and tells the receivers, also when the value stays the same, so that holding the
// button drags the level.
class GProgressCtrl : public x::ImplementType<GProgressCtrl, ui::GfxProgress> {
public:
    static void DescribeClass(x::StdClass& cls);

    GProgressCtrl() = default;
    // The receivers stay with the original.
    GProgressCtrl(const GProgressCtrl& other) : x::ImplementType<GProgressCtrl, ui::GfxProgress>(other) {}

    ui::Window* Clone() const override { return MakeClone(*this); }
    void HandleInput(ui::EventList& list) override;

    x::Event<GProgressCtrl*> valueChanged;
};

} // namespace g
