/*
 * Runs an edit field, a button and a drop-down menu as one control, passing size, position,
 * update, drawing and events on to each by hand. Opening shows the menu modally over the root
 * window with this box as its receiver, so the menu reports back through HandleEvent. A changed
 * highlight is copied into the field at once, while a choice only sets selectionChanged_, which
 * the next UpdateSelf turns into an event for the owner. LinkParts has to run again whenever
 * loading may have replaced a part.
 */
#include "ui/uiGfxComboBox.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/uiKeep.h"

namespace ui {

namespace {

// The whole text style of the field, so that the items look like its text.
void CopyTextStyle(GfxText& to, const GfxText& from)
{
    // The string comes along with the style, so a caller must set the item's own text after this
    // call, as AddItem does.
    to.str = from.str;
    to.color = from.color;
    to.onColor = from.onColor;
    to.normalColor = from.normalColor;
    to.disabledColor = from.disabledColor;
    to.scale = from.scale;
    to.offset = from.offset;
    to.independentColorTags = from.independentColorTags;
    to.align = from.align;
    to.font = from.font;
}

} // namespace

void GfxComboBox::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxComboBox", &x::NewObject<GfxComboBox>);
    cls.AddPublicProperty(u"menuVOffset", &GfxComboBox::menuVOffset,
                          u"рассточние по вертикали от окна редактирования до выпадающего списка");
    cls.AddProtectedProperty(u"menuCY", &GfxComboBox::GetMenuCY, &GfxComboBox::SetMenuCY, u"высота выпадающего списка");
    cls.AddPublicProperty(u"menuFixedCY", &GfxComboBox::menuFixedCY,
                          u"если не 0, выпадающий список имеет фиксированный размер");
    cls.AddChildHandle(u"menu", &GfxComboBox::menu, u"выпадающий список");
    cls.AddChildHandle(u"button", &GfxComboBox::button, u"кнопка, открывающая выпадающий список");
    cls.AddChildHandle(u"edit", &GfxComboBox::edit, u"окно редактирования");
}

GfxComboBox::GfxComboBox() : menu(new GfxContextMenu)
{
    edit = new GfxEdit;
    button = new GfxButton;
    LinkParts();
}

GfxComboBox::GfxComboBox(const GfxComboBox& other)
    : x::ImplementType<GfxComboBox, GfxImage>(other), edit(other.edit), button(other.button), menu(other.menu),
      menuVOffset(other.menuVOffset), menuFixedCY(other.menuFixedCY), selectionChanged_(other.selectionChanged_)
{
}

GfxComboBox::~GfxComboBox()
{
    menu = nullptr;
    button = nullptr;
    edit = nullptr;
}

void GfxComboBox::LinkParts()
{
    // Any of the three may be null after loading, and the rest of the class tests for that too.
    for (Window* part : {static_cast<Window*>(edit.GetPtr()), static_cast<Window*>(button.GetPtr()),
                         static_cast<Window*>(menu.GetPtr())})
        if (part) {
            part->parentRelative = true;
            part->SetParent(this);
        }
    if (menu) {
        // The value is written directly, not through SetVisible, so the window state counter is
        // raised by hand.
        menu->visible.SetOffset(0);
        ++WindowStateSerial;
        menu->menuMode = true;
    }
}

void GfxComboBox::OnLoaded()
{
    Window::OnLoaded();
    // Loading can put new objects into the three handles, and those do not have this box as their
    // parent yet.
    LinkParts();
    if (menu)
        menu->UpdateList();
    // The size was read straight into the window; the parts follow it here.
    SetSize(size.GetValue());
}

// The height is not stored in the box: it is the menu's own, and 0 without a menu.
float GfxComboBox::GetMenuCY() const { return menu ? menu->size.GetValue().y : 0; }

void GfxComboBox::SetMenuCY(float value)
{
    if (menu)
        menu->SetSize({menu->size.GetValue().x, value});
}

// --- items ------------------------------------------------------------------------------------------

void GfxComboBox::AddItem(const std::u16string& text)
{
    if (!menu)
        return;
    x::H<GfxContextMenu::Node> item(new GfxContextMenu::Node);
    if (edit)
        CopyTextStyle(item->text, edit->text);
    // Has to follow the style copy, which has just put the field's text into the item.
    item->SetText(text);
    menu->AddNode(item.GetPtr(), true);
}

