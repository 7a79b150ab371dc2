#pragma once
#include "ui/uiWindow.h"

#include <cstdint>

namespace ui {

// A value inside a data rectangle, moved by the arrow keys and by dragging, shown by a
// thumb position inside the move rectangle. A slider that scrolls a target moves the
// target's children with its value and never takes the focus.
class Slider : public x::ImplementType<Slider, Window> {
public:
    using V4 = x::Vector4_<float>;

    static void DescribeClass(x::StdClass& cls);

    Slider() = default;
    // The connections of onValueChanged stay with the source.
    Slider(const Slider& other);

    Window* Clone() const override { return MakeClone(*this); }
    bool CanTakeFocus() override;
    void HandleKeys(EventList& list) override;
    void HandleMouse(EventList& list) override;

    virtual void OnChangeStart() {}
    virtual void OnChangeEnd() {}
    virtual void FireValueChanged() { onValueChanged.Fire(value); }

    // Clamped into the data rectangle; fires nothing.
    void SetValue(const V2& point);
    void SetDataRect(const V4& rect);
    V4 GetDataRect() const { return dataRect.ToVector(); }
    void SetMoveRect(const V4& rect);
    V4 GetMoveRect() const { return moveRect.ToVector(); }
    void UpdateThumb();
    // The keys cross the larger side of the data rectangle in n seconds.
    void SetKeySteps(int32_t n);
    void ScrollTarget(const V2& oldValue);

    x::Event<V2> onValueChanged;
    x::WH<Window> scrollTarget;
    float keySpeed = 1.0f;
    Rect dataRect;
    Rect moveRect;
    bool moveRectSet = false;
    V2 value{0, 0};
    V2 thumbPos{0, 0};
};

} // namespace ui
