/*
 * Builds the club's bar panel from its layout, puts a player list into it and empties the chat's
 * history on each entry.
 */
#include "game/app/club/club_bar.h"

#include "game/app/windows/player_list.h"
#include "game/app/windows/wnd_chat.h"
#include "ui/uiGfxMultilineText.h"

namespace g {

void ClubSubState_Bar::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ClubSubState_Bar", &x::NewObject<ClubSubState_Bar>);
}

x::H<ClubSubState_Bar> ClubSubState_Bar::Build()
{
    x::H<ClubSubState_Bar> bar =
        LoadPanel<ClubSubState_Bar>(kLayout, u"UI.Menu.Club.Bar.TextTitle", u"UI.Menu.Club.Bar.BtnRefresh");
    if (bar)
        PlayerList::Create(bar.GetPtr(), kPlayersId, kPlayersMode);
    return bar;
}

// Searched anew on each call; null when the child with that id is not a WndChat, so callers have
// to check the result.
WndChat* ClubSubState_Bar::GetChat() { return x::DynamicCast<WndChat>(FindChild(kChatId)); }

// Every visit to the bar starts with an empty chat.
void ClubSubState_Bar::OnEnter()
{
    ClubSubState::OnEnter();
    if (WndChat* chat = GetChat())
        if (auto* history = x::DynamicCast<ui::GfxMultilineText>(chat->GetChild(0)))
            history->Clear();
}

} // namespace g
