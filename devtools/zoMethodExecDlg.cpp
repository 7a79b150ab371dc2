/*
 * Builds and runs the dialog that calls one method on several objects. The constructor takes the
 * method of the first target as the model and makes one row for each of its arguments; each row
 * picks a combo box for an object argument or an edit line for any other. On acceptance every
 * editor applies its text to all targets, the method is invoked on the targets in list order, and
 * the property row that opened the dialog is rebuilt. Targets and methods are reached by index
 * each time, through MethodOf and ArgumentOf, so a target without the method or argument yields
 * null and is passed over.
 */
#include "devtools/zoMethodExecDlg.h"

#include "ui/uiKeep.h"

namespace zo {

namespace {

constexpr float kArgumentTextScale = 0.7f;
constexpr float kComboMenuHeight = 150;

// The method of the target's class with the index, or null when the class has none there.
x::H<x::Method> MethodOf(const PropViewNode::ObjectEntry& target, int32_t method)
{
    if (!target.first)
        return nullptr;
    const x::ObjectManipulator manipulator = target.first->GetManipulator();
    // Indices run from 0 to the count less one; the check comes before GetMethod so that an index
    // out of range is never passed on.
    if (method < 0 || method >= manipulator.GetClassDescription()->GetMethodCount())
        return nullptr;
    return manipulator.GetMethod(method);
}

} // namespace

// --- editors -----------------------------------------------------------------------------------

x::H<x::MethodArgument> MethodArgEditor::ArgumentOf(size_t target) const
{
    // The same argument index is looked up separately for each target, because the targets need
    // not share a class. Null means that the target, its method or its argument does not exist.
    if (!targets_ || target >= targets_->size())
        return nullptr;
    x::H<x::Method> method = MethodOf((*targets_)[target], method_);
    if (!method || argument_ < 0 || argument_ >= method->GetArgumentCount())
        return nullptr;
    return method->GetArgument(argument_);
}

bool MethodArgEditor::WriteTarget(size_t target, const std::u16string& text)
{
    try {
        // A missing argument falls through to the false at the end, the same answer as a refused
        // text.
        if (x::H<x::MethodArgument> argument = ArgumentOf(target)) {
            argument->SetText(text);
            return true;
        }
    } catch (...) {
        // a value one target refuses leaves its argument as it was
    }
    return false;
}

void MethodArgEditor::WriteValue(const std::u16string& text)
{
    if (!targets_)
        return;
    // The result is ignored on purpose of the loop: one target that refuses the text does not stop
    // the ones after it.
    for (size_t i = 0; i < targets_->size(); ++i)
        WriteTarget(i, text);
}

std::u16string MethodArgEditor::ReadValue()
{
    if (!targets_ || targets_->empty())
        return {};
    x::H<x::MethodArgument> first = ArgumentOf(0);
    // A missing argument counts as empty text. If the first target reads "5" and the second has no
    // such argument, the result is "<N/A>".
    const std::u16string value = first ? first->GetText() : std::u16string();
    for (size_t i = 1; i < targets_->size(); ++i) {
        x::H<x::MethodArgument> other = ArgumentOf(i);
        if ((other ? other->GetText() : std::u16string()) != value)
            return u"<N/A>";
    }
    return value;
}

MethodArgStringEditor::MethodArgStringEditor(MethodTargets* targets, int32_t method, int32_t argument)
    : MethodArgEditor(targets, method, argument)
{
    edit_ = new ui::GfxEdit;
    edit_->SetTextScale(kArgumentTextScale);
    // Placed at the origin of this editor and given its full size in SetSize, so the edit line
    // covers it exactly.
    edit_->parentRelative = true;
    edit_->SetPos({0, 0}, true);
    AddChild(edit_.GetPtr());
}

void MethodArgStringEditor::SetSize(const V2& value)
{
    MethodArgEditor::SetSize(value);
    edit_->SetSize(value);
}

bool MethodArgStringEditor::SetFocus() { return edit_->SetFocus(); }

void MethodArgComboEditor::Enumerator::Visit(const x::Class* cls)
{
    if (cls && combo_)
        combo_->AddItem(cls->GetName());
}

MethodArgComboEditor::MethodArgComboEditor(MethodTargets* targets, int32_t method, int32_t argument)
    : MethodArgEditor(targets, method, argument)
{
    combo_ = new ui::GfxComboBox;
    combo_->parentRelative = true;
    combo_->SetPos({0, 0}, true);
    combo_->SetReadOnly(true);
    // The choices come from the type declared by the first target's argument. If that argument or
    // its class is not found, the list stays empty.
    if (x::H<x::MethodArgument> declared = ArgumentOf(0))
        if (x::Class* cls = x::ClassRegistry::Instance().FindClass(declared->GetTypeName())) {
            // The enumerator only borrows the combo box and lives just for this walk over the
            // classes.
            Enumerator names(combo_.GetPtr());
            cls->Visit(names);
        }
    combo_->SetTextScale(kArgumentTextScale);
    combo_->SetMenuCY(kComboMenuHeight);
    // Chosen after the names are added, so that the dialog opens with the first class already
    // selected.
    combo_->SetSelectedItem(0);
    AddChild(combo_.GetPtr());
}

void MethodArgComboEditor::SetSize(const V2& value)
{
    MethodArgEditor::SetSize(value);
    combo_->SetSize(value);
}

bool MethodArgComboEditor::SetFocus() { return combo_->SetFocus(); }

// --- rows --------------------------------------------------------------------------------------

MethodArgListNode::MethodArgListNode(MethodTargets* targets, int32_t method, int32_t argument)
{
    text.scale.SetOffset(kArgumentTextScale);
    // Each early return leaves editor null and the row without a name; SetFocus and AcceptOk both
    // test for that.
    if (!targets || targets->empty())
        return;
    x::H<x::Method> bound = MethodOf(targets->front(), method);
    if (!bound || argument < 0 || argument >= bound->GetArgumentCount())
        return;
    x::H<x::MethodArgument> declared = bound->GetArgument(argument);
    if (declared->HoldsObject()) {
        editor = new MethodArgComboEditor(targets, method, argument);
    } else {
        editor = new MethodArgStringEditor(targets, method, argument);
        // Shows the argument's present text and records it as committed, so an untouched edit line
        // writes nothing. The combo box is not refreshed here: its committed text is still empty,
        // so a class name shown in it counts as a change when applied.
        editor->Refresh();
    }
    editor->parentRelative = true;
    AddChild(editor.GetPtr());
    SetText(declared->GetName());
}

bool MethodArgListNode::SetFocus()
{
    if (editor)
        return editor->SetFocus();
    return Node::SetFocus();
}

// --- dialog ------------------------------------------------------------------------------------

MethodExecDlg::MethodExecDlg(MethodTargets* targets, int32_t method) : targets_(targets), method_(method)
{
    // Only the first target supplies the title and the number of arguments. With no targets, or no
    // such method, bound stays null and the dialog opens with an empty title and no rows.
    x::H<x::Method> bound;
    if (targets_ && !targets_->empty())
        bound = MethodOf(targets_->front(), method_);

    color.SetOffset({0, 0, 0.5f, 0.9f});
    if (label) {
        label->SetPos({0, 0}, true);
        label->SetSize({440, 20});
        label->SetTextAlign(ui::kAlignCentre);
        label->SetText(bound ? bound->GetName() : std::u16string());
    }
    if (buttonOk) {
        buttonOk->SetText(u"Execute");
        buttonOk->SetPos({100, 230}, true);
        buttonOk->SetSize({100, 20});
    }
    if (buttonCancel) {
        buttonCancel->SetText(u"Cancel");
        buttonCancel->SetPos({220, 230}, true);
        buttonCancel->SetSize({100, 20});
    }

    arguments_ = new ui::GfxList;
    arguments_->SetPos({20, 25}, true);
    arguments_->SetSize({400, 190});
    const int32_t count = bound ? bound->GetArgumentCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        // The row is held by a handle while it is being added to the list.
        x::H<MethodArgListNode> row(new MethodArgListNode(targets_, method_, i));
        arguments_->AddNode(row.GetPtr(), false);
    }
    arguments_->SetColumns({200});
    arguments_->SetItemHeight(18);
    arguments_->SetDrawFrame(true);
    arguments_->UpdateList();
    arguments_->UpdateRect();
    AddChild(arguments_.GetPtr());

