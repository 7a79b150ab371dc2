// The row menu of the property view and its structural commands.
#include "base/xFormat.h"
#include "base/xLogOutput.h"
#include "base/xPropertyText.h"
#include "base/xml/xXmlTag.h"
#include "devtools/uiColorSelector.h"
#include "devtools/zoMethodExecDlg.h"
#include "devtools/zoPropViewNode.h"
#include "devtools/zoPropertyPanel.h"
#include "devtools/zoTexRegionEditor.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "ui/2d/zoImage.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiKeep.h"

#include <array>
#include <utility>

namespace zo {

namespace {

// Tested both when the menu decides if the custom editor entry is selectable and when the editor
// is opened; the two places have to agree.
constexpr int32_t kColourType = 7;

// The label up to its first dot: "a.b.c" gives "a". Without a dot, find returns npos and substr
// yields the whole label.
std::u16string ElementOf(const std::u16string& text) { return text.substr(0, text.find(u'.')); }

// Compares class names for equality, so a class derived from Image under a name of its own does
// not count. Null gives false.
bool IsImage(x::ManipulatedObject* object)
{
    return object && object->GetClass()->GetName() == Image::GetStaticClass()->GetName();
}

// The local handle ends with this call, so the returned pointer relies on the menu holding the
// node. Callers use it at once to attach a submenu or change whether the item is selectable.
ui::GfxContextMenu::Node* AddRowMenuItem(ui::GfxContextMenu& menu, const std::u16string& text, int32_t itemId,
                                         bool separator, bool enabled)
{
    x::H<ui::GfxContextMenu::Node> node(new ui::GfxContextMenu::Node);
    node->SetText(text);
    node->id = itemId;
    node->SetSeparator(separator);
    node->SetSelectable(enabled);
    menu.AddNode(node.GetPtr(), false);
    return node.GetPtr();
}

// Shows an image's texture with its region, lets the region be selected with the mouse
// and writes it into the image's "texRgn" row.
class ImageEditor : public ui::GfxDialog {
public:
    // Not owning the region row, which outlives the dialog.
    ImageEditor(const std::u16string& texture, PropertyList* properties, PropViewNode* regionRow);
    ~ImageEditor() override;
    ImageEditor(const ImageEditor&) = delete;
    ImageEditor& operator=(const ImageEditor&) = delete;

    // The dialog is tied to one row through a plain pointer and is not duplicated; whoever calls
    // this gets null.
    Window* Clone() const override { return nullptr; }
    bool SetFocus() override { return FocusFirstChild(); }
    void UpdateSelf(ui::EventList& list) override;
    bool AcceptOk() override;

private:
    // A caption with its value beside it; the value label.
    x::H<ui::GfxLabel> AddCaption(const std::u16string& caption, const V2& at);

