/*
 * Translates the numeric values of the game and player enumerations into their enumerator names.
 * Each public function passes its own table to one shared lookup, which handles values outside the
 * table.
 */
#include "game/protocol/enums.h"

#include <iterator>

namespace snMsg {

namespace {

// N is deduced from the array, so the bound follows the table's length: kPlayersCounts has three
// names, so 2 gives EGamePlayersCount_2x2, while 3 and -1 give Unknown.
template <size_t N>
std::u16string NameOf(const char16_t* const (&names)[N], int32_t value)
{
    if (value < 0 || static_cast<size_t>(value) >= N)
        return u"Unknown";
    return names[value];
}

// The position is the value, so these tables must follow the enumerators' order without gaps; a
// name inserted early would shift all the later ones.
const char16_t* const kGameTypes[] = {
    u"EGameType_Invalid", u"EGameType_Snooker", u"EGameType_ShortSnooker", u"EGameType_MiniSnooker",
    u"EGameType_LineUp", u"EGameType_Colours", u"EGameType_ReSpottedBlack", u"EGameType_RedsScattered",
};
const char16_t* const kPlayersCounts[] = {
    u"EGamePlayersCount_Invalid", u"EGamePlayersCount_1x1", u"EGamePlayersCount_2x2",
};
const char16_t* const kDifficulties[] = {
    u"EGameDifficulty_Invalid", u"EGameDifficulty_Amateur", u"EGameDifficulty_Professional",
};
const char16_t* const kAccesses[] = {
    u"EGameAccess_Invalid", u"EGameAccess_Public", u"EGameAccess_Protected", u"EGameAccess_Private",
    u"EGameAccess_Member",
};
const char16_t* const kPlayerTypes[] = {
    u"EPlayerType_Invalid", u"EPlayerType_Visitor", u"EPlayerType_Member", u"EPlayerType_Director",
    u"EPlayerType_Chairman",
};

} // namespace

std::u16string EGameTypeToText(int32_t value) { return NameOf(kGameTypes, value); }
std::u16string EGamePlayersCountToText(int32_t value) { return NameOf(kPlayersCounts, value); }
std::u16string EGameDifficultyToText(int32_t value) { return NameOf(kDifficulties, value); }
std::u16string EGameAccessToText(int32_t value) { return NameOf(kAccesses, value); }
std::u16string EPlayerTypeToText(int32_t value) { return NameOf(kPlayerTypes, value); }

} // namespace snMsg
