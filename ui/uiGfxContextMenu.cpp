/*
 * Opens, runs and closes chains of popup menus whose rows can lead to submenus. Show makes the
 * first menu modal with the mouse captured, while a submenu takes the focus and the opening menu
 * as its parent. GfxList leaves row events in the list, and UpdateSelf takes them out and either
 * opens a submenu or tells the listener. Focus, update, drawing and closing go down the chain
 * through OpenChild, which follows the selected row, so a submenu counts as open only while its
 * row is selected.
 */
#include "ui/uiGfxContextMenu.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/uiKeep.h"
#include "ui/uiScreenLines.h"

namespace ui {

namespace {

const x::Color4_<float> kSeparatorColour{0.7f, 0.7f, 0.7f, 1};

} // namespace

// --- the item ---------------------------------------------------------------------------------------

void GfxContextMenu::Node::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxContextMenu:Node", &x::NewObject<Node>);
    // Bound through the setter so that a submenu set by property also gets its arrow.
    cls.AddProtectedChildHandle(u"childMenu", &Node::GetChildMenu, &Node::SetChildMenu, u"дочернее меню");
}

GfxContextMenu::Node::Node() { text.scale.SetOffset(0.6f); }

GfxContextMenu::Node::Node(const Node& other)
    : x::ImplementType<Node, GfxList::Node>(other), arrow(other.arrow), childMenu(other.childMenu),
      separator(other.separator)
{
}

GfxContextMenu::Node::~Node()
{
    childMenu = nullptr;
    arrow = nullptr;
}

void GfxContextMenu::Node::SetChildMenu(GfxContextMenu* menu)
{
    childMenu = menu;
    if (!menu) {
        arrow = nullptr;
        return;
    }
    arrow = new GfxImage;
    arrow->image = LoadInterfaceImage(u"engine\\menu_open.*", {0, 0, 0, 0});
    arrow->stretchImage = true;
    arrow->SetParent(this);
    arrow->parentRelative = true;
    // Runs the layout again at the unchanged size, because the new arrow has no place or size yet.
    SetSize(size.GetValue());
}

void GfxContextMenu::Node::SetSize(const V2& value)
{
    GfxList::Node::SetSize(value);
    if (arrow) {
        // The arrow is a square as high as the row: in a row of 120 by 13 it is 13 by 13 and
        // starts at x 107.
        arrow->SetPos({value.x - value.y, 0}, true);
        arrow->SetSize({value.y, value.y});
    }
}

void GfxContextMenu::Node::UpdateChildren(EventList& list)
{
    if (x::H<GfxImage> a = arrow)
        a->Update(list);
    GfxList::Node::UpdateChildren(list);
}

void GfxContextMenu::Node::RenderSelf(int32_t pass)
{
    // The line is drawn in pass 0 alone, two units above the row's top edge; the menu's default
    // spacing of 3 leaves room for it.
    if (ScreenLines* lines = GetScreenLines(); separator && lines && pass == 0) {
        const float w = size.GetValue().x;
        lines->Begin();
        lines->AddScreenLine({screenPos.x, screenPos.y - 2, 0}, {screenPos.x + w, screenPos.y - 2, 0}, kSeparatorColour);
        lines->End();
    }
    GfxList::Node::RenderSelf(pass);
    if (arrow) {
        arrow->UpdateScreenPos();
        arrow->Render(pass);
    }
}

void GfxContextMenu::Node::HandleKeys(EventList& list)
{
    // Right counts as a press only on a row with a submenu; on other rows it goes on to the list
    // unchanged.
    if (zo::Keyboard* keyboard = zo::GetKeyboard(); keyboard && childMenu &&
                                                    keyboard->GetKey(pf::kKeyRight).WasPressed(true))
        OnPress(list, false);
    GfxList::Node::HandleKeys(list);
}

// --- the menu -------------------------------------------------------------------------------------

void GfxContextMenu::DescribeClass(x::StdClass& cls) { cls.Register(u"GfxContextMenu", &x::NewObject<GfxContextMenu>); }

GfxContextMenu::GfxContextMenu()
{
    // A menu starts hidden and must stay so until Show, which does nothing for a visible one.
    visible.SetOffset(0);
    menuMode = true;
    itemHeight = 13;
    itemSpacing = 3;
    border = {1, 1, 1, 1};
    color.SetOffset({0, 0, 0.7f, 0.8f});
    // Both calls come after the row height, spacing and border are set, so that the layout uses
    // these values.
    UpdateList();
    UpdateRect();
}

