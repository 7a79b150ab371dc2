/*
 * Runs a panel with two views: a tree of files built from the objects an object manager reports,
 * and a property tree for the objects of one file or of a selection handed in. The first update
 * connects the panel to the manager, whose signals then add and remove file rows. Opening
 * properties disables the file tree and puts a new property tree in its place; ShowFileView turns
 * this back. The removed tree's handle lives on until the next Update, so propertyTree_ can be set
 * while propertyViewShown_ is false.
 */
#include "devtools/zoPropertyPanel.h"

#include "base/xFormat.h"
#include "base/xStr.h"
#include "devtools/zoFileViewNode.h"
#include "devtools/zoPropViewNode.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptVar.h"
#include "ui/2d/zoGlobalData.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiGfxList.h"
#include "ui/uiKeep.h"

#include <algorithm>

namespace zo {

namespace {

PropertyPanel* MakePropertyPanel() { return new PropertyPanel; }

x::ContextPtr<PropertyPanel> g_propertyPanelContext(&MakePropertyPanel);
bool g_propertyPanelMade = false;

constexpr char16_t kPanelSwitch[] = u"misc:showPropertyPanel";
constexpr char16_t kRootText[] = u"<root>";
constexpr float kTreeLeft = 20, kTreeTop = 20, kTreeWidth = 600, kTreeHeight = 400;

void SetPanelSwitch(bool value)
{
    Environment* environment = GetEnvironment();
    // Without an environment, or when the variable is not found in it, the call does nothing and
    // the switch stays as it was.
    if (auto* var = environment ? environment->FindVar<x::script::BoolVar>(kPanelSwitch) : nullptr)
        var->Set(value);
}

// Returns at least one part, which lets AddFileObject call back() on the result: "a\b\c" gives a,
// b and c, and a text without a backslash gives itself.
std::vector<std::u16string> SplitAtBackslash(const std::u16string& text)
{
    std::vector<std::u16string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(u'\\', start);
        parts.push_back(text.substr(start, at == std::u16string::npos ? std::u16string::npos : at - start));
        if (at == std::u16string::npos)
            return parts;
        start = at + 1;
    }
}

x::H<zo::Image> PanelButtonImage(const char16_t* file, const x::Vector4_<float>& region)
{
    x::H<zo::Image> image = ui::LoadInterfaceImage(file, {0, 0, 0, 0});
    image->texRgn = region;
    return image;
}

} // namespace

PropertyPanel* GetPropertyPanel()
{
    // Until this flag is set, FindPropertyPanel returns null and ReleasePropertyPanel does
    // nothing, so neither touches the context before a panel was asked for.
    g_propertyPanelMade = true;
    return g_propertyPanelContext.Get();
}

PropertyPanel* FindPropertyPanel() { return g_propertyPanelMade ? g_propertyPanelContext.Get() : nullptr; }

void ReleasePropertyPanel()
{
    if (g_propertyPanelMade)
        g_propertyPanelContext.Release();
}

PropertyPanel::PropertyPanel(x::ObjectManager* manager) : manager_(manager)
{
    SetPos({10, 10}, false);
    SetSize({620, 460});
    color.SetOffset({0, 0, 0.7f, 0.5f});

    // The root row goes in first and is item 0 of the tree, which is how GetFileRoot finds it.
    x::H<FileViewNode> root(new FileViewNode(u"", kRootText, false, {0.7f, 0.7f, 0.9f, 1}, manager_));
    fileTree_ = new ui::GfxTreeView(1);
    fileTree_->SetPos({kTreeLeft, kTreeTop}, false);
    fileTree_->SetSize({kTreeWidth, kTreeHeight});
    fileTree_->SetTitle(u"Modules list");
    fileTree_->InsertNode(root.GetPtr(), -1);
    root->Expand();
    AddChild(fileTree_.GetPtr());

    statusLine_ = new ui::GfxLabel;
    statusLine_->SetTextScale(0.5f);
    statusLine_->SetPos({20, 430}, false);
    statusLine_->SetSize({500, 30});
    statusLine_->SetTextColor({1, 1, 0, 1});
    AddChild(statusLine_.GetPtr());

    menuButton_ = CreateButton(u"Menu");
    menuButton_->SetPos({510, 410}, false);
    AddChild(menuButton_.GetPtr());
    closeButton_ = CreateButton(u"Close");
    closeButton_->SetPos({510, 435}, false);
    AddChild(closeButton_.GetPtr());

    // Comes last because it uses the file tree and the status line made above.
    ShowFileView();
}

