#pragma once
// The table's object files and its default ball positions, built as the game's own
// objects and written with the game's own writers.
#include "tools/datagen/generated_file.h"

namespace datagen {

// "SnookerTable\table.xml": the table object for the game scene's node, its folder, the
// arc-ball's target and the ball shadows' settings, holding its solver set up from the
// description.
GeneratedFile MakeTableObjectFile();
// "SnookerTable\def_ball_pos": the 22 balls' starting places on the cloth, in the
// table scene's order.
GeneratedFile MakeDefaultBallPositions();
// "SnookerTable\soundParam.xml": the contact sounds' full-volume changes of speed.
GeneratedFile MakeSoundParamsFile();
// "SnookerTable\Cameraman.xml": the shot camera's places: two stationary eyes with their
// targets, an eye behind and above each pocket, the first shot's eye behind the baulk
// cushion, and when a ball counts as heading into a pocket.
GeneratedFile MakeCameramanFile();

} // namespace datagen
