/*
 * Changes a number by clicks, held repeats and vertical mouse drags, and joins that control to a
 * text field. The spinner works on its own value and raises `changed` for one update, which the
 * number field reads to copy the value and rewrite its text. In the other direction, SetValue and
 * a confirmed entry write into the spinner, so both hold the same number. Within a press the
 * spinner goes from one step, through a delay, to repeating, and becomes a drag once the mouse
 * leaves the pressed half.
 */
#include "ui/uiSpinner.h"

#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xStr.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoFrameTime.h"
#include "ui/uiGfxDialog.h"
#include "ui/uiKeep.h"
#include "platform/input/pfKeyCodes.h"

#include <cmath>

namespace ui {

namespace {

// A drag that passes one of these heights continues from the other, so the screen's edge does not
// end it.
constexpr float kWrapLow = 10.0f, kWrapHigh = 470.0f;

// The flag's value is unused; its initialiser calls GetStaticClass for both classes during static
// initialisation.
[[maybe_unused]] const bool kSpinnersRegistered = (Spinner::GetStaticClass(), SpinnerEdit::GetStaticClass(), true);

bool NewPress(int32_t button)
{
    zo::Mouse* mouse = zo::GetMouse();
    return mouse && mouse->GetKey(button).WasPressed(true);
}

x::H<GfxImage> DefaultImage(const char16_t* file, const Window::V2& position, const Window::V2& extent)
{
    x::H<zo::Texture> texture;
    // A missing picture leaves the image without a texture.
    try {
        zo::LoadTexture(texture, file, false, true);
    } catch (const x::Exception& e) {
        x::LogOutput(u"^1" + std::u16string(file) + u" : " + e.GetText() + u"\n");
        texture = nullptr;
    }
    // Built on both paths, so the caller gets an image object even when the load failed.
    x::H<GfxImage> image(new GfxImage);
    image->image = new zo::Image(texture.GetPtr(), {0, 0, 1, 1}, extent.x, extent.y);
    image->pos.SetOffset(position);
    image->size.SetOffset(extent);
    return image;
}

void ShowPlainError(Window* root, const std::u16string& text)
{
    // The local handle holds the dialog through the modal call, also when there is no root to add
    // it to.
    x::H<GfxDialog> box(new GfxDialog);
    box->label = new GfxLabel;
    box->buttonOk = new GfxButton;
    box->ShowButtons(1);
    box->SetText(text, true);
    if (root)
        root->AddChild(box.GetPtr());
    box->ShowModal(root, true);
}

} // namespace

// Replaceable by the program. An empty function is allowed and silences the report, since it is
// tested before each call.
std::function<void(Window*, const std::u16string&)> SpinnerEdit::showError = ShowPlainError;

// --- the spinner ------------------------------------------------------------------------------

void Spinner::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Spinner", &Spinner::Create);
    cls.AddPublicProperty(u"WaitAutoSet", &Spinner::WaitAutoSet, u"");
    cls.AddPublicProperty(u"AutoSetSpeed", &Spinner::AutoSetSpeed, u"");
    cls.AddPublicProperty(u"AutoSetAccelerate", &Spinner::AutoSetAccelerate, u"");
    cls.AddPublicProperty(u"SpinningSpeed", &Spinner::SpinningSpeed, u"");
    cls.AddChildHandle(u"ImageNormal", &Spinner::ImageNormal, u"");
    cls.AddChildHandle(u"ImagePressTop", &Spinner::ImagePressTop, u"");
    cls.AddChildHandle(u"ImagePressBottom", &Spinner::ImagePressBottom, u"");
    cls.AddChildHandle(u"ImageSpinning", &Spinner::ImageSpinning, u"");
}

x::ManipulatedObject* Spinner::Create()
{
    auto* spinner = new Spinner({0, 0}, {0, 0}, false, false);
    // The real extent arrives through the properties after creation, so UpdateSelf has to read it
    // from the size instead of keeping the zeros passed here.
    spinner->sizeFromWindow = true;
    return spinner;
}

Spinner::Spinner() : Spinner({0, 0}, {0, 0}, false, false) {}

Spinner::Spinner(const V2& position, const V2& extent, bool integer, bool loadImages)
    : x(position.x), y(position.y), width(extent.x), height(extent.y), integerMode(integer)
{
    pos.SetOffset(position);
    size.SetOffset(extent);
    if (!loadImages)
        return;
    ImageNormal = DefaultImage(u"textures\\Spinner\\img_Spinner_Normal.*", position, extent);
    ImagePressTop = DefaultImage(u"textures\\Spinner\\img_Spinner_Top.*", position, extent);
    ImagePressBottom = DefaultImage(u"textures\\Spinner\\img_Spinner_Bottom.*", position, extent);
    ImageSpinning = DefaultImage(u"textures\\Spinner\\img_Spinner_Spinning.*", position, extent);
}

