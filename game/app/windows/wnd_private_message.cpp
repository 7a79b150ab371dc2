#include "game/app/windows/wnd_private_message.h"

#include "game/app/controller/game.h"
#include "game/app/net/net_session.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxEdit.h"

#include <algorithm>

namespace g {

void WndPrivateMessage::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"WndPrivateMessage", &x::NewObject<WndPrivateMessage>);
}

WndPrivateMessage::WndPrivateMessage(const WndPrivateMessage& other)
    : x::ImplementType<WndPrivateMessage, ui::GfxDialog>(other), addressee_(other.addressee_)
{
}

ui::GfxEdit* WndPrivateMessage::GetEdit() { return ui::FindChildAs<ui::GfxEdit>(this, kEditId); }

bool WndPrivateMessage::AcceptOk()
{
    Send();
    return false;
}

bool WndPrivateMessage::AcceptShow()
{
    // The addressee is the player's own name: put in after the text, never read as a format.
    SetText(Lookup(u"UI.Game.Text.SendPrivateMessageTo") + addressee_, true);
    FitEdit();
    return true;
}

// The dialog takes the width of its message: the edit keeps its margin on the right.
void WndPrivateMessage::FitEdit()
{
    ui::GfxEdit* edit = GetEdit();
    if (!edit)
        return;
    const V2 at = edit->pos.GetValue();
    const float width = std::max(kEditNarrowest, size.GetValue().x - at.x - kEditMargin);
    edit->SetSize({width, edit->size.GetValue().y});
}

// Enter in the edit is this dialog's alone: it never reaches the screen below as a click.
void WndPrivateMessage::UpdateSelf(ui::EventList& list)
{
    GfxDialog::UpdateSelf(list);
    ui::GfxEdit* edit = GetEdit();
    if (edit && ui::FindEvent(list, edit, ui::kEventClick, true) && IsActiveModal())
        SendAndClose();
}

void WndPrivateMessage::Send()
{
    ui::GfxEdit* edit = GetEdit();
    if (!edit)
        return;
    if (Game* game = GetGame())
        game->SendPrivateMessage(addressee_, edit->GetText());
    edit->SetString(u"");
}

void WndPrivateMessage::SendAndClose()
{
    Send();
    Close();
}

} // namespace g
