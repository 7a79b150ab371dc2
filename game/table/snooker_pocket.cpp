/*
 * Turns the spline children of a pocket's node into the geometry the solver collides with. Binding
 * gathers the splines, tells the drop from the two jaws by the direction in which each line
 * starts, and passes everything on in a single AddPocket call. Each check that throws comes before
 * that call, so a pocket that fails them adds nothing to the solver.
 */
#include "game/table/snooker_pocket.h"

#include "base/xException.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/zoSplineNode.h"
#include "game/physics/snooker_solver.h"

namespace g {

namespace {

constexpr float kJawTolerance = 0.002f;      // the lines the solver collides with
constexpr float kOutlineTolerance = 0.01f;   // the flat outlines of the aiming queries
const char16_t* const kNoSplines = u"Отсутствуют сплайны в лузе";

} // namespace

x::H<zo::Spline> SnookerPocket::FlattenSpline(zo::SplineNode* node)
{
    if (!node)
        return {};
    x::H<zo::Spline> line = node->MakeWorldBrokenLine(kOutlineTolerance);
    if (!line)
        return {};
    x::H<zo::Spline> flat(new zo::Spline(*line));
    std::vector<zo::Spline::Point> points = line->GetPoints();
    // Heights are zeroed in a copied list that is then given to a second spline, so the line the
    // node made keeps its own points.
    for (zo::Spline::Point& p : points)
        p.y = 0.0f;
    flat->SetPoints(points);
    return flat;
}

void SnookerPocket::Bind(SnookerSolver* solver)
{
    zo::Node* node = GetNode();
    zo::SplineNode* splines[3] = {};
    zo::SplineNode* arc = nullptr;
    int count = 0;
    for (const x::H<zo::Node>& child : node->GetChildren()) {
        auto* spline = x::DynamicCast<zo::SplineNode>(child.GetPtr());
        // Tested before the spline check, so an arc child that is no spline leaves arc null
        // instead of throwing, and FlattenSpline then yields null for it.
        if (child->type == u"arc") {
            arc = spline;
            continue;
        }
        // A child that cannot give a broken line is a missing spline.
        if (!spline || !spline->GetCurve())
            throw x::Exception(kNoSplines);
        // Fills slots 0, 1 and 2 in child order without running past the array: a fourth spline
        // lands in slot 2 again and replaces the third.
        splines[count < 2 ? count : 2] = spline;
        ++count;
    }
    if (count < 3)
        throw x::Exception(kNoSplines);
    zo::MatrixC* control = node->GetControl();
    if (!control)
        throw x::Exception(u"SnookerPocket node has not matrix control");
    const x::Matrix4x4 m = control->GetMatrix();
    // The matrix keeps its translation in the fourth row.
    const float position[3] = {m.m[3][0], m.m[3][1], m.m[3][2]};

    zo::Spline* lines[3];
    float startY[3];
    for (int i = 0; i < 3; ++i) {
        lines[i] = splines[i]->BuildBrokenLine(kJawTolerance);
        startY[i] = lines[i]->GetDirection(0).y;
    }
    // The drop points most downward; an earlier spline wins only when strictly lower.
    const int drop = startY[0] < startY[1] && startY[0] < startY[2] ? 0 : startY[1] < startY[2] ? 1 : 2;
    // The two jaws are the remaining indices in child order. Starting y values of -0.1, -0.9 and
    // -0.2 make drop 1, so first is 0 and second is 2.
    const int first = drop == 0 ? 1 : 0;
    const int second = drop == 2 ? 1 : 2;

    // The solver gets the parts by place, so this order must hold: both jaws, the drop, the flat
    // outlines of the same two jaws, then the arc's outline or null.
    const x::H<zo::Spline> parts[6] = {
        lines[first], lines[second], lines[drop],
        FlattenSpline(splines[first]), FlattenSpline(splines[second]), FlattenSpline(arc),
    };
    solver->AddPocket(position, InRadius, OutRadius, parts);
}

void SnookerPocket::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SnookerPocket", &x::NewObject<SnookerPocket>);
    cls.AddPublicProperty(u"InRadius", &SnookerPocket::InRadius);
    cls.AddPublicProperty(u"OutRadius", &SnookerPocket::OutRadius);
}

} // namespace g
