#include "tools/gameserver/table_solver.h"

#include "base/xMatrix.h"
#include "base/xml/xXmlTag.h"
#include "game/physics/fixed.h"
#include "engine/anim/zoSplineAnim.h"
#include "engine/anim/zoSplineCurve.h"
#include "tools/datagen/table/table_description.h"

#include <vector>

namespace gs {

namespace {

using Point = zo::Spline::Point;

// The tolerance the table samples its pockets' jaws and fall paths with.
constexpr float kJawTolerance = 0.002f;

// A pocket's outline as the table scene holds it (straight pieces through the points,
// relative to the pocket's centre) and as the table samples it, back in table
// coordinates: the same operations, so the same floats.
x::H<zo::Spline> PocketLine(const std::vector<Point>& points, float cx, float cz)
{
    x::H<zo::BezierAnim<Point>> curve(new zo::BezierAnim<Point>);
    curve->keys.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const Point p{points[i].x - cx, points[i].y, points[i].z - cz};
        curve->keys[i].time = float(i);
        curve->keys[i].value = p;
        curve->keys[i].in = p;
        curve->keys[i].out = p;
    }
    curve->PreCalc();
    x::H<zo::Spline> line(new zo::Spline);
    zo::BuildFromCurve(*line, *curve, kJawTolerance);
    x::Matrix4x4 place;
    place.m[3][0] = cx, place.m[3][2] = cz;
    line->Transform(place);
    return line;
}

} // namespace

void BuildTableSolver(g::SnookerSolver& solver)
{
    // The game reads its constants from the table's object file, which keeps them as the
    // object writer's text: they pass through the same text here, so that a constant
    // that the text rounds down a 16.16 step is rounded down on both sides.
    x::H<g::SnookerSolver> described(new g::SnookerSolver);
    datagen::SetUpSolver(*described);
    x::xml::Tag text;
    described->SaveToTag(text);
    g::FixedRoundingState = 0;
    solver.LoadFromTag(text);
    for (const datagen::PocketShape& p : datagen::TablePockets()) {
        const float position[3] = {p.cx, 0.0f, p.cz};
        // The jaws, then the fall path; the aiming outlines play no part in a shot.
        const x::H<zo::Spline> lines[6] = {PocketLine(p.jawA, p.cx, p.cz), PocketLine(p.jawB, p.cx, p.cz),
                                           PocketLine(p.drop, p.cx, p.cz), {}, {}, {}};
        solver.AddPocket(position, p.inRadius, p.outRadius, lines);
    }
}

g::PhysSyncData PhysSyncOf(g::SnookerSolver& solver)
{
    g::PhysSyncData data;
    data.constants = solver.GetConstants();
    data.sideSpinTable = solver.GetSideSpinTable();
    data.timeTick = solver.GetTimeTickFixed();
    data.inertiaFactor = solver.GetInertiaFactor();
    for (int i = 0; i < solver.GetPocketCount(); ++i) {
        const g::SnookerSolver::Pocket& p = *solver.GetPocketRecord(i);
        g::PhysSyncPocket s;
        s.position = p.position;
        s.captureRadius = p.captureRadius;
        s.outerRadius = p.outerRadius;
        // The order the synchronisation keeps: the fall path first, then the two jaws.
        s.shapes[0] = p.splines[2];
        s.shapes[1] = p.splines[0];
        s.shapes[2] = p.splines[1];
        s.leftJaw = p.leftJaw;
        s.rightJaw = p.rightJaw;
        data.pockets.push_back(std::move(s));
    }
    return data;
}

} // namespace gs