PropertyPanel::~PropertyPanel()
{
    // Property rows hold plain pointers to file rows, so the property tree's handle goes first and
    // the file tree's last.
    propertyTree_ = nullptr;
    if (activated_) {
        if (x::ObjectManager* manager = GetObjectManager()) {
            manager->Registered.Disconnect(this, &PropertyPanel::OnObjectRegistered);
            manager->Unregistered.Disconnect(this, &PropertyPanel::OnObjectUnregistered);
        }
    }
    clipboard_ = nullptr;
    menu_ = nullptr;
    closeButton_ = nullptr;
    menuButton_ = nullptr;
    statusLine_ = nullptr;
    fileTree_ = nullptr;
}

x::ObjectManager* PropertyPanel::GetObjectManager() const
{
    // A manager given to the constructor wins over the global one; the result can still be null,
    // so callers have to test it.
    return manager_ ? manager_ : x::ObjectManager::Instance();
}

FileViewNode* PropertyPanel::GetFileRoot() const
{
    return dynamic_cast<FileViewNode*>(fileTree_->GetItem(0));
}

x::H<ui::GfxButton> PropertyPanel::CreateButton(const std::u16string& caption)
{
    x::H<ui::GfxButton> button(new ui::GfxButton);
    button->SetSize({100, 25});
    button->SetText(caption);
    button->text.align = ui::kAlignCentre;
    button->text.scale.SetOffset(0.8f);
    button->stretchImages = true;
    button->image = PanelButtonImage(u"engine\\buttons.*", {0, 0, 1, 0.5f});
    // onImage and mouseInImage use the lower half of the same picture, from 0.5 to 1, while the
    // normal image uses the upper half.
    button->onImage = PanelButtonImage(u"engine\\buttons.*", {0, 0.5f, 1, 1});
    button->onImage->offset = {5, 0};
    button->mouseInImage = PanelButtonImage(u"engine\\buttons.*", {0, 0.5f, 1, 1});
    button->focusImage = PanelButtonImage(u"engine\\button_focus.*", {0, 0, 1, 1});
    return button;
}

x::H<ui::GfxDialog> PropertyPanel::CreateMessageBox(const std::u16string& message)
{
    x::H<ui::GfxDialog> dialog(new ui::GfxDialog);
    if (dialog->label) {
        dialog->label->SetTextScale(0.5f);
        dialog->label->SetTextAlign(ui::kAlignCentre);
        dialog->label->SetSize({dialog->label->size.GetValue().x, 25});
    }
    if (dialog->buttonOk) {
        // The style is copied into the dialog's own button, so the dialog keeps the button object
        // it already has; the position is set after the assignment so that it stands.
        const x::H<ui::GfxButton> styled = CreateButton(u"Ok");
        *dialog->buttonOk = *styled;
        dialog->buttonOk->SetPos({0, 25}, false);
    }
    dialog->color.SetOffset({0, 0, 0.7f, 0.5f});
    dialog->ShowButtons(1);
    dialog->SetSize({300, 50});
    dialog->SetText(message, true);
    return dialog;
}

void PropertyPanel::Activate()
{
    if (x::ObjectManager* manager = GetObjectManager()) {
        // Connecting comes before AnnounceAll, so that objects the manager knew before the panel
        // was active can reach the file tree too.
        manager->Registered.Connect(this, &PropertyPanel::OnObjectRegistered);
        manager->Unregistered.Connect(this, &PropertyPanel::OnObjectUnregistered);
        manager->AnnounceAll();
    }
    activated_ = true;
}

void PropertyPanel::OnObjectRegistered(x::ManipulatedObject* object)
{
    if (x::ObjectManager* manager = GetObjectManager())
        AddFileObject(manager->GetFileName(object), object);
}

