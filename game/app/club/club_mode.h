#pragma once
#include <cstdint>

namespace g {

// The places of the club, where its camera stands. 0 is also the current mode while the
// camera flies between two places.
enum ClubMode : int32_t {
    Mode_Invalid = 0,
    Mode_Default = 1,
    Mode_Tables = 2,
    Mode_Bar = 3,
    Mode_NoticeBoard = 4,
    Mode_Ranking = 5,
    Mode_Exit = 6,
};
constexpr int32_t kClubModeCount = 7;

constexpr bool IsClubPlace(int32_t mode) { return mode >= Mode_Default && mode <= Mode_Exit; }

// The mode's text as dumps write it; "Unknown" outside the table.
const char16_t* ModeName(int32_t mode);

} // namespace g
