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

namespace g {

// A foul is worth this much at least, more when the ball on is worth more.
constexpr int32_t kLeastFoul = 4;

// The points a potted ball of the type scores; none for the cue ball and no ball.
constexpr int32_t BallValue(int32_t type) { return type >= EBallType_Red && type <= EBallType_Black ? type : 0; }

constexpr bool IsColour(int32_t type) { return type >= EBallType_Yellow && type <= EBallType_Black; }

// A shot's ball code: the reds potted counted in the low bits, one bit for each colour
// potted and one for the cue ball.
constexpr uint32_t kPottedRedsMask = 0x1F;
constexpr uint32_t PottedColourBit(int32_t type) { return 1u << (type + 3); }
constexpr uint32_t kPottedColoursMask = 0x7E0;
constexpr uint32_t kPottedCueBallBit = 0x800;

} // namespace g