void PropertyPanel::OnObjectUnregistered(x::ManipulatedObject* object)
{
    if (object)
        RemoveFileObject(object);
}

std::vector<ui::Window*> PropertyPanel::Rows(ui::GfxTreeView* tree)
{
    // The rows are copied out first, so a caller can change the tree in its loop without upsetting
    // the indices; the pointers own nothing, so a removed row must not be used again.
    std::vector<ui::Window*> rows;
    for (int32_t i = 0, n = tree ? tree->GetItemCount() : 0; i < n; ++i)
        if (ui::Window* row = tree->GetItem(i))
            rows.push_back(row);
    return rows;
}

void PropertyPanel::AddFileObject(const std::u16string& fileName, x::ManipulatedObject* object)
{
    ui::GfxTreeNode* folder = GetFileRoot();
    if (!folder)
        return;
    const std::vector<std::u16string> parts = SplitAtBackslash(fileName);
    // Every part but the last names a folder, found or made on the way down: "a\b\c" finds or
    // creates a, then b, and leaves c for the file row.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        ui::GfxTreeNode* next = folder->FindChild(parts[i], false);
        if (!next) {
            x::H<FileViewNode> row(new FileViewNode(u"", parts[i], false, {1, 1, 1, 1}, manager_));
            folder->AddChild(row.GetPtr(), true);
            next = row.GetPtr();
        }
        folder = next;
    }
    for (ui::Window* row : Rows(fileTree_.GetPtr())) {
        auto* file = dynamic_cast<FileViewNode*>(row);
        // Compared by full path, since files in different folders can share a name. Folder rows
        // are made with an empty path, and the leaf test keeps them out when the file name is
        // empty too.
        if (file && file->leaf && file->GetPath() == fileName) {
            file->AddObject(object);
            return;
        }
    }
    x::H<FileViewNode> file(new FileViewNode(fileName, parts.back(), true, {0, 1, 0, 1}, manager_));
    file->AddObject(object);
    folder->AddChild(file.GetPtr(), true);
}

void PropertyPanel::RemoveFileObject(x::ManipulatedObject* object)
{
    if (!object)
        return;
    ui::GfxSimpleList* list = fileTree_->GetList();
    for (ui::Window* row : Rows(fileTree_.GetPtr())) {
        auto* file = dynamic_cast<FileViewNode*>(row);
        if (!file)
            continue;
        auto found = std::find(file->objects.begin(), file->objects.end(), object);
        if (found == file->objects.end())
            continue;
        if (file->objects.size() >= 2) {
            file->objects.erase(found);
            return;
        }
        // The last object takes its row with it, and then each folder left without children, up to
        // the root, which stays. With only "a\b\c" in the tree, c, b and a go; with "a\d" beside
        // it, a stays.
        ui::GfxTreeNode* gone = file;
        while (gone != GetFileRoot()) {
            // Taken before the removal, which may destroy the row and with it the link to the
            // parent.
            x::H<ui::GfxTreeNode> parent(gone->parentNode.Get());
            list->RemoveRows(list->IndexOfChild(gone), 1);   // the parent's count drops as the row goes
            if (!parent || !parent->DirectChildren().empty())
                return;
            gone = parent.GetPtr();
        }
        return;
    }
}

void PropertyPanel::ShowFileView()
{
    openedBySelector_ = false;
    if (propertyTree_) {
        const int32_t index = IndexOfChild(propertyTree_.GetPtr());
        if (index >= 0)
            RemoveChildren(index, 1);
        // Only the flag is cleared here. Update drops the handle later, so a tree whose row led to
        // this call is not released while the call still runs.
        propertyViewShown_ = false;
    }
    fileTree_->SetEnabled(true);
    fileTree_->SetFocus();
    SetStatusText(u"Pellmark property editor v1.2");
}

void PropertyPanel::OpenPropertyTree(PropViewNode* root, const std::u16string& title, int32_t sortOrder)
{
    propertyTree_ = new ui::GfxTreeView(sortOrder);
    propertyTree_->SetPos({kTreeLeft, kTreeTop}, false);
    propertyTree_->SetSize({kTreeWidth, kTreeHeight});
    propertyTree_->SetTitle(title);
    propertyTree_->InsertNode(root, -1);
    // The tree is not yet a child of the panel: callers fill and expand the root, then add it. The
    // flag has to be true by the next Update, or the tree is dropped there.
    propertyViewShown_ = true;
}

