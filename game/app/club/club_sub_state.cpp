/*
 * Holds what the club's panels share: their captions, the handing over of the keyboard focus and
 * the first request for data. OnEnter and OnLeave work as a pair around a visit, the one
 * remembering the menu's focus and the other restoring it.
 */
#include "game/app/club/club_sub_state.h"

#include "engine/frame/zoProgram.h"
#include "game/app/screens/state_club.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxLabel.h"

namespace g {

void ClubSubState::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ClubSubState", &x::NewObject<ClubSubState>);
    cls.AddPublicProperty(u"updateTimeout", &ClubSubState::updateTimeout, u"");
}

void ClubSubState::RefusePanel(const char16_t* layout)
{
    zo::ProgramLog(u"^1" + std::u16string(layout) + u": its root is not the panel of its place; the place has none\n",
                   false);
}

void ClubSubState::SetTitles(const char16_t* titleKey, const char16_t* refreshKey)
{
    if (auto* title = x::DynamicCast<ui::GfxLabel>(FindChild(kTitleId)))
        title->SetText(Lookup(titleKey));
    if (auto* refresh = x::DynamicCast<ui::GfxButton>(FindChild(kRefreshId)))
        refresh->SetText(Lookup(refreshKey));
}

void ClubSubState::Dump(x::file::Log& log)
{
    log.BeginBlock(u"ClubSubState");
    log.EndBlock(u"//ClubSubState");
}

// The menu's focus is remembered before SetFocus moves it; in the other order the panel's own
// focus would be recorded. RequestData is virtual, so each panel asks for its own data here.
void ClubSubState::OnEnter()
{
    if (parent_)
        parent_->RememberMenuFocus();
    SetFocus();
    RequestData();
}

void ClubSubState::OnLeave()
{
    if (parent_)
        parent_->RestoreMenuFocus();
}

} // namespace g
