#pragma once
#include "devtools/zoEditor.h"
#include "ui/uiColorDialog.h"

namespace ui_ColorDialog {

// The colour dialog as the custom editor of colour properties: it opens on the
// property's colour, Ok writes the chosen colour to every merged property and closes,
// Cancel closes without writing.
class ColorSelector : public zo::PropertyEditor {
public:
    ColorSelector(zo::PropertyList* properties, const V2& position, const V2& extent);

    void UpdateSelf(ui::EventList& list) override;
    // The colour as "(red, green, blue, alpha)".
    void SetText(const std::u16string& text) override;
    std::u16string GetText() override;

    Dlg* GetDialog() const { return dialog_.GetPtr(); }

private:
    void EndModalState();

    x::H<Dlg> dialog_;
};

} // namespace ui_ColorDialog
