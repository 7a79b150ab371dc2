#pragma once
#include "base/xReflection.h"
#include "devtools/zoEditor.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxTreeList.h"

#include <string>
#include <utility>
#include <vector>

namespace zo {

class FileViewNode;
class PropertyPanel;

// A row of the property panel's property view, filled from reflection the first time it
// is expanded. The root and the object rows hold the objects shown, each with the file
// row it came from (none when a mouse selector picked it); a property row holds one
// property of each of its parent's objects and an in-place editor that writes them all.
// Rows of the same name from several objects merge into one.
class PropViewNode : public ui::GfxTreeNode {
public:
    using ObjectEntry = std::pair<x::H<x::ManipulatedObject>, FileViewNode*>;

    // Values line up in one column this far right of the tree's first row.
    static constexpr float kValueColumn = 320;
    static constexpr float kValueWidth = 200;

    PropViewNode(const std::u16string& text, bool leaf, const std::u16string& typeText);
    // The editors point into the row's own property list: a row is never copied.
    PropViewNode(const PropViewNode&) = delete;
    PropViewNode& operator=(const PropViewNode&) = delete;
    ~PropViewNode() override;

    // Ids of the row menu's items.
    enum CommandId : int32_t {
        kCustomEditor = 10,
        kCut = 20,
        kCopy = 21,
        kPaste = 22,
        kPasteReference = 23,
        kRemove = 24,
        kPasteInto = 1000,
        kPasteReferenceInto = 2000,
        kMethod = 10000,
    };

    Window* Clone() const override { return nullptr; }
    bool OnContextPress(ui::EventList& list, bool byMouse) override;
    Window* CreateContextMenu() override;
    bool HandleEvent(const ui::Event& event) override;
    bool SetFocus() override;
    void Layout(float y) override;
    void UpdateChildren(ui::EventList& list) override;
    void RenderSelf(int32_t pass) override;
    void OnSelect() override;
    void OnDeselect() override;
    void FillChildren() override;

    void AddObject(x::ManipulatedObject* object, FileViewNode* file);
    void AddFileObjects(FileViewNode* file);
    void AddProperty(const x::Property& property, FileViewNode* file);
    void CreateEditor(const x::Property& property);
    void FillFromObject(x::ManipulatedObject* object, FileViewNode* file);
    void SetDescription(const std::u16string& value) { description = value; }
    void MarkModified();
    void RefreshEditor();
    void SaveObjects();

    // The commands of the row menu, on every object the row holds.
    bool IsChildObject() const;
    void Copy();
    void Cut();
    void Remove();
    void Paste(int32_t index);
    void PasteReference(int32_t index);
    void EditInCustomEditor();
    void OpenMethodDialog(int32_t index);
    // A new object of the object's class with its reflected content; null without a factory.
    static x::H<x::ManipulatedObject> CloneObject(x::ManipulatedObject* object);

    // The panel that shows the row, or null.
    PropertyPanel* GetPanel() const;
    // The window the value column shows: the editor or the type label.
    ui::Window* GetValueWindow() const;

    std::vector<ObjectEntry> objects;
    PropertyList properties;
    x::H<Editor> editor;
    x::H<ui::GfxLabel> typeLabel;
    std::u16string description;
    bool editorRead = false;

private:
    // The child lists of the first object's class that take the clipboard object.
    std::vector<std::u16string> AcceptingLists() const;
    void PasteObjects(int32_t index, bool shared);

    x::H<ui::Window> menu_;
};

} // namespace zo
