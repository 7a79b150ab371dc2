#pragma once
#include "devtools/zoEditor.h"
#include "ui/uiSpinner.h"

namespace ui {

// The number editor of an int or float property row: one number field whose confirmed
// text (Enter) is written into every merged property.
class SpinnerPropEdit : public zo::PropertyEditor {
public:
    SpinnerPropEdit(zo::PropertyList* properties, bool integer);

    bool SetFocus() override;
    void SetText(const std::u16string& text) override;
    std::u16string GetText() override;

    SpinnerEdit* GetField() const { return field_.GetPtr(); }

private:
    x::H<SpinnerEdit> field_;
};

} // namespace ui
