/*
 * Base of the club's screens: entering takes the focus and requests data, leaving hands the focus
 * back.
 */
#include "game/app/club_sub_state.h"

#include "game/app/state_club.h"

namespace g {

void ClubSubState::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ClubSubState", &x::NewObject<ClubSubState>);
    cls.AddPublicProperty(u"updateTimeout", &ClubSubState::updateTimeout, u"");
}

void ClubSubState::Dump(x::file::Log& log)
{
    log.BeginBlock(u"ClubSubState");
    log.EndBlock(u"//ClubSubState");
}

void ClubSubState::OnEnter()
{
    // Must precede SetFocus, which would change the focus being remembered.
    if (parent_)
        parent_->RememberMenuFocus();
    SetFocus();
    RequestData();
}

void ClubSubState::OnLeave()
{
    // Without a parent, OnEnter remembered nothing to restore.
    if (parent_)
        parent_->RestoreMenuFocus();
}

} // namespace g