GfxContextMenu::GfxContextMenu(const GfxContextMenu& other)
    : x::ImplementType<GfxContextMenu, GfxList>(other), receiver_(other.receiver_)
{
}

GfxContextMenu* GfxContextMenu::OpenChild() const
{
    Node* item = SelectedNode();
    if (!item || !item->childMenu || !item->childMenu->IsVisible())
        return nullptr;
    // A layout may name a menu of the chain as its own submenu: no walk goes round.
    GfxContextMenu* child = item->childMenu.GetPtr();
    if (child == this || HasAncestor(child))
        return nullptr;
    return child;
}

Window* GfxContextMenu::Listener() const
{
    if (Window* r = receiver_.Get())
        return r;
    // A submenu has the menu that opened it as parent, so without a receiver of its own it reports
    // one level up.
    return GetParent();
}

void GfxContextMenu::Show(Window* owner, const Rect& rect, bool modal, bool keepPlace, bool useCurrentSize)
{
    if (!owner || IsVisible() || GetItemCount() == 0)
        return;
    Keep self(this);
    // The size and place are settled while the menu is still hidden.
    FitToItems(rect, keepPlace, useCurrentSize);
    SetVisible(true);
    if (modal) {
        ShowModal(owner);
        // With the capture, presses outside the menu also arrive at HandleMouse, which closes it
        // on them.
        SetCapture();
    } else {
        SetFocus();
        SetParent(owner);
    }
    // Laid out before it is first drawn; what it reports now nobody asked for.
    EventList discarded;
    Update(discarded);
}

void GfxContextMenu::Close()
{
    if (!IsVisible())
        return;
    Keep self(this);
    // The deepest submenu closes first, while OpenChild can still find it through the visible
    // flags and the selected rows.
    if (GfxContextMenu* child = OpenChild())
        child->Close();
    // Another window may hold the capture by now, and it must keep it.
    if (CaptureWindow == this)
        ReleaseCapture();
    if (IsActiveModal()) {
        ShowModal(nullptr);
        SetVisible(false);
    } else if (Window* up = GetParent()) {
        // Hidden before the parent is asked, or the parent would hand the focus back here.
        Keep keep(up);
        visible.SetOffset(0);
        ++WindowStateSerial;
        up->SetFocus();
        // From here on Listener has no parent to fall back on, so a caller that still wants to
        // report must fetch the listener before closing.
        SetParent(nullptr);
        SetVisible(false);
    } else {
        SetVisible(false);
    }
}

void GfxContextMenu::CloseMenuOf(Window* window)
{
    if (!window || !window->IsVisible())
        return;
    Window* w = window;
    // Climbs to the nearest modal window, or to the top if there is none. Closing a menu found
    // there takes its open submenus along; if it is some other window, nothing closes.
    while (!w->IsActiveModal() && w->GetParent())
        w = w->GetParent();
    if (auto* menu = x::DynamicCast<GfxContextMenu>(w))
        menu->Close();
}

bool GfxContextMenu::OpenSubmenu(Node* item)
{
    // False means nothing was opened, either because there is no submenu or because it is already
    // showing. UpdateSelf relies on this to decide whether a highlight is still to be reported.
    if (!item || !item->childMenu || item->childMenu->IsVisible())
        return false;
    const Rect r = GetScreenRect();
    // As wide as the menu and as high as the row: a menu from x 100 to 220 with a row at y 40, 13
    // high, gives {100, 40, 220, 53}. The submenu can then be placed to the side without covering
    // the row.
    const Rect at{r.left, item->screenPos.y, r.right, item->screenPos.y + item->size.GetValue().y};
    item->childMenu->Show(this, at, false, false, false);
    return true;
}

bool GfxContextMenu::SetFocus()
{
    // The focus belongs to the deepest open menu, then to the selected row, and to the menu itself
    // only if neither can take it.
    if (GfxContextMenu* child = OpenChild())
        return child->SetFocus();
    if (Node* item = SelectedNode(); item && item->CanTakeFocus())
        return item->SetFocus();
    return Window::SetFocus();
}

