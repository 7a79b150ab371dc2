#pragma once
#include "devtools/zoEditor.h"
#include "ui/uiGfxEdit.h"

namespace zo {

// The text editor of a property row: one small edit line with its own context menu.
class CompactStringEditor : public PropertyEditor {
public:
    explicit CompactStringEditor(PropertyList* properties);

    void SetSize(const V2& value) override;
    bool SetFocus() override;
    bool OnContextPress(ui::EventList& list, bool byMouse) override;
    void SetText(const std::u16string& text) override { edit->SetString(text); }
    std::u16string GetText() override { return edit->GetText(); }

    ui::GfxEdit* GetEdit() const { return edit.GetPtr(); }

private:
    x::H<ui::GfxEdit> edit;
};

} // namespace zo
