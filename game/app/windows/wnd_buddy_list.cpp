/*
 * Runs the buddy list dialog and the smaller dialog for adding a name. Showing it connects its
 * three buttons, and their clicks are taken out of the event list so that nothing below sees them.
 * Removing a buddy and writing a message act on the name selected in the list, while adding reads
 * the name from the add dialog's edit field. The requests themselves go through the game object,
 * and nothing here changes the list's rows.
 */
#include "game/app/windows/wnd_buddy_list.h"

#include "base/xException.h"
#include "base/xObjectXml.h"
#include "engine/frame/zoProgram.h"
#include "game/app/controller/game.h"
#include "game/app/net/net_session.h"
#include "game/app/windows/player_list.h"
#include "ui/uiGfxEdit.h"

namespace g {

namespace {

constexpr int32_t kAddButton = 1, kRemoveButton = 2, kMessageButton = 3;
// These are child positions within the add dialog, separate from the button numbers above; both
// sets contain a 1.
constexpr int32_t kAddLabel = 0, kAddEdit = 1;

// A layout that cannot be loaded is logged and gives null. The buddy dialog still works then, and
// ShowAddDialog and Add return without doing anything.
x::H<ui::GfxDialog> LoadAddDialog()
{
    try {
        return x::LoadObject<ui::GfxDialog>(WndBuddyList::kAddLayout);
    } catch (const x::Exception& e) {
        zo::ProgramLog(u"^1" + std::u16string(WndBuddyList::kAddLayout) + u": " + e.GetText() + u"\n", false);
        return nullptr;
    }
}

} // namespace

void WndBuddyList::DescribeClass(x::StdClass& cls) { cls.Register(u"WndBuddyList", &x::NewObject<WndBuddyList>); }

WndBuddyList::WndBuddyList() : addDialog_(LoadAddDialog()) {}

// Copies the handle to the add dialog instead of loading the layout a second time.
WndBuddyList::WndBuddyList(const WndBuddyList& other)
    : x::ImplementType<WndBuddyList, ui::GfxDialog>(other), addDialog_(other.addDialog_)
{
}

// The buddy list must be the dialog's first child; any other kind of window there gives null.
BuddyList* WndBuddyList::GetList() const { return x::DynamicCast<BuddyList>(GetChild(0)); }

// An empty result covers both a missing list and no selected name; Remove and PrivateMessage do
// nothing with it.
std::u16string WndBuddyList::GetSelectedName() const
{
    const BuddyList* list = GetList();
    return list ? list->GetSelectedName() : std::u16string();
}

bool WndBuddyList::AcceptShow()
{
    // The buttons' connections outlive a showing: each is made once however often it opens.
    if (ui::GfxButton* add = Button(kAddButton)) {
        add->onClick.Disconnect(this, &WndBuddyList::OnAddClick);
        add->onClick.Connect(this, &WndBuddyList::OnAddClick);
    }
    if (ui::GfxButton* remove = Button(kRemoveButton)) {
        remove->onClick.Disconnect(this, &WndBuddyList::OnRemoveClick);
        remove->onClick.Connect(this, &WndBuddyList::OnRemoveClick);
    }
    if (ui::GfxButton* message = Button(kMessageButton)) {
        message->onClick.Disconnect(this, &WndBuddyList::OnMessageClick);
        message->onClick.Connect(this, &WndBuddyList::OnMessageClick);
    }
    return true;
}

// The buttons' ids 1 to 3 are the screens' commands too: their clicks are this dialog's
// alone and never reach the screen below.
void WndBuddyList::UpdateSelf(ui::EventList& list)
{
    // The base class runs first, because the search below can only find clicks that are already in
    // the event list.
    GfxDialog::UpdateSelf(list);
    for (int32_t index : {kAddButton, kRemoveButton, kMessageButton})
        if (ui::GfxButton* button = Button(index))
            ui::FindEvent(list, button, ui::kEventClick, true);
}

void WndBuddyList::Remove()
{
    const std::u16string name = GetSelectedName();
    if (Game* game = GetGame(); game && !name.empty())
        game->SendRemoveBuddy(name);
}

void WndBuddyList::PrivateMessage()
{
    const std::u16string name = GetSelectedName();
    if (Game* game = GetGame(); game && !name.empty())
        game->ShowPrivateMessageDialog(name);
}

// Texts and buttons are set at each opening, and the edit is emptied so that the name typed last
// time does not reappear.
void WndBuddyList::ShowAddDialog()
{
    ui::GfxDialog* dialog = addDialog_.GetPtr();
    if (!dialog)
        return;
    dialog->onOk.Connect(this, &WndBuddyList::OnAddOk);
    if (dialog->buttonOk)
        dialog->buttonOk->SetText(Lookup(u"UI.Game.Text.AddDlg"));
    if (dialog->buttonCancel)
        dialog->buttonCancel->SetText(Lookup(u"UI.MessageBox.Cancel"));
    dialog->ShowButtons(3);
    dialog->SetText(Lookup(u"UI.Game.Text.AddBuddy"), true);
    if (auto* label = x::DynamicCast<ui::GfxLabel>(dialog->GetChild(kAddLabel)))
        label->SetText(Lookup(u"UI.Game.Text.AddText"));
    if (auto* edit = x::DynamicCast<ui::GfxEdit>(dialog->GetChild(kAddEdit)))
        edit->SetString(u"");
    dialog->ShowModal(this, true);
    dialog->FocusFirstChild();
}

// The name is read from the edit at the moment of adding, so this has to run before ShowAddDialog
// empties the field again.
void WndBuddyList::Add()
{
    Game* game = GetGame();
    auto* edit = addDialog_ ? x::DynamicCast<ui::GfxEdit>(addDialog_->GetChild(kAddEdit)) : nullptr;
    if (!game || !edit)
        return;
    const std::u16string name = edit->GetText();
    // An empty name and one already on the list get the same message, and no request is sent.
    if (name.empty() || game->IsBuddy(name)) {
        game->ShowMessageBox(Lookup(u"UI.Messages.CouldNotAddBuddy"), kBoxOk, kAskNothing);
        return;
    }
    game->SendAddBuddy(name);
}

} // namespace g
