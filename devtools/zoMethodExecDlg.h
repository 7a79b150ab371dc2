#pragma once
#include "base/xEvent.h"
#include "devtools/zoEditor.h"
#include "devtools/zoPropViewNode.h"
#include "ui/uiGfxComboBox.h"
#include "ui/uiGfxDialog.h"
#include "ui/uiGfxEdit.h"
#include "ui/uiGfxList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zo {

// The objects a method is called on, each with the file row it came from: the row's own
// list, which outlives the dialog.
using MethodTargets = std::vector<PropViewNode::ObjectEntry>;

// The value of one argument of one method on every target: written to each target's
// method in turn, read as the first target's value or "<N/A>" while the targets differ.
class MethodArgEditor : public Editor {
public:
    MethodArgEditor(MethodTargets* targets, int32_t method, int32_t argument)
        : targets_(targets), method_(method), argument_(argument) {}

    void WriteValue(const std::u16string& text) override;
    std::u16string ReadValue() override;
    // The argument of one target's method set from the text; false when it refused it.
    bool WriteTarget(size_t target, const std::u16string& text);
    // The class chosen for an object argument; empty for any other argument.
    virtual std::u16string GetChosenClass() { return {}; }

protected:
    x::H<x::MethodArgument> ArgumentOf(size_t target) const;

    MethodTargets* targets_;
    int32_t method_;
    int32_t argument_;
};

// A typed argument: one edit line.
class MethodArgStringEditor : public MethodArgEditor {
public:
    MethodArgStringEditor(MethodTargets* targets, int32_t method, int32_t argument);

    void SetSize(const V2& value) override;
    bool SetFocus() override;
    void SetText(const std::u16string& text) override { edit_->SetString(text); }
    std::u16string GetText() override { return edit_->GetText(); }

    ui::GfxEdit* GetEdit() const { return edit_.GetPtr(); }

private:
    x::H<ui::GfxEdit> edit_;
};

// An object argument: the argument's class and every class derived from it, one of which
// is chosen. It is never read from the argument, so it always writes: the argument gets
// a new object of the chosen class.
class MethodArgComboEditor : public MethodArgEditor {
public:
    // Adds the name of every class it is shown.
    class Enumerator : public x::Enumerator<const x::Class>, public x::ClassVisitor {
    public:
        explicit Enumerator(ui::GfxComboBox* combo) : combo_(combo) {}
        void Visit(const x::Class* cls) override;
        void VisitClass(x::Class* cls) override { Visit(cls); }

    private:
        ui::GfxComboBox* combo_;
    };

    MethodArgComboEditor(MethodTargets* targets, int32_t method, int32_t argument);

    void SetSize(const V2& value) override;
    bool SetFocus() override;
    void SetText(const std::u16string& text) override { combo_->SetText(text); }
    std::u16string GetText() override { return combo_->edit ? combo_->edit->GetText() : std::u16string(); }
    std::u16string GetChosenClass() override { return combo_->GetSelectedText(); }

    ui::GfxComboBox* GetCombo() const { return combo_.GetPtr(); }

private:
    x::H<ui::GfxComboBox> combo_;
};

// One row of the argument list: the argument's name and its editor.
class MethodArgListNode : public ui::GfxList::Node {
public:
    MethodArgListNode(MethodTargets* targets, int32_t method, int32_t argument);

    Window* Clone() const override { return nullptr; }
    bool SetFocus() override;

    x::H<MethodArgEditor> editor;
};

// The modal dialog that calls one method on every object of a property-view row: one
// editor an argument, and "Execute", which writes the arguments, calls the method on each
// object in order, rebuilds the row and marks its files modified.
class MethodExecDlg : public ui::GfxDialog {
public:
    MethodExecDlg(MethodTargets* targets, int32_t method);
    ~MethodExecDlg() override;
    MethodExecDlg(const MethodExecDlg&) = delete;
    MethodExecDlg& operator=(const MethodExecDlg&) = delete;

    Window* Clone() const override { return nullptr; }
    void UpdateSelf(ui::EventList& list) override;
    // "Execute".
    bool AcceptOk() override;

    ui::GfxList* GetArgumentList() const { return arguments_.GetPtr(); }

private:
    x::H<ui::GfxList> arguments_;
    MethodTargets* targets_;
    int32_t method_;
};

} // namespace zo
