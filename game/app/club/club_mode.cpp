/*
 * Gives the text of a club mode by indexing a fixed table, with the range checked before the read.
 */
#include "game/app/club/club_mode.h"

namespace g {

const char16_t* ModeName(int32_t mode)
{
    static const char16_t* const kNames[kClubModeCount] = {
        u"Mode_Invalid", u"Mode_Default", u"Mode_Tables", u"Mode_Bar",
        u"Mode_NoticeBoard", u"Mode_Ranking", u"Mode_Exit",
    };
    return mode >= 0 && mode < kClubModeCount ? kNames[mode] : u"Unknown";
}

} // namespace g
