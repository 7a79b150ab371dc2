/*
 * Moves text between an editor control and the value behind it. Refresh reads the value into
 * committed_ and shows it; Apply writes the shown text only when it differs from committed_, then
 * refreshes, so the control ends up with what the target reports. PropertyEditor does this for a
 * list of properties, merging their texts into one.
 */
#include "devtools/zoEditor.h"

#include "base/xException.h"
#include "devtools/zoFileViewNode.h"
#include "devtools/zoPropertyPanel.h"
#include "ui/uiKeep.h"

namespace zo {

bool Editor::OnPress(ui::EventList& list, bool byMouse)
{
    ui::Keep self(this);
    const bool handled = Window::OnPress(list, byMouse);
    if (!byMouse && IsAutoCommit())
        Apply();
    return handled;
}

bool Editor::OnCancel()
{
    ui::Keep self(this);
    if (IsAutoCommit())
        Apply();
    Window* up = GetParent();
    return up ? up->OnCancel() : false;
}

void Editor::Refresh()
{
    committed_ = ReadValue();
    SetText(committed_);
}

bool Editor::Apply()
{
    const std::u16string shown = GetText();
    // A row of disagreeing entries has "<N/A>" both shown and in committed_, so leaving it
    // untouched writes nothing over them.
    if (shown != committed_)
        WriteValue(shown);
    Refresh();
    return true;
}

void PropertyEditor::ShowError(const std::u16string& text)
{
    x::H<ui::GfxDialog> box = PropertyPanel::CreateMessageBox(text);
    box->ShowModal(GetRoot(), true);
}

void PropertyEditor::WriteValue(const std::u16string& text)
{
    if (!properties_)
        return;
    for (PropertyEntry& entry : *properties_) {
        try {
            entry.first.SetText(text);
            if (entry.second)
                entry.second->SetModified(true);
        } catch (const x::Exception& error) {
            ShowError(error.GetText());
        } catch (...) {
            ShowError(u"Unknown reflection error");
        }
    }
}

std::u16string PropertyEditor::ReadValue()
{
    if (!properties_ || properties_->empty())
        return {};
    const std::u16string first = properties_->front().first.GetText();
    // Texts "1", "1", "2" give "<N/A>" at the third entry; a single entry skips the loop.
    for (size_t i = 1; i < properties_->size(); ++i)
        if ((*properties_)[i].first.GetText() != first)
            return u"<N/A>";
    return first;
}

} // namespace zo
