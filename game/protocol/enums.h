#pragma once
#include <cstdint>
#include <string>

// What the server and the client agree on about a table's game and a player's standing.
// Value 0 is the invalid value of each; the width on the wire is each message's.

enum EGameType : int32_t {
    EGameType_Invalid = 0,
    EGameType_Snooker = 1,
    EGameType_ShortSnooker = 2,
    EGameType_MiniSnooker = 3,
    EGameType_LineUp = 4,
    EGameType_Colours = 5,
    EGameType_ReSpottedBlack = 6,
    EGameType_RedsScattered = 7,
};

enum EGamePlayersCount : int32_t {
    EGamePlayersCount_Invalid = 0,
    EGamePlayersCount_1x1 = 1,
    EGamePlayersCount_2x2 = 2,
};

enum EGameDifficulty : int32_t {
    EGameDifficulty_Invalid = 0,
    EGameDifficulty_Amateur = 1,
    EGameDifficulty_Professional = 2,
};

enum EGameAccess : int32_t {
    EGameAccess_Invalid = 0,
    EGameAccess_Public = 1,
    EGameAccess_Protected = 2,
    EGameAccess_Private = 3,
    EGameAccess_Member = 4,
};

enum EPlayerType : int32_t {
    EPlayerType_Invalid = 0,
    EPlayerType_Visitor = 1,
    EPlayerType_Member = 2,
    EPlayerType_Director = 3,
    EPlayerType_Chairman = 4,
};

namespace snMsg {

// The value's name for the diagnostic dumps; "Unknown" for a value outside the list.
std::u16string EGameTypeToText(int32_t value);
std::u16string EGamePlayersCountToText(int32_t value);
std::u16string EGameDifficultyToText(int32_t value);
std::u16string EGameAccessToText(int32_t value);
std::u16string EPlayerTypeToText(int32_t value);

} // namespace snMsg
