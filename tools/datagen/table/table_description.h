#pragma once
// The one description of the default snooker table that every generated table file is
// made from: the full-size bed in metres, the spots, the reds' triangle, the six pockets
// with their jaws and fall paths, and the solver's constants. The cloth is the plane
// y = 0, x runs across the table and z along it, the baulk end with the D at negative z.
#include "engine/spline/zoSpline.h"
#include "game/physics/baulk.h"

#include <vector>

namespace g {
class SnookerSolver;
}

namespace datagen {

namespace table {

constexpr float kHalfWidth = 0.889f;     // the bed 1.778 across
constexpr float kHalfLength = 1.7845f;   // and 3.569 along
constexpr float kBallRadius = 0.02625f;
constexpr float kRailHeight = 0.045f;    // the cushions' top, where the cue meets them
using g::kBaulkLineZ;
using g::kDRadius;
constexpr float kPinkZ = 0.89225f;
constexpr float kBlackZ = 1.4605f;
// Balls in a rack touch but do not overlap: the solver refuses centres closer than two
// radii, and 16.16 truncation may shave a touching pair below that.
constexpr float kRackGap = 0.0004f;
// The reds' rows of the short and the mini game end here (the placer drops the rest).
constexpr float kShortGameLastRowZ = 1.104f;
constexpr float kMiniGameLastRowZ = 1.066f;
constexpr int kBallCount = 22;            // cue ball, 15 reds, six colours
constexpr int kTriangleBudget = 40000;    // the whole table scene

// The arc-ball's reset view: straight down on the bed, the long axis across the screen
// with the baulk end on the right. From this target and distance the bed and its rails
// fill the part of the 640 by 480 screen that the HUD leaves free, with a margin: below
// the status line and the ball-on icons and left of the aim panel (x 8 to 388, y 132 to
// 340), so the cue ball never rests under a panel.
constexpr float kCamTargetX = -0.042f;
constexpr float kCamTargetZ = -1.268f;
constexpr float kCamTargetDistance = 6.375f;
// The blob is already a little wider than the ball: it keeps its size at the centre and
// grows and slides outward a little toward the cushions, away from the lamps.
constexpr float kShadowMinScale = 1.0f;
constexpr float kShadowScaleCoef = 0.25f;
constexpr float kShadowOffsetCoef = 0.005f;

} // namespace table

// A ball's kind as the ball object's Type: 0 cue ball, 1 red, 2 yellow ... 7 black.
struct BallPlace {
    int type;
    float x, z;
};

// The 22 balls in the scene's order: the cue ball in the D, the reds in their triangle
// behind the pink row by row, then yellow, green, brown, blue, pink and black on their
// spots.
std::vector<BallPlace> StartingBalls();

// The practice line-up: the cue ball and the colours as at the start, the reds on the
// long axis, first from the pink toward the black, the rest between the blue and the
// pink (the gap to the black holds nine).
std::vector<BallPlace> LineUpBalls();

// One pocket: its centre on the cloth, the radii the pocket object hands the solver, the
// two jaws (A and B) and the fall path (C) in table coordinates. Each jaw's normal
// (T.z, 0, -T.x) of its direction T faces the bed.
struct PocketShape {
    float cx, cz;
    float inRadius, outRadius;
    std::vector<zo::Spline::Point> jawA, jawB, drop;
    bool corner;
};

// The six pockets numbered as the cameraman numbers them: 0 left middle, 1 left top
// corner, 2 left baulk corner, 3 right middle, 4 right top corner, 5 right baulk corner
// (left is negative x, top positive z).
std::vector<PocketShape> TablePockets();

// The two lamps over the bed, which the scene's lights and the cloth's light map share.
std::vector<zo::Spline::Point> TableLamps();

// The solver's dimensions and constants; no pockets and no balls.
void SetUpSolver(g::SnookerSolver& solver);

} // namespace datagen
