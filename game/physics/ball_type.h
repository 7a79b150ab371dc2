#pragma once
#include <cstdint>

// A ball's type is its value in points.
enum EBallType : int32_t {
    EBallType_None = -1,
    EBallType_Cue = 0,
    EBallType_Red = 1,
    EBallType_Yellow = 2,
    EBallType_Green = 3,
    EBallType_Brown = 4,
    EBallType_Blue = 5,
    EBallType_Pink = 6,
    EBallType_Black = 7,
};