bool Spinner::IsOverTopHalf(float mx, float my) const
{
    // The middle line belongs to the bottom half, so no point is in both: with y at 100 and a
    // height of 20, 109 is top and 110 is bottom.
    return x <= mx && mx <= x + width && y <= my && my < y + height * 0.5f;
}

bool Spinner::IsOverBottomHalf(float mx, float my) const
{
    return x <= mx && mx <= x + width && y + height * 0.5f <= my && my <= y + height;
}

// One per cent of the value at the press, so 250 steps by 2.5. It stays the same during the press
// however far the value moves; a start at 0 would give no step, hence the 1.
float Spinner::BaseStep() const { return pressValue == 0 ? 1.0f : pressValue * 0.01f; }

void Spinner::StepOnPress()
{
    // Stored before BaseStep reads it. It is also the value that a right press brings back during
    // a drag.
    pressValue = value;
    repeatSum = 0;
    repeatRate = 0;
    changed = true;
    const float step = integerMode ? 1.0f : BaseStep();
    value += upward ? step : -step;
}

void Spinner::AutoRepeatStep()
{
    // The rate grows with time and the sum collects it, so the sum is about half the acceleration
    // times the time squared: with AutoSetAccelerate at 2 the first step comes after about a
    // second. The rate is not reset after a step, so the next ones follow faster.
    repeatRate += zo::FrameTime * AutoSetAccelerate;
    repeatSum += repeatRate * zo::FrameTime;
    if (!(repeatSum > 1))
        return;
    // Dropped rather than reduced by one: never more than one step a frame.
    repeatSum = 0;
    // A press at 200 with AutoSetSpeed at 5 moves by 10 a step. Integer mode ignores that factor
    // and moves by 1.
    const float step = integerMode ? 1.0f : BaseStep() * AutoSetSpeed;
    value += upward ? step : -step;
    changed = true;
}

void Spinner::DragStep(float distance)
{
    // For a distance of 4 and SpinningSpeed at 0.5, integer mode adds 2, and otherwise a press at
    // 200 adds 4. Integer mode does not round here, so the value can hold a fraction.
    value += integerMode ? distance * SpinningSpeed : BaseStep() * SpinningSpeed * distance;
    changed = true;
}

void Spinner::UpdateSelf(EventList&)
{
    const V2 at = pos.GetValue();
    x = at.x;
    y = at.y;
    if (sizeFromWindow) {
        const V2 extent = size.GetValue();
        width = extent.x;
        height = extent.y;
    }
    // Cleared ahead of the early returns, so a change is visible only until the next update.
    changed = false;
    zo::Mouse* mouse = zo::GetMouse();
    if (!mouse)
        return;
    // A release is noticed wherever the mouse is, and before the test for a new press.
    if (pressed && !zo::IsMouseButtonHeld(pf::kMouseLeft))
        pressed = false;
    const auto over = [&] {
        return x <= mouse->x && mouse->x <= x + width && y <= mouse->y && mouse->y <= y + height;
    };
    if (!pressed) {
        // The position is tested first, so a press elsewhere is not asked for here.
        if (over() && NewPress(pf::kMouseLeft)) {
            pressed = true;
            // The direction is fixed by the half pressed and holds for the rest of the press.
            upward = IsOverTopHalf(mouse->x, mouse->y);
            repeatDelay = WaitAutoSet;
            repeating = false;
            spinning = false;
            StepOnPress();
        }
        if (!pressed && over() && NewPress(pf::kMouseRight)) {
            value = 0;
            changed = true;
        }
        if (!pressed)
            return;
    }
    // Undoes the whole press, first step included. The drag itself goes on from the restored
    // value.
    if (spinning && NewPress(pf::kMouseRight)) {
        value = pressValue;
        changed = true;
    }
    // The delay starts at WaitAutoSet; if that is zero or less, this countdown never runs and the
    // held button does not repeat.
    if (!spinning && repeatDelay > 0) {
        repeatDelay -= zo::FrameTime;
        if (repeatDelay <= 0)
            repeating = true;
    }
    if (repeating)
        AutoRepeatStep();
    if (!spinning) {
        // Leaving the pressed half turns the press into a drag for good: coming back does not
        // resume the repeat. Starting from the current height makes the first distance zero.
        const bool left = upward ? !IsOverTopHalf(mouse->x, mouse->y) : !IsOverBottomHalf(mouse->x, mouse->y);
        if (!left)
            return;
        repeating = false;
        spinning = true;
        lastMouseY = mouse->y;
    }
    // Movement within one whole unit is ignored, but lastMouseY stays as it was, so slow movement
    // adds up instead of being lost.
    if (std::trunc(mouse->y) == std::trunc(lastMouseY))
        return;
    // Taken before the wrap, so the jump is not counted. From 12 up to 8 the distance is 4; the
    // mouse then goes to 470, and the next distance is measured from there.
    const float distance = lastMouseY - mouse->y;
    if (mouse->y < kWrapLow)
        mouse->y = kWrapHigh;
    else if (mouse->y > kWrapHigh)
        mouse->y = kWrapLow;
    lastMouseY = mouse->y;
    DragStep(distance);
}