void PropertyPanel::ShowFileProperties(FileViewNode* file, const std::u16string& path)
{
    if (!file)
        return;
    openedBySelector_ = false;
    const std::u16string type =
        file->objects.empty() ? std::u16string() : file->objects.front()->GetClass()->GetName();
    x::H<PropViewNode> root(new PropViewNode(kRootText, false, type));
    std::u16string title = path;
    if (file->objects.size() >= 2)
        title += u" (" + x::FormatString(u"%d", int32_t(file->objects.size())) + u")";
    fileTree_->SetEnabled(false);
    if (propertyTree_) {
        // ShowFileView may have detached the old tree already while its handle waits for Update;
        // the index is then negative and nothing is removed.
        const int32_t index = IndexOfChild(propertyTree_.GetPtr());
        if (index >= 0)
            RemoveChildren(index, 1);
    }
    OpenPropertyTree(root.GetPtr(), title, 0);
    root->AddFileObjects(file);
    root->SetDescription(u"root");
    root->Expand();
    AddChild(propertyTree_.GetPtr());
    propertyTree_->SetFocus();
}

void PropertyPanel::ShowObjectProperties(const std::vector<x::ManipulatedObject*>& objects,
                                         const std::u16string& title)
{
    // Remembered for OnCancel, which then closes the panel at once instead of stopping at the file
    // tree.
    openedBySelector_ = true;
    x::H<PropViewNode> root(new PropViewNode(kRootText, false, u""));
    SetPanelSwitch(true);
    fileTree_->SetEnabled(false);
    if (propertyTree_) {
        const int32_t index = IndexOfChild(propertyTree_.GetPtr());
        if (index >= 0)
            RemoveChildren(index, 1);
    }
    OpenPropertyTree(root.GetPtr(), title, 0);
    // These entries carry no file, so MarkModified has nothing to mark for them.
    for (x::ManipulatedObject* object : objects)
        root->AddObject(object, nullptr);
    root->SetDescription(u"root");
    root->Expand();
    AddChild(propertyTree_.GetPtr());
}

void PropertyPanel::SetStatusText(const std::u16string& text) { statusLine_->SetText(text); }

const std::u16string& PropertyPanel::GetStatusText() const { return statusLine_->text.str; }

void PropertyPanel::SetClipboardObject(x::ManipulatedObject* object)
{
    if (clipboard_.GetPtr() != object)
        clipboard_ = object;
}

ui::Window* PropertyPanel::CreateContextMenu()
{
    auto item = [](ui::GfxContextMenu& menu, const char16_t* text, int32_t itemId, bool enabled) {
        x::H<ui::GfxContextMenu::Node> node(new ui::GfxContextMenu::Node);
        node->SetText(text);
        node->id = itemId;
        node->SetSelectable(enabled);
        menu.AddNode(node.GetPtr(), false);
        return node.GetPtr();
    };
    const bool shown = propertyTree_ && propertyViewShown_;
    x::H<ui::GfxContextMenu> menu(new ui::GfxContextMenu);
    x::H<ui::GfxContextMenu> activate(new ui::GfxContextMenu);
    x::H<ui::GfxContextMenu> debug(new ui::GfxContextMenu);
    for (ui::GfxContextMenu* m : {menu.GetPtr(), activate.GetPtr(), debug.GetPtr()})
        m->SetEventReceiver(this);
    item(*menu, u"Update property view", kMenuUpdateView, shown);
    item(*menu, u"Save property view", kMenuSaveView, shown);
    item(*menu, u"Activate", 0, true)->SetChildMenu(activate.GetPtr());
    item(*menu, u"Debug", 0, true)->SetChildMenu(debug.GetPtr());
    item(*activate, u"File view", kMenuFileView, shown);
    item(*activate, u"Property view", kMenuPropertyView, false);
    item(*debug, u"Toggle UI tune mode", kMenuToggleTune, true);
    // The caller gets a plain pointer; this handle keeps the menu alive until the next one is
    // built or the panel goes.
    menu_ = menu;
    return menu.GetPtr();
}

