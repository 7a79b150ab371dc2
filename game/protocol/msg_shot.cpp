/*
 * Walks the physics data the server imposes in wire order: constants, spin table, tick and inertia
 * factor, then the pockets. The visitor reads into or writes from the same references, so one walk
 * serves both directions. PocketFields hands each outline to SplineFields, which alone asks for
 * the direction, because reading may have to create a spline.
 */
#include "game/protocol/msg_shot.h"

namespace snMsg {

namespace {

// The names of the eighteen constants, in the solver's storage order.
const char16_t* const kConstantNames[g::SnookerConstants::kCount] = {
    u"half table length", u"half table width", u"BallRadius", u"BallMass",
    u"BallBallFrictionConst", u"BallTableFrictionConst", u"BallCushionFrictionConst",
    u"BallBallRestitution", u"BallTableRestitution", u"TableSpeedConst", u"LossRotationConst",
    u"MaxKickAccLow", u"MaxKickAccMiddle", u"MaxKickAccHigh",
    u"SideSpinKickCoef", u"TopSpinKickCoef", u"BottomSpinKickCoef", u"SideImpulseFromSideSpin",
};

void PointList(FieldVisitor& f, const char16_t* name, std::vector<g::FixedVector>& points)
{
    f.List(name, points, kStop, [](FieldVisitor& v, g::FixedVector& p) { v.Triple(u"", p); });
}

void PocketFields(FieldVisitor& f, g::PhysSyncPocket& p)
{
    f.Triple(u"position", p.position);
    f.Fixed(u"capture radius", p.captureRadius);
    f.Fixed(u"outer radius", p.outerRadius);
    f.Array(u"shape", p.shapes, &SplineFields);
    PointList(f, u"left jaw", p.leftJaw);
    PointList(f, u"right jaw", p.rightJaw);
}

} // namespace

void SplineFields(FieldVisitor& f, x::H<zo::Spline>& spline)
{
    // Without this return, a reader that has already stopped would still allocate a spline for an
    // outline that never arrived.
    if (f.Stopped())
        return;
    zo::Spline empty;   // what a missing outline is written as
    if (!spline && f.IsReading())
        spline = new zo::Spline;
    zo::Spline& s = spline ? *spline : empty;
    f.FiniteFloat32(u"m_fEpsilon", s.m_fEpsilon);
    f.FiniteFloat32(u"m_fLength", s.m_fLength);
    // The list works on a copy, so a visitor that has stopped leaves the spline's old points in
    // place, though epsilon and length may already be new.
    std::vector<zo::Spline::Point> points = s.GetPoints();
    f.List(u"points", points, kStop, [](FieldVisitor& v, zo::Spline::Point& p) {
        v.FiniteFloat32(u"x", p.x);
        v.FiniteFloat32(u"y", p.y);
        v.FiniteFloat32(u"z", p.z);
    });
    if (f.IsReading() && !f.Stopped())
        s.SetPoints(points);
}

void PhysSyncMessage::Fields(FieldVisitor& f)
{
    // Index i picks the name and the member together, so kConstantNames and kOrder must keep the
    // same order, or values appear under the wrong names.
    for (int i = 0; i < g::SnookerConstants::kCount; ++i)
        f.Fixed(kConstantNames[i], data.constants.*g::SnookerConstants::kOrder[i]);
    // 32-bit values that the solver reads as floats; a non-finite one would reach its
    // float-to-integer conversions.
    f.List(u"SideSpinTable", data.sideSpinTable, kStop, [](FieldVisitor& v, float& n) { v.FiniteFloat32(u"", n); });
    f.Fixed(u"TimeTick", data.timeTick);
    f.Fixed(u"inertia factor", data.inertiaFactor);
    f.List(u"pockets", data.pockets, kStop, &PocketFields);
}

} // namespace snMsg
