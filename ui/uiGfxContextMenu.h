#pragma once
#include "base/xEvent.h"
#include "ui/uiGfxList.h"

namespace ui {

// The popup menu: a list of items shown beside a point or a rectangle, usually as the
// screen's modal window with the mouse captured, closed by a choice, Escape, Left in a
// submenu or a click outside. A choice is not left in the event list: the receiver (or,
// without a live one, the menu's parent) is told through HandleEvent with (item id, 0,
// 15, menu), a changed highlight with code 17.
class GfxContextMenu : public x::ImplementType<GfxContextMenu, GfxList> {
public:
    // An item: a row that may open a submenu (shown by an arrow at its right end) and may
    // have a grey line above it.
    class Node : public x::ImplementType<Node, GfxList::Node> {
    public:
        static void DescribeClass(x::StdClass& cls);

        Node();
        Node(const Node& other);
        ~Node() override;

        Window* Clone() const override { return MakeClone(*this); }
        void SetSize(const V2& value) override;
        void UpdateChildren(EventList& list) override;
        void RenderSelf(int32_t pass) override;
        void HandleKeys(EventList& list) override;

        GfxContextMenu* GetChildMenu() const { return childMenu.GetPtr(); }
        void SetChildMenu(GfxContextMenu* menu);
        void SetSeparator(bool value) { separator = value; }

        x::H<GfxImage> arrow;
        x::H<GfxContextMenu> childMenu;
        bool separator = false;
    };

    static void DescribeClass(x::StdClass& cls);

    GfxContextMenu();
    // Shares the list's parts; the item-chosen event starts without connections.
    GfxContextMenu(const GfxContextMenu& other);

    Window* Clone() const override { return MakeClone(*this); }
    bool SetFocus() override;
    void UpdateChildren(EventList& list) override;
    void UpdateSelf(EventList& list) override;
    void RenderSelf(int32_t pass) override;
    bool OnCancel() override;
    void HandleKeys(EventList& list) override;
    void HandleMouse(EventList& list) override;
    void OnEscape(EventList& list) override;
    bool OnPress(EventList& list, bool byMouse) override;
    bool OnContextPress(EventList& list, bool byMouse) override;
    void OnCaptureLost() override;

    void Show(Window* owner, const Rect& rect, bool modal, bool keepPlace, bool useCurrentSize);
    void Popup(Window* owner, const Rect& rect, bool keepPlace, bool useCurrentSize)
    {
        Show(owner, rect, true, keepPlace, useCurrentSize);
    }
    void Close();
    // Closes the menu chain that holds the window, up to its modal popup.
    static void CloseMenuOf(Window* window);
    bool OpenSubmenu(Node* item);
    void SetEventReceiver(Window* receiver) { receiver_ = receiver; }
    Window* GetEventReceiver() const { return receiver_.Get(); }

    x::Event<int32_t> onItemChosen;

private:
    Node* SelectedNode() const { return x::DynamicCast<Node>(GetItem(selectedItem)); }
    // The selected item's submenu while it is open, or null.
    GfxContextMenu* OpenChild() const;
    // Whom the menu tells: the receiver while it lives, else the parent.
    Window* Listener() const;

    x::WH<Window> receiver_;
};

// Shows a control's own context menu over the control's root: at the mouse when the
// mouse asked for it, beside the control when a key did.
void ShowContextMenuOf(Window& owner, GfxContextMenu& menu, bool byMouse);

} // namespace ui
