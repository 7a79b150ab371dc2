/*
 * Builds the colour dialog's controls and, once a frame, merges their input into one colour.
 * UpdateSelf works on a copy of currentColor: button resets come first, then the dragged slider,
 * then the number fields, after which the controls not in use are set from the result. The
 * hexadecimal and alpha texts are read last, and the copy is stored back at the end. Alpha lives
 * outside the colour model and is changed directly.
 */
#include "ui/uiColorDialog.h"

#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xPropertyText.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "platform/input/pfKeyCodes.h"

namespace ui_ColorDialog {

namespace {

// Brings a field's 0..255 number to the model's 0..1 range: 51 becomes 0.2.
constexpr float kUnit = 1.0f / 255;

// Takes the colour by value, so the whiteness is removed from a copy and the caller's colour keeps
// its own.
ColorModel PureOf(ColorModel colour) { return colour.RemoveWhite(); }

bool Dragged(const Slider* slider) { return slider && slider->dragging; }

} // namespace

// Children get places that already include the dialog's position: with the dialog at x 100, the
// main square is put at x 150.
Dlg::Dlg(const V2& position, const V2& extent) : origin_(position)
{
    pos.SetOffset(position);
    size.SetOffset(extent);
    color.SetOffset({0, 0, 1, 0.9f});
    const float x0 = position.x, y0 = position.y;
    const auto at = [&](float dx, float dy) { return V2{x0 + dx, y0 + dy}; };

    // One letter per line makes the caption read downwards beside the upright blackness bar.
    AddLabel(at(30, 50), u"B\nl\na\nc\nk\nn\ne\ns\ns", ui::kAlignLeft);
    AddLabel(at(50, 30), u"Hue", ui::kAlignLeft);
    AddLabel(at(170, 30), u"Whiteness", ui::kAlignLeft);
    const char16_t* const componentNames[] = {u"Red", u"Green", u"Blue", u"Hue", u"Sat", u"Value"};
    // The number fields below use these rows too, and the six component bars repeat them as
    // literals, so a moved row has to be changed in both places.
    const float rows[] = {50, 65, 80, 100, 115, 130};
    for (int32_t i = 0; i < 6; ++i)
        AddLabel(at(215, rows[i]), componentNames[i], ui::kAlignRight);
    AddLabel(at(50, 153), u"Alpha", ui::kAlignLeft);
    AddLabel(at(100, 153), u"Hex", ui::kAlignLeft);
    x::H<ui::GfxLabel> title(new ui::GfxLabel);
    title->pos.SetOffset(at(0, 0));
    title->size.SetOffset({extent.x, 25});
    title->SetTextAlign(ui::kAlignCentre);
    title->SetTextColor({0.5f, 1, 1, 1});
    title->SetTextScale(1.0f);
    title->SetText(u"Choose Color");
    title->color.SetOffset({0, 0, 0, 0});
    AddChild(title.GetPtr());

    mainSquare = new SliderMainGradient(x0 + 50, y0 + 50, 100, 100);
    blacknessBar = new Slider(Slider::kVertical, u"engine\\img_MainGradientSlider.*", {10, 2}, at(35, 50), {10, 100});
    hueBar = new Slider(Slider::kHorizontal, u"engine\\img_MainGradientSlider.*", {2, 10}, at(50, 35), {100, 10});
    whitenessBar = new SliderWhiteness(x0 + 170, y0 + 50, 20, 100);
    redBar = new SliderGradient(new GradientRed, x0 + 220, y0 + 50, 100, 10);
    greenBar = new SliderGradient(new GradientGreen, x0 + 220, y0 + 65, 100, 10);
    blueBar = new SliderGradient(new GradientBlue, x0 + 220, y0 + 80, 100, 10);
    hueGradientBar = new SliderGradient(new GradientHue, x0 + 220, y0 + 100, 100, 10);
    satBar = new SliderGradient(new GradientSat, x0 + 220, y0 + 115, 100, 10);
    valBar = new SliderGradient(new GradientVal, x0 + 220, y0 + 130, 100, 10);
    for (ui::Window* w : {static_cast<ui::Window*>(mainSquare.GetPtr()), static_cast<ui::Window*>(blacknessBar.GetPtr()),
                          static_cast<ui::Window*>(hueBar.GetPtr()), static_cast<ui::Window*>(whitenessBar.GetPtr()),
                          static_cast<ui::Window*>(redBar.GetPtr()), static_cast<ui::Window*>(greenBar.GetPtr()),
                          static_cast<ui::Window*>(blueBar.GetPtr()), static_cast<ui::Window*>(hueGradientBar.GetPtr()),
                          static_cast<ui::Window*>(satBar.GetPtr()), static_cast<ui::Window*>(valBar.GetPtr())})
        AddChild(w);
    comparer = new ColorComparer(at(220, 150), {100, 25});
    AddChild(comparer.GetPtr());
    // Same order as componentNames and as the cases in ApplyFields. The class declares valField
    // before satField, so the declaration order is no guide here.
    x::H<Edit>* fields[] = {&redField, &greenField, &blueField, &hueField, &satField, &valField};
    for (int32_t i = 0; i < 6; ++i) {
        *fields[i] = new Edit(at(330, rows[i]), {15, 10});
        AddChild(fields[i]->GetPtr());
    }
    alphaField = new AlphaEdit;
    hexField = new ColorInput;
    const V2 fieldPlaces[] = {at(50, 160), at(100, 160)};
    ui::GfxEdit* texts[] = {alphaField.GetPtr(), hexField.GetPtr()};
    for (int32_t i = 0; i < 2; ++i) {
        texts[i]->pos.SetOffset(fieldPlaces[i]);
        texts[i]->size.SetOffset({50, 20});
        texts[i]->SetTextColor({0, 1, 1, 1});
        texts[i]->SetTextScale(0.5f);
        AddChild(texts[i]);
    }
    okButton = AddButton(at(50, 180), u"Ok");
    cancelButton = AddButton(at(150, 180), u"Cancel");
    resetButton = AddButton(at(250, 180), u"Reset");
}

void Dlg::AddLabel(const V2& at, const std::u16string& text, uint32_t align)
{
    x::H<ui::GfxLabel> label(new ui::GfxLabel);
    label->pos.SetOffset(at);
    label->size.SetOffset({0, 0});
    label->SetTextColor({0, 1, 0, 1});
    label->SetTextScale(0.35f);
    label->SetTextAlign(align);
    label->SetText(text);
    label->color.SetOffset({0, 0, 0, 0});
    AddChild(label.GetPtr());
}

// Returns the button so that the caller can keep it: clicks are later recognised by comparing the
// event's sender with the stored pointer.
x::H<ui::GfxButton> Dlg::AddButton(const V2& at, const std::u16string& text)
{
    x::H<ui::GfxButton> button(new ui::GfxButton);
    button->pos.SetOffset(at);
    button->size.SetOffset({100, 25});
    button->SetText(text);
    button->text.align = ui::kAlignCentre;
    AddChild(button.GetPtr());
    return button;
}

// Sets the colour to edit and also the one Cancel and Reset go back to, so it belongs at the
// opening of the dialog and not in the middle of an edit.
void Dlg::SetColor(const x::Vector4_<float>& colour)
{
    currentColor.SetRgb(colour.x, colour.y, colour.z);
    alpha = colour.w;
    initialColor = currentColor;
    initialAlpha = alpha;
}

void Dlg::HandleButtons(ui::EventList& list)
{
    // The Cancel click is left in the list for the dialog's owner, while the Reset click is
    // consumed here. Both lookups run before the test, so a Reset is taken out even in a frame
    // that also holds a Cancel.
    const bool cancel = ui::FindEvent(list, cancelButton.GetPtr(), ui::kEventClick, false) != nullptr;
    const bool reset = ui::FindEvent(list, resetButton.GetPtr(), ui::kEventClick, true) != nullptr;
    if (cancel || reset) {
        currentColor = initialColor;
        alpha = initialAlpha;
    }
}

// Applies at most one slider a frame, the first in this chain that is being dragged; with none
// dragged, work stays as it is.
void Dlg::ApplyDrag(ColorModel& work)
{
    // The square and the blackness and hue bars describe a colour without white, so their branches
    // change the pure colour and then mix in the whiteness bar's value again.
    const float whiteness = whitenessBar->GetValue();
    if (Dragged(mainSquare.GetPtr())) {
        work = mainSquare->color;
        work.SetWhiteness(whiteness);
    } else if (Dragged(blacknessBar.GetPtr())) {
        // White goes first so that s and v are those of the pure colour. With (1, 0.5, 0.5),
        // whiteness 0.5 and blackness moved to 0.25, the pure colour (1, 0, 0) becomes (0.75, 0,
        // 0), and whiteness makes it (0.875, 0.5, 0.5).
        work.RemoveWhite();
        work.SetHsv(work.h, work.s, 1 - blacknessBar->GetValue());
        work.SetWhiteness(whiteness);
    } else if (Dragged(hueBar.GetPtr())) {
        work.RemoveWhite();
        work.SetHsv(hueBar->GetValue(), work.s, work.v);
        work.SetWhiteness(whiteness);
    } else if (Dragged(redBar.GetPtr())) {
        // The component bars act on the full colour, white included, so whiteness is not applied
        // again afterwards.
        work.SetRed(redBar->GetValue());
    } else if (Dragged(greenBar.GetPtr())) {
        work.SetGreen(greenBar->GetValue());
    } else if (Dragged(blueBar.GetPtr())) {
        work.SetBlue(blueBar->GetValue());
    } else if (Dragged(hueGradientBar.GetPtr())) {
        work.SetHue(hueGradientBar->GetValue());
    } else if (Dragged(satBar.GetPtr())) {
        work.SetSat(satBar->GetValue());
    } else if (Dragged(valBar.GetPtr())) {
        work.SetVal(valBar->GetValue());
    } else if (Dragged(whitenessBar.GetPtr())) {
        work.SetWhiteness(whiteness);
    }
}

// Changed fields are applied in order, each on the result of the one before; the unchanged ones
// are then rewritten from the final colour. A changed field keeps the user's number for this
// frame.
void Dlg::ApplyFields(ColorModel& work)
{
    Edit* fields[] = {redField.GetPtr(), greenField.GetPtr(), blueField.GetPtr(),
                      hueField.GetPtr(), satField.GetPtr(), valField.GetPtr()};
    bool moved[6];
    for (int32_t i = 0; i < 6; ++i) {
        Edit* field = fields[i];
        // A number confirmed with Enter counts as a change until it is read here.
        moved[i] = field->Spinner->changed || field->changed || field->TakeConfirmed();
        if (!moved[i])
            continue;
        const float n = float(field->GetClamped()) * kUnit;
        switch (i) {
        case 0: work.SetRed(n); break;
        case 1: work.SetGreen(n); break;
        case 2: work.SetBlue(n); break;
        // SetHsv stores the three numbers as given instead of deriving them from RGB, so a hue
        // typed for a grey is kept although RGB does not show it.
        case 3: work.SetHsv(n, work.s, work.v); break;
        case 4: work.SetHsv(work.h, n, work.v); break;
        default: work.SetHsv(work.h, work.s, n); break;
        }
    }
    // Read only after all changes are in, because one new component can move several others. The
    // conversion truncates: 0.5 shows as 127.
    const float components[] = {work.r, work.g, work.b, work.h, work.s, work.v};
    for (int32_t i = 0; i < 6; ++i)
        if (!moved[i])
            fields[i]->SetValue(float(int32_t(components[i] * 255)));
}

void Dlg::UpdateSelf(ui::EventList& list)
{
    GfxRect::UpdateSelf(list);
    // Has to come before currentColor is copied, so that a Cancel or Reset is the starting point
    // of this frame's merge.
    HandleButtons(list);
    ColorModel work = currentColor;
    ApplyDrag(work);
    ApplyFields(work);

    // During these four drags the whiteness bar is an input to ApplyDrag or is itself being moved;
    // setting it from the result would work against the user or feed rounding back into the next
    // frame.
    if (!Dragged(whitenessBar.GetPtr()) && !Dragged(mainSquare.GetPtr()) && !Dragged(blacknessBar.GetPtr()) &&
        !Dragged(hueBar.GetPtr()))
        whitenessBar->SetValue(work.GetWhiteness());
    const ColorModel pure = PureOf(work);
    whitenessBar->Refill(pure);
    // The component bars' pictures depend on the whole colour; they are recomputed only while the
    // left button is up, so they stay unchanged during a drag.
    if (!zo::IsMouseButtonHeld(pf::kMouseLeft))
        for (SliderGradient* bar : {redBar.GetPtr(), greenBar.GetPtr(), blueBar.GetPtr(), hueGradientBar.GetPtr(),
                                    satBar.GetPtr(), valBar.GetPtr()})
            bar->Refill(work);

    // From here on each slider follows the colour unless it is being dragged, in which case its
    // handle stays where the user holds it.
    if (!Dragged(mainSquare.GetPtr()))
        mainSquare->SetFromColor(pure);
    // Blackness is the complement of the pure colour's value: a value of 0.75 puts the bar at
    // 0.25.
    if (!Dragged(blacknessBar.GetPtr()))
        blacknessBar->SetValue(1 - pure.v);
    if (!Dragged(hueBar.GetPtr()))
        hueBar->SetValue(work.h);
    const std::pair<SliderGradient*, float> bars[] = {{redBar.GetPtr(), work.r},         {greenBar.GetPtr(), work.g},
                                                      {blueBar.GetPtr(), work.b},        {hueGradientBar.GetPtr(), work.h},
                                                      {satBar.GetPtr(), work.s},         {valBar.GetPtr(), work.v}};
    for (const auto& [bar, component] : bars)
        if (!bar->dragging)
            bar->SetValue(component);

    std::array<float, 4> typed{};
    // Comes after the sliders and number fields were set, so those show a typed colour from the
    // next frame on. Text that does not parse changes nothing.
    if (hexField->confirmed && hexField->ReadColor(typed)) {
        work.SetRgb(typed[0], typed[1], typed[2]);
        alpha = typed[3];
    }
    // While the field has the focus its text is left alone so that typing is not overwritten;
    // Enter rewrites it, which also replaces a text that was refused. An alpha confirmed below
    // shows up here a frame later.
    if (ui::FocusWindow != hexField.GetPtr() || hexField->confirmed)
        hexField->ShowColor(work.r, work.g, work.b, alpha);

    if (alphaField->confirmed) {
        // A text that is no integer keeps the alpha; the reason goes to the log.
        try {
            int32_t n = 0;
            x::FromText(n, alphaField->GetText());
            // Out-of-range numbers are clamped, not refused: -5 gives 0 and 300 gives 1, which the
            // field then shows as 255.
            alpha = n < 0 ? 0.0f : n > 255 ? 1.0f : float(n) * kUnit;
        } catch (const x::Exception& e) {
            x::LogOutput(u"^1colour dialog: alpha: " + e.GetText() + u"\n");
        }
    }
    if (ui::FocusWindow != alphaField.GetPtr() || alphaField->confirmed)
        alphaField->ShowAlpha(alpha);

    // Both halves are drawn with alpha 1, so the comparison shows colour only and not the edited
    // alpha.
    comparer->left->color.SetOffset({initialColor.r, initialColor.g, initialColor.b, 1});
    comparer->right->color.SetOffset({work.r, work.g, work.b, 1});
    // Until this line currentColor still holds the frame's starting colour; GetColor returns the
    // merged one from here on.
    currentColor = work;
}

} // namespace ui_ColorDialog