void GfxContextMenu::UpdateChildren(EventList& list)
{
    if (Node* item = SelectedNode(); item && item->selectable)
        if (x::H<GfxContextMenu> child{OpenChild()})
            child->Update(list);
    GfxList::UpdateChildren(list);
}

void GfxContextMenu::UpdateSelf(EventList& list)
{
    Keep self(this);
    GfxList::UpdateSelf(list);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->code != kEventRowClicked || it->sender != this)
            continue;
        // The list's event carries a row index, while listeners are given the item's own id. The
        // item is fetched before the erase, which makes the iterator unusable.
        x::H<Node> item(x::DynamicCast<Node>(GetItem(it->id)));
        list.erase(it);
        // An item with a submenu is no choice: a click opens its menu, or keeps it open
        // when the highlight already did.
        if (item && item->childMenu) {
            OpenSubmenu(item.GetPtr());
        } else if (item) {
            // Told after the chain closed: the parent link of a submenu goes with it.
            x::H<Window> listener(Listener());
            CloseMenuOf(this);
            if (listener)
                listener->HandleEvent({item->id, 0, kEventRowClicked, this});
            // Fired after the listener has been told, and also when there is none.
            onItemChosen.Fire(item->id);
        }
        // The loop must end here because the iterator was erased, so one click is handled per
        // update.
        break;
    }
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->code != kEventSelectionChanged || it->sender != this)
            continue;
        x::H<Node> item(x::DynamicCast<Node>(GetItem(it->id)));
        list.erase(it);
        // Highlighting a row with a closed submenu opens it, and the listener is not told. If it
        // is already open, or there is none, the highlight is reported, provided the row is
        // selectable.
        if (item && !OpenSubmenu(item.GetPtr()) && item->selectable)
            if (x::H<Window> listener{Listener()})
                listener->HandleEvent({item->id, 0, kEventSelectionChanged, this});
        break;
    }
}

void GfxContextMenu::RenderSelf(int32_t pass)
{
    GfxImage::RenderSelf(pass);
    // A submenu is not modal itself, so the menu that opened it draws it.
    if (Node* item = SelectedNode(); item && item->selectable)
        if (GfxContextMenu* child = OpenChild())
            child->Render(pass);
}

bool GfxContextMenu::OnCancel()
{
    Close();
    return true;
}

void GfxContextMenu::HandleKeys(EventList& list)
{
    // In a submenu this goes one level back, as Close hands the focus to the parent menu.
    if (zo::Keyboard* keyboard = zo::GetKeyboard(); keyboard && keyboard->GetKey(pf::kKeyLeft).WasPressed(true))
        Close();
    GfxList::HandleKeys(list);
}

void GfxContextMenu::HandleMouse(EventList& list)
{
    if (zo::Mouse* mouse = zo::GetMouse()) {
        const bool pressed = mouse->GetKey(pf::kMouseLeft).WasPressed(false) || mouse->GetKey(pf::kMouseRight).WasPressed(false);
        if (pressed && !GetRect().Contains({mouse->x, mouse->y})) {
            Close();
            // Leaves at once, so that the list does not act on the same press after the menu has
            // closed.
            return;
        }
    }
    GfxList::HandleMouse(list);
}

void GfxContextMenu::OnEscape(EventList&) { Close(); }

bool GfxContextMenu::OnPress(EventList&, bool)
{
    Close();
    return true;
}

bool GfxContextMenu::OnContextPress(EventList&, bool)
{
    Close();
    return true;
}

void GfxContextMenu::OnCaptureLost()
{
    if (IsVisible()) {
        // Only hides the menu; the focus, the modal state and the parent link are not touched
        // here.
        visible.SetOffset(0);
        ++WindowStateSerial;
    }
}

void ShowContextMenuOf(Window& owner, GfxContextMenu& menu, bool byMouse)
{
    Rect beside = owner.GetRect();
    // An empty rectangle at the cursor stands for a point. Without a mouse device the control's
    // own rectangle is used, even for a mouse request.
    if (const zo::Mouse* mouse = zo::GetMouse(); byMouse && mouse)
        beside = {mouse->x, mouse->y, mouse->x, mouse->y};
    if (Window* root = owner.GetRoot())
        menu.Show(root, beside, true, false, false);
}

} // namespace ui