bool PropertyPanel::HandleEvent(const ui::Event& event)
{
    if (event.code != ui::kEventRowClicked)
        return GfxRect::HandleEvent(event);
    switch (event.id) {
    case kMenuUpdateView: UpdatePropertyView(); break;
    case kMenuSaveView: SavePropertyView(); break;
    case kMenuFileView: ShowFileView(); break;
    case kMenuToggleTune: ui::DrawAllFrames = !ui::DrawAllFrames; break;
    default: break;
    }
    return true;
}

void PropertyPanel::UpdatePropertyView()
{
    if (!propertyTree_)
        return;
    // Rebuilding drops rows: the roots are taken first.
    std::vector<x::H<ui::GfxTreeNode>> roots;
    for (ui::Window* row : Rows(propertyTree_.GetPtr()))
        if (auto* node = x::DynamicCast<ui::GfxTreeNode>(row); node && !node->parentNode)
            roots.emplace_back(node);
    for (const x::H<ui::GfxTreeNode>& root : roots)
        root->Rebuild();
    SetStatusText(u"Текущее окно свойств обновлено");
}

void PropertyPanel::SavePropertyView()
{
    if (!propertyTree_)
        return;
    for (ui::Window* row : Rows(propertyTree_.GetPtr())) {
        auto* node = dynamic_cast<PropViewNode*>(row);
        // Only the root is saved, since it holds the objects the view was opened for; nested
        // object rows are passed over.
        if (node && !node->parentNode && !node->leaf)
            node->SaveObjects();
    }
    SetStatusText(u"Текущее окно свойств сохранено");
}

void PropertyPanel::Update(ui::EventList& list)
{
    if (propertyTree_ && !propertyViewShown_)
        propertyTree_ = nullptr;
    GfxRect::Update(list);
}

void PropertyPanel::UpdateSelf(ui::EventList& list)
{
    if (!activated_)
        Activate();
    if (ui::FindEvent(list, closeButton_.GetPtr(), ui::kEventClick, true)) {
        SetFocus();
        SetPanelSwitch(false);
    }
    if (ui::FindEvent(list, menuButton_.GetPtr(), ui::kEventClick, true)) {
        x::H<ui::GfxContextMenu> menu(x::DynamicCast<ui::GfxContextMenu>(CreateContextMenu()));
        SetFocus();
        const ui::Rect at = menuButton_->GetScreenRect();
        menu->Popup(this, at, false, false);
    }
    Window::UpdateSelf(list);
}

void PropertyPanel::Render(int32_t pass)
{
    GfxRect::Render(pass);
    // The cursor is drawn after the panel's own rendering, so that it lies on top.
    zo::GlobalData* global = zo::g_GlobalData.Get();
    zo::Mouse* mouse = zo::GetMouse();
    if (global && global->cursorImage && mouse)
        global->cursorImage->Draw({mouse->x, mouse->y});
}

bool PropertyPanel::SetFocus()
{
    // A modal child takes the focus first, then whichever tree is active, and the panel itself
    // only when there is no tree to take it.
    if (modalChild)
        return modalChild->SetFocus();
    if (FileViewActive())
        return fileTree_->SetFocus();
    if (propertyTree_)
        return propertyTree_->SetFocus();
    return Window::SetFocus();
}

// The enabled state tells the views apart: opening properties disables the file tree, and
// ShowFileView enables it again.
bool PropertyPanel::FileViewActive() { return fileTree_->enabled && fileTree_->IsVisible(); }

void PropertyPanel::OnEscape(ui::EventList&) { OnCancel(); }

bool PropertyPanel::OnCancel()
{
    // One cancel closes a view opened by a selector, and ShowFileView resets the panel for its
    // next opening. From a file's properties the first cancel returns to the file tree and a
    // second one closes the panel.
    if (openedBySelector_) {
        SetPanelSwitch(false);
        ShowFileView();
    } else if (FileViewActive()) {
        SetPanelSwitch(false);
    } else {
        ShowFileView();
    }
    return true;
}

} // namespace zo
