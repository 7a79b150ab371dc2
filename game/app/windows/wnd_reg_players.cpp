/*
 * Ties the class name to the function that creates the dialog.
 */
#include "game/app/windows/wnd_reg_players.h"

namespace g {

void WndRegPlayersList::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"WndRegPlayersList", &x::NewObject<WndRegPlayersList>);
}

} // namespace g