    x::H<TexRegionEditor> region_;
    // Null when the image has no "texRgn" row; AcceptOk tests for that.
    PropViewNode* regionRow_;
    // Writes the region and leaves the dialog open, unlike Ok, which writes it as part of
    // accepting.
    x::H<ui::GfxButton> apply_;
    x::H<ui::GfxButton> update_;
    x::H<ui::GfxLabel> textureSize_;
    x::H<ui::GfxLabel> scale_;
    x::H<ui::GfxLabel> regionValue_;
    x::H<ui::GfxLabel> selectionSize_;
};

// A null or empty property list is allowed: the dialog then opens without a preset selection. The
// child windows are all made here, and UpdateSelf uses them without checking for null.
ImageEditor::ImageEditor(const std::u16string& texture, PropertyList* properties, PropViewNode* regionRow)
    : regionRow_(regionRow)
{
    const std::pair<x::H<ui::GfxButton>*, const char16_t*> answers[] = {{&buttonOk, u"Ok"},
                                                                        {&buttonCancel, u"Cancel"}};
    // The new button is assigned into the existing object rather than replacing the handle, so
    // pointers the base dialog has to its Ok and Cancel buttons stay valid. A button the base did
    // not make is skipped.
    for (const auto& [button, caption] : answers)
        if (*button) {
            **button = *PropertyPanel::CreateButton(caption);
            (*button)->SetPos({100, 417}, true);
        }

    region_ = new TexRegionEditor(texture, properties);
    region_->SetPos({10, 10}, true);
    region_->SetSize({480, 350});
    region_->SetDrawFrame(true);
    region_->SetFocus();
    region_->GetRegionEditor()->FitWindow();
    AddChild(region_.GetPtr());

    apply_ = PropertyPanel::CreateButton(u"Apply");
    apply_->SetPos({390, 365}, true);
    AddChild(apply_.GetPtr());
    update_ = PropertyPanel::CreateButton(u"Update");
    update_->SetPos({390, 393}, true);
    AddChild(update_.GetPtr());

    scale_ = AddCaption(u"Scale:", {10, 370});
    regionValue_ = AddCaption(u"Selected region:", {10, 390});
    selectionSize_ = AddCaption(u"Selected region:", {190, 370});

    textureSize_ = new ui::GfxLabel;
    textureSize_->SetPos({390, 415}, true);
    textureSize_->SetSize({100, 25});
    textureSize_->SetTextAlign(ui::kAlignCentre);
    textureSize_->SetTextScale(0.7f);
    textureSize_->SetTextColor({1, 1, 1, 1});
    // With no texture loaded the size label stays empty.
    if (zo::Texture* shown = region_->GetRegionEditor()->texture.GetPtr())
        textureSize_->SetText(x::FormatString(u"%dx%d", int32_t(shown->GetWidth()), int32_t(shown->GetHeight())));
    AddChild(textureSize_.GetPtr());

    SetSize({500, 450});
    color.SetOffset({0, 0, 0.5f, 1});

    // When several objects share the row, the first one's stored region becomes the starting
    // selection. It is set last, once the region editor has its size and has been fitted.
    if (properties && !properties->empty()) {
        x::Vector4_<float> stored{0, 0, 0, 0};
        x::FromText(stored, properties->front().first.GetText());
        region_->GetRegionEditor()->SetSelection(stored);
    }
}

// Releases the handles from the last declared to the first, the order the members would be
// destroyed in anyway, with the region editor going last.
ImageEditor::~ImageEditor()
{
    selectionSize_ = nullptr;
    regionValue_ = nullptr;
    scale_ = nullptr;
    textureSize_ = nullptr;
    update_ = nullptr;
    apply_ = nullptr;
    region_ = nullptr;
}

// The value label is a child of the caption, placed relative to it at x 80, which is the caption's
// width, so the value starts where the caption ends. For a caption at (10, 370) that is (90, 370).
// Only the value is returned, since the caption's text does not change afterwards.
x::H<ui::GfxLabel> ImageEditor::AddCaption(const std::u16string& caption, const V2& at)
{
    x::H<ui::GfxLabel> label(new ui::GfxLabel);
    label->SetPos(at, true);
    label->SetSize({80, 20});
    label->SetTextAlign(ui::kAlignLeft);
    label->SetTextScale(0.5f);
    label->SetText(caption);
    x::H<ui::GfxLabel> value(new ui::GfxLabel);
    value->parentRelative = true;
    value->SetPos({80, 0}, true);
    value->SetSize({100, 20});
    value->SetTextAlign(ui::kAlignLeft);
    value->SetTextScale(0.5f);
    value->SetTextColor({0, 1, 0, 1});
    label->AddChild(value.GetPtr());
    AddChild(label.GetPtr());
    return value;
}

// Refreshes the labels and then answers the Apply and Update buttons. The dialog keeps itself
// alive for the whole call, because handling events in the base update may drop other references
// to it.
void ImageEditor::UpdateSelf(ui::EventList& list)
{
    ui::Keep self(this);
    // Read before the base update, so the region labels show the selection as it stood on entry;
    // the scale below is read after it.
    const std::array<int32_t, 4> pixels = region_->GetRegionEditor()->GetSelectionTexels();
    GfxDialog::UpdateSelf(list);
    // The cast cuts off the fraction: a scale of 1.5 shows 150%, and 0.999 shows 99%.
    scale_->SetText(x::FormatString(u"%d%%", int32_t(region_->GetRegionEditor()->GetScale() * 100)));
    regionValue_->SetText(x::FormatString(u"(%d, %d, %d, %d)", pixels[0], pixels[1], pixels[2], pixels[3]));
    // The four texels are two corners, not a corner and a size: (16, 8, 48, 40) is a selection of
    // (32, 32).
    selectionSize_->SetText(x::FormatString(u"(%d, %d)", pixels[2] - pixels[0], pixels[3] - pixels[1]));
    if (ui::FindEvent(list, apply_.GetPtr(), ui::kEventClick, true))
        region_->Apply();
    if (ui::FindEvent(list, update_.GetPtr(), ui::kEventClick, true))
        region_->Refresh();
}

bool ImageEditor::AcceptOk()
{
    ui::Keep self(this);
    // The region has to be written before the row's editor is refreshed, or the row would go on
    // showing the old value.
    region_->Apply();
    if (regionRow_ && regionRow_->leaf && regionRow_->editor)
        regionRow_->RefreshEditor();
    return true;
}

} // namespace

// Names the child lists of the row's first object that can take the clipboard object. The order
// matters: CreateContextMenu numbers its paste items by position in this result, and PasteObjects
// calls this again to turn the number back into a name. Empty without a panel, a clipboard object
// or objects in the row.
std::vector<std::u16string> PropViewNode::AcceptingLists() const
{
    std::vector<std::u16string> names;
    PropertyPanel* panel = GetPanel();
    x::ManipulatedObject* clipboard = panel ? panel->GetClipboardObject() : nullptr;
    if (clipboard && !objects.empty())
        objects.front().first->GetManipulator().FindChildPropertiesFor(clipboard, names);
    return names;
}

// Builds the menu afresh for the row's present state. A leaf row offers its editor's own menu; an
// object row offers clipboard commands, removal and methods. Each item's id carries the command,
// and for lists and methods also an index, which HandleEvent decodes.
ui::Window* PropViewNode::CreateContextMenu()
{
    x::H<ui::GfxContextMenu> menu(new ui::GfxContextMenu);
    // Holds the submenus until SetChildMenu attaches them, since the lambda hands out plain
    // pointers.
    std::vector<x::H<ui::GfxContextMenu>> submenus;
    auto submenu = [&] {
        submenus.emplace_back(new ui::GfxContextMenu);
        submenus.back()->SetEventReceiver(this);
        return submenus.back().GetPtr();
    };
    menu->SetEventReceiver(this);
    // Added first and not selectable; the branches below enable it for a colour leaf or an image,
    // the same two cases EditInCustomEditor opens something for.
    ui::GfxContextMenu::Node* custom = AddRowMenuItem(*menu, u"Edit in custom editor...", kCustomEditor, false, false);
    if (leaf) {
        if (editor) {
            custom->SetSelectable(!properties.empty() && properties.front().first.GetValueType() == kColourType);
            x::H<ui::GfxContextMenu> own(dynamic_cast<ui::GfxContextMenu*>(editor->CreateContextMenu()));
            // An editor without a menu of its own may wrap a text field as its first child, whose
            // menu is used instead. If that gives none either, the "Editor" item is shown but
            // cannot be selected.
            if (auto* text = dynamic_cast<ui::GfxEdit*>(editor->GetFirstChild()); !own && text)
                own = dynamic_cast<ui::GfxContextMenu*>(text->CreateContextMenu());
            AddRowMenuItem(*menu, u"Editor", 0, true, own != nullptr)->SetChildMenu(own.GetPtr());
        }
    } else {
        ui::GfxContextMenu* paste = submenu();
        ui::GfxContextMenu* pasteReference = submenu();
        ui::GfxContextMenu* methods = submenu();
        std::vector<std::u16string> lists;
        int32_t methodCount = 0;
        if (!objects.empty()) {
            // With several objects in the row, methods, paste targets and the image test all come
            // from the first.
            x::ManipulatedObject* first = objects.front().first.GetPtr();
            const x::ObjectManipulator manipulator = first->GetManipulator();
            custom->SetSelectable(IsImage(first));
            methodCount = manipulator.GetClassDescription()->GetMethodCount();
            for (int32_t i = 0; i < methodCount; ++i)
                AddRowMenuItem(*methods, manipulator.GetMethod(i)->GetName(), kMethod + i, false, true);
            lists = AcceptingLists();
            // Both paste submenus use the same index over different bases: the third list gets
            // kPasteInto + 2 and kPasteReferenceInto + 2, which come back as Paste(2) and
            // PasteReference(2).
            for (int32_t i = 0; i < int32_t(lists.size()); ++i) {
                AddRowMenuItem(*paste, lists[size_t(i)], kPasteInto + i, false, true);
                AddRowMenuItem(*pasteReference, lists[size_t(i)], kPasteReferenceInto + i, false, true);
            }
        }
        // Copy, Cut and Remove need an element that the parent really holds as a child, so they
        // are disabled on other object rows.
        const bool child = IsChildObject();
        AddRowMenuItem(*menu, u"Copy", kCopy, true, child);
        AddRowMenuItem(*menu, u"Cut", kCut, false, child);
        AddRowMenuItem(*menu, u"Paste", kPaste, false, !lists.empty())->SetChildMenu(paste);
        AddRowMenuItem(*menu, u"Paste reference", kPasteReference, false, !lists.empty())->SetChildMenu(pasteReference);
        AddRowMenuItem(*menu, u"Remove", kRemove, false, child);
        AddRowMenuItem(*menu, u"Methods", 0, true, methodCount > 0)->SetChildMenu(methods);
    }
    menu_ = menu;   // held until the next menu replaces it
    return menu.GetPtr();
}

// Builds and opens the row menu after the base has handled the press. The press counts as handled
// even when there is no menu or no root window to show it in.
bool PropViewNode::OnContextPress(ui::EventList& list, bool byMouse)
{
    ui::Keep self(this);
    GfxTreeNode::OnContextPress(list, byMouse);
    x::H<ui::GfxContextMenu> menu(dynamic_cast<ui::GfxContextMenu*>(CreateContextMenu()));
    Window* top = GetRoot();
    if (!menu || !top)
        return true;
    // A press from the keyboard opens the menu at the row's centre: a row at (40, 100) sized (200,
    // 20) gives (140, 110). Popup gets that point as a rectangle without extent.
    V2 at = screenPos + size.GetValue() * 0.5f;
    if (byMouse && GetMouse())
        at = {GetMouse()->x, GetMouse()->y};
    menu->Popup(top, {at.x, at.y, at.x, at.y}, false, false);
    return true;
}

// Decodes the ids that CreateContextMenu gave out. The indexed ranges are tested from the highest
// base down, so kMethod must lie above kPasteReferenceInto, that above kPasteInto, and the plain
// ids below all three. The gaps between the bases must be wider than the number of lists.
bool PropViewNode::HandleEvent(const ui::Event& event)
{
    if (event.code != ui::kEventRowClicked)
        return GfxTreeNode::HandleEvent(event);
    // Remove and Cut rebuild the parent, which drops this row from the tree while its own method
    // is still running.
    ui::Keep self(this);
    const int32_t id = event.id;
    if (id >= kMethod)
        OpenMethodDialog(id - kMethod);
    else if (id >= kPasteReferenceInto)
        PasteReference(id - kPasteReferenceInto);
    else if (id >= kPasteInto)
        Paste(id - kPasteInto);
    else if (id == kCustomEditor)
        EditInCustomEditor();
    else if (id == kCut)
        Cut();
    else if (id == kCopy)
        Copy();
    else if (id == kPaste)
        Paste(-1);
    else if (id == kPasteReference)
        PasteReference(-1);
    else if (id == kRemove)
        Remove();
    return true;
}

// Looks the row's label up in the parent's first object and asks whether the result is one of its
// children. A row whose parent is not a property row, such as the topmost, gives false.
bool PropViewNode::IsChildObject() const
{
    auto* parent = dynamic_cast<PropViewNode*>(parentNode.Get());
    if (!parent || parent->objects.empty())
        return false;
    const x::ObjectManipulator manipulator = parent->objects.front().first->GetManipulator();
    x::ManipulatedObject* child = manipulator.FindChildByLabel(ElementOf(text.str));
    return child && manipulator.HasChild(child);
}

// Passes on the first object itself and makes no clone here; Paste clones when it runs, while
// PasteReference adds the clipboard object directly.
void PropViewNode::Copy()
{
    PropertyPanel* panel = GetPanel();
    if (panel && IsChildObject() && !objects.empty())
        panel->SetClipboardObject(objects.front().first.GetPtr());
}

void PropViewNode::Cut()
{
    // Copy has to come first: Remove rebuilds the parent, and this row's objects may go with it.
    Copy();
    Remove();
}

// Removes the element with this row's label from every object the parent row stands for, not just
// the first. Objects without such an element are passed over.
void PropViewNode::Remove()
{
    // Held by a handle because the parent is still needed after its rebuild, when this row may
    // have been dropped.
    x::H<PropViewNode> parent(dynamic_cast<PropViewNode*>(parentNode.Get()));
    if (!parent || parent->objects.empty())
        return;
    // Taken once, before anything changes, so the same label is looked up in each object.
    const std::u16string element = ElementOf(text.str);
    for (const ObjectEntry& entry : parent->objects) {
        x::ObjectManipulator manipulator = entry.first->GetManipulator();
        x::ChildWalk walk;
        if (manipulator.SeekChildByLabel(element, walk))
            continue;   // this parent has no such element
        if (x::ManipulatedObject* child = manipulator.GetChild(walk))
            manipulator.RemoveChild(child);
    }
    parent->Rebuild();   // this row goes with the parent's children
    // The parent is marked, as it is the parent's objects that lost a child and this row is no
    // longer in the tree.
    parent->MarkModified();
}

// Copies by a round trip through XML: the object is saved to a tag, an empty object is created
// from the tag's name, and the tag is loaded into it. The copy therefore has just what saving and
// loading carry over. Null for a null object or when the registry cannot create the class.
x::H<x::ManipulatedObject> PropViewNode::CloneObject(x::ManipulatedObject* object)
{
    if (!object)
        return nullptr;
    x::xml::Tag tag;
    object->SaveToTag(tag);
    x::H<x::ManipulatedObject> copy(x::ClassRegistry::Instance().CreateObject(tag.name));
    if (copy)
        copy->LoadFromTag(tag);
    return copy;
}

// Adds the clipboard object to every object of the row. With three objects selected, a plain paste
// makes three separate clones, while a shared paste puts one and the same object under all three,
// so a later edit of it shows in each.
void PropViewNode::PasteObjects(int32_t index, bool shared)
{
    PropertyPanel* panel = GetPanel();
    // Held for the whole call, so the clipboard object survives whatever the panel does while
    // children are added.
    x::H<x::ManipulatedObject> clipboard(panel ? panel->GetClipboardObject() : nullptr);
    if (!clipboard || objects.empty())
        return;
    ui::Keep self(this);
    // Worked out once, before the first child is added, so that the index means the same list for
    // every object.
    const std::vector<std::u16string> lists = AcceptingLists();
    for (const ObjectEntry& entry : objects) {
        x::H<x::ManipulatedObject> pasted = shared ? clipboard : CloneObject(clipboard.GetPtr());
        if (!pasted) {
            x::LogOutput(u"^1Cannot copy an object of class " + clipboard->GetClass()->GetName() + u"\n");
            // A failed clone skips only this target; the others are still tried.
            continue;
        }
        x::ObjectManipulator manipulator = entry.first->GetManipulator();
        // An index outside the list, including -1, falls through to the AddChild that is given no
        // list name.
        if (index >= 0 && index < int32_t(lists.size()))
            manipulator.AddChild(pasted.GetPtr(), lists[size_t(index)]);
        else
            manipulator.AddChild(pasted.GetPtr());
    }
    // Done after the loop, since rebuilding may change the object entries being walked.
    Rebuild();
    // Pasted objects are edits too: their files are written back.
    MarkModified();
}

void PropViewNode::Paste(int32_t index) { PasteObjects(index, false); }

void PropViewNode::PasteReference(int32_t index) { PasteObjects(index, true); }

// Opens the region dialog for an image row or the colour selector for a colour leaf; other rows,
// and rows without a root window, do nothing.
void PropViewNode::EditInCustomEditor()
{
    try {
        Window* top = GetRoot();
        if (!leaf && !objects.empty() && IsImage(objects.front().first.GetPtr()) && top) {
            // An unopened row has no child rows yet, and the "texRgn" row is looked for among them
            // below. Setting the flag keeps the children from being filled a second time.
            if (!filled) {
                FillChildren();
                filled = true;
            }
            const x::Property texture = objects.front().first->GetManipulator().FindProperty(u"texture");
            // An image without a "texture" property still opens the dialog, with an empty name.
            const std::u16string textureName = texture.IsValid() ? texture.GetText() : std::u16string();
            auto* regionRow = dynamic_cast<PropViewNode*>(FindChild(u"texRgn", true));
            // The dialog gets plain pointers to the region row and its property list, so that row
            // must stay in place while the dialog is open. Without the row both are null.
            x::H<ImageEditor> dialog(
                new ImageEditor(textureName, regionRow ? &regionRow->properties : nullptr, regionRow));
            dialog->SetSourceWindow(this);
            dialog->ShowModal(top, true);
        } else if (leaf && !properties.empty() && properties.front().first.GetValueType() == kColourType && top) {
            // Takes the row's whole property list, so one choice of colour can reach every
            // selected object.
            x::H<ui_ColorDialog::ColorSelector> selector(
                new ui_ColorDialog::ColorSelector(&properties, {130, 125}, {380, 230}));
            selector->ShowModal(top);
            selector->Refresh();
        }
    } catch (...) {
        // a custom editor that cannot open leaves the row as it was
    }
}

// The index is the menu id less kMethod, so 0 is the first method. It is checked against the first
// object's class, the one the menu listed its methods from, and the dialog receives the row's full
// object list.
void PropViewNode::OpenMethodDialog(int32_t index)
{
    Window* top = GetRoot();
    if (objects.empty() || !top || index < 0 ||
        index >= objects.front().first->GetManipulator().GetClassDescription()->GetMethodCount())
        return;
    x::H<MethodExecDlg> dialog(new MethodExecDlg(&objects, index));
    dialog->SetSourceWindow(this);
    dialog->ShowModal(top, true);
}

} // namespace zo
