#pragma once
#include "base/xContext.h"
#include "base/xObjectManager.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxDialog.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxListView.h"
#include "ui/uiGfxRect.h"

#include <string>
#include <vector>

namespace zo {

class FileViewNode;
class PropViewNode;

// The in-game inspector of reflected objects: the file view of every object the object
// manager holds, arranged by file name, and the property view of one or several objects
// edited together, in one place; a status line, "Menu" and "Close" below. It keeps the
// clipboard object of the property view's commands. It has no class of its own, so
// nothing of it is kept across runs.
class PropertyPanel : public ui::GfxRect, public x::Context {
public:
    // Ids of the panel menu's items.
    enum MenuId : int32_t {
        kMenuUpdateView = 1,
        kMenuSaveView = 2,
        kMenuFileView = 3,
        kMenuPropertyView = 4,
        kMenuToggleTune = 5,
    };

    // The manager whose objects the file view shows; null for the process's one.
    explicit PropertyPanel(x::ObjectManager* manager = nullptr);
    ~PropertyPanel() override;
    PropertyPanel(const PropertyPanel&) = delete;
    PropertyPanel& operator=(const PropertyPanel&) = delete;

    Window* Clone() const override { return nullptr; }
    bool SetFocus() override;
    Window* CreateContextMenu() override;
    void Update(ui::EventList& list) override;
    void UpdateSelf(ui::EventList& list) override;
    void Render(int32_t pass) override;
    void OnEscape(ui::EventList& list) override;
    // Escape in a child window, a tree say, travels up as the cancel request.
    bool OnCancel() override;
    bool HandleEvent(const ui::Event& event) override;
    virtual void Activate();

    void ShowFileView();
    void ShowFileProperties(FileViewNode* file, const std::u16string& path);
    void ShowObjectProperties(const std::vector<x::ManipulatedObject*>& objects, const std::u16string& title);
    void SetStatusText(const std::u16string& text);
    const std::u16string& GetStatusText() const;

    x::ManipulatedObject* GetClipboardObject() const { return clipboard_.GetPtr(); }
    void SetClipboardObject(x::ManipulatedObject* object);

    void AddFileObject(const std::u16string& fileName, x::ManipulatedObject* object);
    void RemoveFileObject(x::ManipulatedObject* object);
    void UpdatePropertyView();
    void SavePropertyView();

    // A button in the panel's style, and a message box with one "Ok" button that the
    // caller shows modal over its root window.
    static x::H<ui::GfxButton> CreateButton(const std::u16string& caption);
    static x::H<ui::GfxDialog> CreateMessageBox(const std::u16string& message);

    ui::GfxTreeView* GetFileTree() const { return fileTree_.GetPtr(); }
    ui::GfxTreeView* GetPropertyTree() const { return propertyTree_.GetPtr(); }
    FileViewNode* GetFileRoot() const;
    ui::GfxButton* GetMenuButton() const { return menuButton_.GetPtr(); }
    ui::GfxButton* GetCloseButton() const { return closeButton_.GetPtr(); }
    bool IsPropertyViewShown() const { return propertyViewShown_; }
    bool IsOpenedBySelector() const { return openedBySelector_; }
    bool IsActivated() const { return activated_; }
    x::ObjectManager* GetObjectManager() const;

private:
    void OnObjectRegistered(x::ManipulatedObject* object);
    void OnObjectUnregistered(x::ManipulatedObject* object);
    bool FileViewActive();
    // The rows of a tree's list in list order.
    static std::vector<ui::Window*> Rows(ui::GfxTreeView* tree);
    void OpenPropertyTree(PropViewNode* root, const std::u16string& title, int32_t sortOrder);

    x::H<ui::GfxTreeView> fileTree_;
    x::H<ui::GfxTreeView> propertyTree_;
    x::H<ui::GfxLabel> statusLine_;
    x::H<ui::GfxButton> closeButton_;
    x::H<ui::GfxButton> menuButton_;
    x::H<ui::Window> menu_;
    bool activated_ = false;
    bool propertyViewShown_ = false;
    bool openedBySelector_ = false;
    x::H<x::ManipulatedObject> clipboard_;
    x::ObjectManager* manager_;
};

// The process's panel: made on first use, let go at the game data's unload or at exit.
PropertyPanel* GetPropertyPanel();
// Whether the panel exists, without making it.
PropertyPanel* FindPropertyPanel();
void ReleasePropertyPanel();

} // namespace zo
