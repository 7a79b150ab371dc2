/*
 * After the dialog's own update, any combo change left in the event list, whichever control raised
 * it, makes the game refresh its player information page.
 */
#include "game/app/windows/wnd_player_info.h"

#include "game/app/controller/game.h"
#include "game/app/net/net_session.h"

namespace g {

void WndPlayerInfo::DescribeClass(x::StdClass& cls) { cls.Register(u"WndPlayerInfo", &x::NewObject<WndPlayerInfo>); }

void WndPlayerInfo::Update(ui::EventList& list)
{
    GfxDialog::Update(list);
    if (ui::FindEventByCode(list, ui::kEventComboChanged) == list.end())
        return;
    if (Game* game = GetGame())
        game->UpdatePlayerInfoPage();
}

} // namespace g
