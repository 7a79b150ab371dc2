#pragma once
#include "ui/uiGfxEdit.h"
#include "ui/uiGfxImage.h"
#include "ui/uiWindow.h"

#include <functional>
#include <string>

namespace ui {

// Two half buttons beside a number: a press steps it up or down, holding repeats the
// step faster and faster, and moving off the pressed half drags the number with the
// mouse's y, which wraps at the screen's edges so a drag can go on.
class Spinner : public x::ImplementType<Spinner, Window> {
public:
    static void DescribeClass(x::StdClass& cls);
    static x::ManipulatedObject* Create();

    Spinner();
    Spinner(const V2& position, const V2& extent, bool integer, bool loadImages);

    Window* Clone() const override { return MakeClone(*this); }
    void UpdateSelf(EventList& list) override;
    void RenderSelf(int32_t pass) override;

    bool IsOverTopHalf(float mx, float my) const;
    bool IsOverBottomHalf(float mx, float my) const;

    float WaitAutoSet = 1.0f;
    float AutoSetSpeed = 1.0f;
    float AutoSetAccelerate = 10.0f;
    float SpinningSpeed = 1.0f;
    x::H<GfxImage> ImageNormal;
    x::H<GfxImage> ImagePressTop;
    x::H<GfxImage> ImagePressBottom;
    x::H<GfxImage> ImageSpinning;

    float x = 0, y = 0, width = 0, height = 0;
    bool pressed = false;
    bool upward = false;
    float repeatDelay = 0;
    bool repeating = false;
    float repeatRate = 0;
    float repeatSum = 0;
    bool spinning = false;
    float lastMouseY = 0;
    bool changed = false;
    float value = 0;
    bool integerMode = false;
    float pressValue = 0;
    // Made by the factory: the hit area follows the window's size.
    bool sizeFromWindow = false;

private:
    float BaseStep() const;
    void StepOnPress();
    void AutoRepeatStep();
    void DragStep(float distance);
};

// A number field: an edit with a spinner at its right. The spinner's moves and a
// confirmed text change the value; while the edit has no focus it shows the value.
class SpinnerEdit : public x::ImplementType<SpinnerEdit, Window> {
public:
    static void DescribeClass(x::StdClass& cls);
    static x::ManipulatedObject* Create();

    SpinnerEdit();
    SpinnerEdit(const V2& position, const V2& extent, bool integer, bool makeChildren);

    Window* Clone() const override { return MakeClone(*this); }
    void OnLoaded() override;
    bool SetFocus() override;
    void UpdateSelf(EventList& list) override;
    bool OnPress(EventList& list, bool byMouse) override;

    void SetValue(float number);
    void ShowValue();

    // Where a text that does not read as a number is shown; by default a plain dialog
    // with the text and Ok, modal and centred over the field's root.
    static std::function<void(Window* root, const std::u16string& text)> showError;

    x::H<GfxEdit> Edit;
    x::H<ui::Spinner> Spinner;
    bool UseRange = false;
    int32_t LowRange = 0;
    int32_t HiRange = 0;
    bool changed = false;
    bool integerMode = false;
    float value = 0;
    bool editing = false;
    // A confirmed text, kept until an owner takes it with TakeConfirmed.
    bool confirmed = false;
    bool TakeConfirmed()
    {
        const bool was = confirmed;
        confirmed = false;
        return was;
    }
};

} // namespace ui