void GfxComboBox::SetText(const std::u16string& text)
{
    if (edit)
        edit->SetString(text);
    if (!menu)
        return;
    // The first item with exactly this text becomes the selected one. Text that matches no item
    // still shows in the field, and the selection stays as it was.
    for (int32_t i = 0; i < menu->GetItemCount(); ++i)
        if (GfxList::Node* item = menu->GetItem(i); item && item->text.str == text) {
            menu->SetSelectedItem(i);
            return;
        }
}

void GfxComboBox::SetSelectedItem(int32_t index)
{
    // The field changes only if the menu accepts the index.
    if (menu && menu->SetSelectedItem(index))
        SetText(GfxList::GetRowText(menu->GetItem(index)));
}

std::u16string GfxComboBox::GetSelectedText() const
{
    return menu ? GfxList::GetRowText(menu->GetItem(menu->selectedItem)) : std::u16string();
}

void GfxComboBox::SetItemText(int32_t index, const std::u16string& text)
{
    // Changes the row alone; the field keeps its text even when this row is the selected one.
    if (GfxList::Node* item = menu ? menu->GetItem(index) : nullptr)
        item->SetText(text);
}

void GfxComboBox::Clear()
{
    if (menu)
        menu->Clear();
}

void GfxComboBox::SetReadOnly(bool value)
{
    if (edit)
        edit->readOnly = value;
}

void GfxComboBox::SetTextScale(float value)
{
    if (edit)
        edit->SetTextScale(value);
    if (!menu)
        return;
    // Rows already in the menu are rescaled here; later ones take their scale from the field in
    // AddItem.
    for (int32_t i = 0; i < menu->GetItemCount(); ++i)
        if (GfxList::Node* item = menu->GetItem(i))
            item->text.scale.SetOffset(value);
}

void GfxComboBox::OpenMenu()
{
    if (!menu || menu->IsVisible() || menu->GetItemCount() == 0)
        return;
    // Set before Show, which runs an update of the menu and may already report to its receiver.
    menu->SetEventReceiver(this);
    const V2 at = screenPos;
    // With the box at y 100, a height of 20 and a menuVOffset of 2, the menu is placed at y 122.
    // The rectangle passed on has no width or height, so it marks a point.
    const float y = at.y + size.GetValue().y + menuVOffset;
    menu->Show(GetRoot(), {at.x, y, at.x, y}, true, false, menuFixedCY);
}

void GfxComboBox::ToggleMenu()
{
    if (!menu)
        return;
    if (menu->IsVisible())
        menu->Close();
    else
        OpenMenu();
}

// --- layout and focus -------------------------------------------------------------------------------

void GfxComboBox::SetSize(const V2& value)
{
    Window::SetSize(value);
    // A box of 200 by 20 gets a 20 by 20 button at x 180, a field 180 wide, and a menu 200 wide at
    // y 20 that keeps its own height.
    const float w = value.x, h = value.y;
    if (menu) {
        menu->SetPos({0, h}, true);
        menu->SetSize({w, menu->size.GetValue().y});
    }
    if (button) {
        button->SetPos({w - h, 0}, true);
        button->SetSize({h, h});
    }
    if (edit)
        edit->SetSize({w - h, h});
}

void GfxComboBox::UpdateScreenPositions()
{
    Window::UpdateScreenPositions();
    // An open menu is its owner's modal window and sits where it was placed.
    if (menu && !menu->IsActiveModal())
        menu->UpdateScreenPositions();
    if (edit)
        edit->UpdateScreenPositions();
    if (button)
        button->UpdateScreenPositions();
}

bool GfxComboBox::SetFocus()
{
    // An open menu takes the focus before the field, so keys go to its rows. The box itself takes
    // it only when it has neither an open menu nor a field.
    if (menu && menu->IsVisible())
        return menu->SetFocus();
    if (edit)
        return edit->SetFocus();
    return Window::SetFocus();
}

