#pragma once
#include "game/objects/game_object.h"

namespace zo {
class Spline;
class SplineNode;
} // namespace zo

namespace g {

class SnookerSolver;

// The game object of one pocket: it hands the solver the pocket's geometry once, from
// the spline children of its node (two jaws and the drop into the pocket, in any order)
// and an optional "arc" child, the outline of the pocket's mouth.
class SnookerPocket : public x::ImplementType<SnookerPocket, GameObject> {
public:
    static void DescribeClass(x::StdClass& cls);

    // Throws "Отсутствуют сплайны в лузе" when a spline is missing or has no curve, and
    // "SnookerPocket node has not matrix control".
    virtual void Bind(SnookerSolver* solver);

    // A new broken line of the node (tolerance 0.01) laid flat on the cloth; null for none.
    static x::H<zo::Spline> FlattenSpline(zo::SplineNode* node);

    float InRadius = 0;
    float OutRadius = 0;   // also the half size of the square in which the solver tests the mouth
};

} // namespace g
