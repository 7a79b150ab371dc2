/*
 * Loads the news panel from its layout, asks the controller for news and writes the text the
 * controller holds into the panel. Asking and showing are separate: RequestData sends a request
 * and returns, ShowData displays whatever has arrived by the time it is called.
 */
#include "game/app/club/club_news.h"

#include "game/app/controller/game.h"
#include "game/app/screens/state_club.h"
#include "ui/uiGfxMultilineText.h"

namespace g {

void ClubSubState_News::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ClubSubState_News", &x::NewObject<ClubSubState_News>);
}

x::H<ClubSubState_News> ClubSubState_News::Build()
{
    x::H<ClubSubState_News> news =
        LoadPanel<ClubSubState_News>(kLayout, u"UI.Menu.Club.News.TextTitle", u"UI.Menu.Club.News.BtnRefresh");
    if (news)
        if (ui::GfxMultilineText* text = news->GetText())
            text->Clear();
    return news;
}

ui::GfxMultilineText* ClubSubState_News::GetText() { return x::DynamicCast<ui::GfxMultilineText>(FindChild(kTextId)); }

void ClubSubState_News::RequestData()
{
    if (parent_ && parent_->HasGame())
        parent_->GetGame().SendNewsRequest();
}

void ClubSubState_News::ShowData()
{
    ui::GfxMultilineText* text = GetText();
    if (!text || !parent_ || !parent_->HasGame())
        return;
    text->Clear();
    // Set to -1 along with the clearing, so that no line index of the old text carries over.
    text->selectedLine = -1;
    text->AddText(parent_->GetGame().GetNewsText(), false);
}

} // namespace g
