#pragma once
#include "ui/uiGfxImage.h"
#include "ui/uiGfxText.h"

namespace ui {

// A picture window that also shows one text, kept at its anchor through every change
// of size, text, scale or alignment. It never holds the focus.
class GfxLabel : public x::ImplementType<GfxLabel, GfxImage> {
public:
    static void DescribeClass(x::StdClass& cls);

    GfxLabel();
    GfxLabel(const GfxLabel& other);

    Window* Clone() const override { return MakeClone(*this); }
    bool CanTakeFocus() override { return false; }
    void UpdateSelf(EventList& list) override;
    void UpdateScreenPositions() override;
    void RenderSelf(int32_t pass) override;
    bool HandleEvent(const Event& event) override;

    void SetText(const std::u16string& value);
    void SetTextColor(const Colour& colour) { text.color.SetOffset(colour); }
    void SetTextScale(float value);
    void SetTextAlign(uint32_t value);
    void PlaceText() { text.offset = text.GetTextPos(size.GetValue()); }

    GfxText text;
    bool clipContent = false;
};

} // namespace ui
