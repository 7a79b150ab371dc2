#pragma once
#include "base/xManipulator.h"
#include "ui/uiWindow.h"

#include <string>
#include <utility>
#include <vector>

namespace zo {

class FileViewNode;

// The bound property of each object of a property row, with the file row the object
// came from (null when a mouse selector picked it).
using PropertyEntry = std::pair<x::Property, FileViewNode*>;
using PropertyList = std::vector<PropertyEntry>;

// An in-place value editor: reads its target's value as text, shows it, and when the
// shown text differs from what it last read, writes it back and reads again.
class Editor : public ui::Window {
public:
    Window* Clone() const override { return nullptr; }
    // Enter applies; a mouse click does not.
    bool OnPress(ui::EventList& list, bool byMouse) override;
    // Escape in the control: apply, then the owner answers.
    bool OnCancel() override;

    virtual bool IsAutoCommit() { return true; }
    virtual void SetText(const std::u16string&) {}
    virtual std::u16string GetText() { return {}; }
    virtual void WriteValue(const std::u16string& text) = 0;
    virtual std::u16string ReadValue() = 0;

    void Refresh();
    bool Apply();
    const std::u16string& GetCommittedText() const { return committed_; }

private:
    std::u16string committed_;
};

// An editor of the merged properties of one row: one write reaches every entry, and the
// shown value is "<N/A>" while the entries disagree. A write that fails for one entry
// shows that entry's error in a message box and goes on with the others.
class PropertyEditor : public Editor {
public:
    // Not owning: the row owns the list and outlives its editor.
    explicit PropertyEditor(PropertyList* properties) : properties_(properties) {}

    void WriteValue(const std::u16string& text) override;
    std::u16string ReadValue() override;

protected:
    void ShowError(const std::u16string& text);

    PropertyList* properties_;
};

} // namespace zo