Window* GfxComboBox::GetFocusedItem()
{
    // The null test matters: with no focus at all, a missing field or button would compare equal
    // and the menu would never be asked.
    if (FocusWindow && (FocusWindow == edit.GetPtr() || FocusWindow == button.GetPtr()))
        return FocusWindow;
    return menu ? menu->GetFocusedItem() : nullptr;
}

// --- update -----------------------------------------------------------------------------------------

void GfxComboBox::UpdateChildren(EventList& list)
{
    Keep self(this);
    if (menu && menu->IsVisible() && !menu->IsActiveModal())
        if (x::H<GfxContextMenu> m = menu)
            m->Update(list);
    // The local handle keeps the part alive through its update even if the member is reassigned
    // meanwhile.
    if (x::H<GfxEdit> e = edit)
        e->Update(list);
    if (x::H<GfxButton> b = button)
        b->Update(list);
    Window::UpdateChildren(list);
}

void GfxComboBox::UpdateSelf(EventList& list)
{
    Keep self(this);
    GfxImage::UpdateSelf(list);
    if (button && FindEvent(list, button.GetPtr(), kEventClick, true)) {
        if (menu && menu->IsVisible())
            menu->Close();
        else
            OpenMenu();
        // Comes after the menu has changed state, since SetFocus chooses by it: the menu if it has
        // just opened, else the field.
        SetFocus();
    }
    // HandleEvent has no event list to append to, so the choice waits in this flag until here. It
    // is cleared first, and one choice gives one event.
    if (selectionChanged_) {
        selectionChanged_ = false;
        Append(list, {GetSelectedItem(), 0, kEventComboChanged, this});
    }
    if (Window* up = GetParent(); processTabs && up) {
        Keep keep(up);
        if (auto it = FindEventByCode(list, kEventTab); it != list.end()) {
            // Taken out of the list so that the same Tab does not move the focus again further up.
            list.erase(it);
            up->FocusNext(true);
        }
        if (auto it = FindEventByCode(list, kEventShiftTab); it != list.end()) {
            list.erase(it);
            up->FocusPrev(true);
        }
    }
}

void GfxComboBox::RenderChildren(int32_t pass)
{
    Window::RenderChildren(pass);
    // The parts are drawn after the ordinary children, the field over the button and the menu
    // last.
    if (button)
        button->Render(pass);
    if (edit)
        edit->Render(pass);
    // The open menu is drawn by the window it is modal to.
    if (menu && menu->IsVisible() && !menu->IsActiveModal())
        menu->Render(pass);
}

void GfxComboBox::HandleKeys(EventList& list)
{
    if (zo::Keyboard* keyboard = zo::GetKeyboard()) {
        const bool down = keyboard->GetKey(pf::kKeyDown).WasPressed(true);
        const bool up = keyboard->GetKey(pf::kKeyUp).WasPressed(true);
        // OpenMenu ignores a menu that is already open or has no items, so no test is needed here.
        if (down || up)
            OpenMenu();
    }
    Window::HandleKeys(list);
}

bool GfxComboBox::OnPress(EventList&, bool byMouse)
{
    // A press by key is accepted but opens nothing.
    if (byMouse)
        OpenMenu();
    return true;
}

bool GfxComboBox::HandleEvent(const Event& event)
{
    Keep self(this);
    bool acted = false;
    if (event.code == kEventClick && button && event.sender == button.GetPtr()) {
        ToggleMenu();
        SetFocus();
        acted = true;
    } else if (event.code == kEventSelectionChanged && menu && event.sender == menu.GetPtr() && menu->IsVisible()) {
        // Reached only while the menu is visible, so a report from a hidden menu leaves the field
        // alone.
        SetText(GetSelectedText());
        acted = true;
    } else if (event.code == kEventRowClicked && menu && event.sender == menu.GetPtr()) {
        // No visibility test here: the menu closes its chain before it reports a choice, so it is
        // already hidden.
        selectionChanged_ = true;
        acted = true;
    }
    // The parts see the event even when it was handled above; each call stands before the || for
    // that reason.
    if (menu)
        acted = menu->HandleEvent(event) || acted;
    if (button)
        acted = button->HandleEvent(event) || acted;
    if (edit)
        acted = edit->HandleEvent(event) || acted;
    return GfxImage::HandleEvent(event) || acted;
}

} // namespace ui