    SetPos({100, 100}, false);
    ShowButtons(1);
    SetSize({440, 260});
}

MethodExecDlg::~MethodExecDlg() { arguments_ = nullptr; }

void MethodExecDlg::UpdateSelf(ui::EventList& list)
{
    ui::Keep self(this);
    GfxDialog::UpdateSelf(list);
}

bool MethodExecDlg::AcceptOk()
{
    ui::Keep self(this);
    // Collects the editors whose argument needs a fresh object for each call; plain text arguments
    // are written once by Apply and are not collected.
    std::vector<MethodArgEditor*> objectArguments;
    for (int32_t i = 0; i < arguments_->GetItemCount(); ++i)
        if (auto* row = dynamic_cast<MethodArgListNode*>(arguments_->GetItem(i)); row && row->editor) {
            // Apply reaches every target, so all arguments are filled in before the first call is
            // made.
            row->editor->Apply();
            if (!row->editor->GetChosenClass().empty())
                objectArguments.push_back(row->editor.GetPtr());
        }
    for (size_t i = 0; targets_ && i < targets_->size(); ++i) {
        // A call hands its object argument over and empties it: each later target is
        // given a new object of its own.
        if (i > 0)
            for (MethodArgEditor* editor : objectArguments)
                editor->WriteTarget(i, editor->GetChosenClass());
        // With targets 0, 1 and 2 and one object argument, the order is: invoke 0, rewrite the
        // argument of 1, invoke 1, rewrite that of 2, invoke 2.
        if (x::H<x::Method> bound = MethodOf((*targets_)[i], method_))
            bound->Invoke();
    }
    // Done after all the calls, so the rebuilt row shows what they changed. If the dialog was
    // opened from some other kind of window, the cast gives null and both steps are skipped.
    if (x::H<PropViewNode> owner = dynamic_cast<PropViewNode*>(sourceWindow.Get())) {
        owner->Rebuild();
        owner->MarkModified();
    }
    return true;
}

} // namespace zo
