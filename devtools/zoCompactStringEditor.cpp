/*
 * Makes a ui::GfxEdit the editor of a property row: the constructor styles it and adds it as a
 * child, and size, focus, context presses and text are passed on to it.
 */
#include "devtools/zoCompactStringEditor.h"

namespace zo {

CompactStringEditor::CompactStringEditor(PropertyList* properties) : PropertyEditor(properties)
{
    edit = new ui::GfxEdit;
    edit->SetTextScale(0.6f);
    edit->SetTextColor({0.7f, 0.7f, 0.5f, 1});
    edit->SetMenuEnabled(true);
    edit->parentRelative = true;
    AddChild(edit.GetPtr());
}

void CompactStringEditor::SetSize(const V2& value)
{
    PropertyEditor::SetSize(value);
    edit->SetSize(value);
}

bool CompactStringEditor::SetFocus() { return edit->SetFocus(); }

bool CompactStringEditor::OnContextPress(ui::EventList& list, bool byMouse)
{
    return edit->OnContextPress(list, byMouse);
}

} // namespace zo
