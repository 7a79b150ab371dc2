#pragma once
#include "ui/uiColorDialogModel.h"
#include "ui/uiGfxEdit.h"
#include "ui/uiGfxRect.h"
#include "ui/uiSpinner.h"

#include <array>

namespace ui_ColorDialog {

// The colour patch: the opening colour on the left, the edited one on the right.
class ColorComparer : public ui::Window {
public:
    ColorComparer(const V2& position, const V2& extent);

    x::H<ui::GfxRect> left;
    x::H<ui::GfxRect> right;
};

// A component on the 0..255 scale: an integer number field with a quicker spinner.
class Edit : public ui::SpinnerEdit {
public:
    Edit(const V2& position, const V2& extent);
    // The value truncated, put back into 0..255 first when it lies outside.
    int32_t GetClamped();
};

// The alpha from 0 to 255; Enter confirms it.
class AlphaEdit : public ui::GfxEdit {
public:
    void UpdateSelf(ui::EventList& list) override;
    void ShowAlpha(float a) { SetString(AlphaText(a)); }

    bool confirmed = false;
};

// Eight hexadecimal digits with copy (Ctrl+C, Ctrl+Insert) and paste (Ctrl+V,
// Shift+Insert) through the clipboard; Enter confirms them.
class ColorInput : public ui::GfxEdit {
public:
    static constexpr size_t kMaxPaste = 1024;

    void UpdateSelf(ui::EventList& list) override;
    void ShowColor(float r, float g, float b, float a) { SetString(ColorText(r, g, b, a)); }
    bool ReadColor(std::array<float, 4>& rgba) const { return ParseColorText(GetText(), rgba); }
    void CopyText();
    std::u16string PasteText();

    bool confirmed = false;
};

} // namespace ui_ColorDialog
