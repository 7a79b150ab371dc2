#pragma once
// The table's scene files, built as engine nodes and written with the engine's scene
// writer.
#include "tools/datagen/generated_file.h"

namespace datagen {

// "SnookerTable\scene.sff": the cloth, cushions, rails and pockets' drops and nets; the
// six pocket objects with their jaws, fall paths and arcs; the 22 balls, each with
// its shadow and its sphere; the cue with its ghost ball; the ball pointer; two lamps.
GeneratedFile MakeTableScene();
// "SnookerTable\Balls_LineUp.SFF": one ball node for each ball of the practice line-up.
GeneratedFile MakeLineUpScene();
// "scene\scene.sff": the game scene, one node whose props is the table's object file.
GeneratedFile MakeGameScene();

// The effects the table's materials name, beside the scene in the table's folder.
extern const char16_t* const kTableEffects[8];

} // namespace datagen