void Spinner::RenderSelf(int32_t)
{
    const V2 at = pos.GetValue();
    x = at.x;
    y = at.y;
    GfxImage* image = !pressed ? ImageNormal.GetPtr()
                      : spinning ? ImageSpinning.GetPtr()
                      : upward   ? ImagePressTop.GetPtr()
                                 : ImagePressBottom.GetPtr();
    if (!image)
        return;
    // The image is placed at the spinner's current position just before drawing, and its screen
    // position must be refreshed for that to take effect.
    image->pos.SetOffset({x, y});
    image->UpdateScreenPositions();
    image->RenderSelf(0);
}

// --- the number field -------------------------------------------------------------------------

void SpinnerEdit::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SpinnerEdit", &SpinnerEdit::Create);
    cls.AddChildHandle(u"Edit", &SpinnerEdit::Edit, u"");
    cls.AddChildHandle(u"Spinner", &SpinnerEdit::Spinner, u"");
    cls.AddPublicProperty(u"UseRange", &SpinnerEdit::UseRange, u"");
    cls.AddPublicProperty(u"LowRange", &SpinnerEdit::LowRange, u"");
    cls.AddPublicProperty(u"HiRange", &SpinnerEdit::HiRange, u"");
}

x::ManipulatedObject* SpinnerEdit::Create() { return new SpinnerEdit({0, 0}, {0, 0}, false, false); }

SpinnerEdit::SpinnerEdit() : SpinnerEdit({0, 0}, {0, 0}, false, false) {}

SpinnerEdit::SpinnerEdit(const V2& position, const V2& extent, bool integer, bool makeChildren)
    : integerMode(integer)
{
    pos.SetOffset(position);
    size.SetOffset(extent);
    if (!makeChildren)
        return;
    Edit = new GfxEdit;
    Edit->pos.SetOffset(position);
    Edit->size.SetOffset(extent);
    Edit->SetTextScale(0.4f);
    Edit->SetTextColor({1, 0, 0, 1});
    // The class is written with its namespace because the member Spinner hides its name here. With
    // an edit at x 10 and an extent of 100 by 26, the spinner starts at 112 and is about 20 wide.
    Spinner = new ui::Spinner({position.x + extent.x + 2, position.y}, {extent.y * 0.7692308f, extent.y}, integer, true);
    AddChild(Edit.GetPtr());
    AddChild(Spinner.GetPtr());
}

void SpinnerEdit::OnLoaded()
{
    Window::OnLoaded();
    // A layout gives the parts as properties only: they join the tree as the constructor's
    // do, the edit first, so that they are updated, drawn and pressed.
    for (Window* part : {static_cast<Window*>(Edit.GetPtr()), static_cast<Window*>(Spinner.GetPtr())})
        if (part && part->GetParent() != this)
            AddChild(part);
}

// The qualified call runs Window's own version on the edit, bypassing any override in its class.
bool SpinnerEdit::SetFocus() { return Edit ? Edit->Window::SetFocus() : false; }

void SpinnerEdit::SetValue(float number)
{
    value = number;
    if (Spinner)
        Spinner->value = number;
    // Text being typed is left alone, unless `changed` is set.
    if (!editing || changed)
        ShowValue();
}

void SpinnerEdit::ShowValue()
{
    // The conversion cuts towards zero, so 2.9 is shown as 2 in integer mode while the value keeps
    // its fraction.
    if (Edit)
        Edit->SetString(integerMode ? x::IntToStr(int32_t(value)) : x::FloatToStr(value));
}

void SpinnerEdit::UpdateSelf(EventList& list)
{
    Window::UpdateSelf(list);
    changed = false;
    if (Spinner && Spinner->changed) {
        value = Spinner->value;
        ShowValue();
        changed = true;
    }
    if (Edit && FocusWindow == Edit.GetPtr()) {
        editing = true;
    } else {
        editing = false;
        // Without the focus the text is rewritten from the value at each update, so typing that
        // was not confirmed disappears when the focus leaves.
        ShowValue();
    }
}

bool SpinnerEdit::OnPress(EventList& list, bool byMouse)
{
    if (Edit) {
        try {
            // Parsed into a local first: if the text is no number and the conversion throws, the
            // value, the spinner and both flags keep their state. The error is reported and the
            // press still goes on to the base window.
            float number = 0;
            x::FromText(number, Edit->GetText());
            value = number;
            if (Spinner)
                Spinner->value = number;
            changed = true;
            confirmed = true;
        } catch (const x::Exception& e) {
            if (showError)
                showError(GetRoot(), e.GetText());
        } catch (...) {
            if (showError)
                showError(GetRoot(), u"Unknown reflection error");
        }
    }
    return Window::OnPress(list, byMouse);
}

} // namespace ui
