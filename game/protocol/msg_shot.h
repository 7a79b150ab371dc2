#pragma once
#include "game/physics/fixed.h"
#include "game/protocol/message.h"

namespace snMsg {

// The messages that keep the clients at a table in step: the aim, the struck shot, a
// ball placed by hand, the positions and the physics the server imposes. 16.16 fields are
// the simulation's own numbers.

// The aim of the player at the table.
class CueDataMessage : public Message {
    SN_MESSAGE_ID(395)
    CueDataMessage() : Message(12, Overflow::Throw) {}
    void Fields(FieldVisitor& f) override
    {
        f.Int32(u"ball", ball, kThrow);
        f.Float32(u"yaw", yaw, kThrow);
        f.Float32(u"pitch", pitch, kThrow);
    }
    int32_t ball = 0;
    float yaw = 0, pitch = 0;
};

// The referee's shot record, ten words in its own order; every client strikes the shot
// with the same seed.
class GameShotDataMessage : public Message {
    SN_MESSAGE_ID(333)
    GameShotDataMessage() : Message(40, Overflow::Throw) {}
    void Fields(FieldVisitor& f) override
    {
        f.Int32(u"ball", ball, kThrow);
        f.Int32(u"ball_type", ballType, kThrow);
        f.Triple(u"point", point, kThrow);
        f.Triple(u"dir", dir, kThrow);
        f.Fixed(u"force", force, kThrow);
        f.Int32(u"seed", seed, kThrow);
    }
    int32_t ball = 0, ballType = 0;
    g::FixedVector point, dir;
    g::Fixed force;
    int32_t seed = 0;
};

// The position travels before the ball.
class GameMovedBallMessage : public Message {
    SN_MESSAGE_ID(342)
    GameMovedBallMessage() : Message(16, Overflow::Throw) {}
    void Fields(FieldVisitor& f) override
    {
        f.Triple(u"pos", pos, kThrow);
        f.Int32(u"ball", ball, kThrow);
    }
    g::FixedVector pos;
    int32_t ball = 0;
};

// Element i is ball i; a negative height takes the ball off the table, a positive one
// puts it back, 0 leaves it.
class CorrectBallsDataMessage : public Message {
    SN_MESSAGE_ID(334)
    void Fields(FieldVisitor& f) override
    {
        f.List(u"positions", positions, kStop, [](FieldVisitor& v, g::FixedVector& p) { v.Triple(u"", p); });
        f.Byte(u"flag", flag);
    }
    std::vector<g::FixedVector> positions;
    uint8_t flag = 0;
};

// ---- physics seam -------------------------------------------------------------------
// A pocket outline travels in the binary form of the physics core's spline: epsilon,
// length, then the points as float triples. Until that spline type is in the tree the
// message keeps the three outlines in this record of the same fields; the solver's
// synchronisation turns them into its splines.
struct PocketShape {
    float epsilon = 0.0001f;
    float length = 0.0f;
    std::vector<std::array<float, 3>> points;

    static void Fields(FieldVisitor& f, PocketShape& s)
    {
        f.FiniteFloat32(u"m_fEpsilon", s.epsilon);
        f.FiniteFloat32(u"m_fLength", s.length);
        f.List(u"points", s.points, kStop, [](FieldVisitor& v, std::array<float, 3>& p) {
            v.FiniteFloat32(u"x", p[0]);
            v.FiniteFloat32(u"y", p[1]);
            v.FiniteFloat32(u"z", p[2]);
        });
    }
};
// ---- end of physics seam ------------------------------------------------------------

struct PocketRecord {
    g::FixedVector position;
    g::Fixed captureRadius, outerRadius;
    std::array<PocketShape, 3> shapes;
    std::vector<g::FixedVector> leftJaw, rightJaw;

    static void Fields(FieldVisitor& f, PocketRecord& p)
    {
        const auto point = [](FieldVisitor& v, g::FixedVector& q) { v.Triple(u"", q); };
        f.Triple(u"position", p.position);
        f.Fixed(u"capture radius", p.captureRadius);
        f.Fixed(u"outer radius", p.outerRadius);
        f.Array(u"shape", p.shapes, &PocketShape::Fields);
        f.List(u"left jaw", p.leftJaw, kStop, point);
        f.List(u"right jaw", p.rightJaw, kStop, point);
    }
};

// The solver's constants in its storage order, raw 16.16.
struct PhysConstants {
    g::Fixed halfTableLength, halfTableWidth, ballRadius, ballMass;
    g::Fixed ballBallFriction, ballTableFriction, ballCushionFriction;
    g::Fixed ballBallRestitution, ballCushionRestitution;
    g::Fixed tableSpeed, lossRotation;
    g::Fixed maxKickAccLow, maxKickAccMiddle, maxKickAccHigh;
    g::Fixed sideSpinKickCoef, topSpinKickCoef, bottomSpinKickCoef, sideImpulseFromSideSpin;
};

class PhysSyncMessage : public Message {
    SN_MESSAGE_ID(387)
    void Fields(FieldVisitor& f) override
    {
        PhysConstants& c = constants;
        f.Fixed(u"half table length", c.halfTableLength);
        f.Fixed(u"half table width", c.halfTableWidth);
        f.Fixed(u"BallRadius", c.ballRadius);
        f.Fixed(u"BallMass", c.ballMass);
        f.Fixed(u"BallBallFrictionConst", c.ballBallFriction);
        f.Fixed(u"BallTableFrictionConst", c.ballTableFriction);
        f.Fixed(u"BallCushionFrictionConst", c.ballCushionFriction);
        f.Fixed(u"BallBallRestitution", c.ballBallRestitution);
        f.Fixed(u"BallTableRestitution", c.ballCushionRestitution);
        f.Fixed(u"TableSpeedConst", c.tableSpeed);
        f.Fixed(u"LossRotationConst", c.lossRotation);
        f.Fixed(u"MaxKickAccLow", c.maxKickAccLow);
        f.Fixed(u"MaxKickAccMiddle", c.maxKickAccMiddle);
        f.Fixed(u"MaxKickAccHigh", c.maxKickAccHigh);
        f.Fixed(u"SideSpinKickCoef", c.sideSpinKickCoef);
        f.Fixed(u"TopSpinKickCoef", c.topSpinKickCoef);
        f.Fixed(u"BottomSpinKickCoef", c.bottomSpinKickCoef);
        f.Fixed(u"SideImpulseFromSideSpin", c.sideImpulseFromSideSpin);
        f.List(u"SideSpinTable", sideSpinTable, kStop, [](FieldVisitor& v, int32_t& n) { v.Int32(u"", n); });
        f.Fixed(u"TimeTick", timeTick);
        f.Fixed(u"inertia factor", inertiaFactor);
        f.List(u"pockets", pockets, kStop, &PocketRecord::Fields);
    }
    PhysConstants constants;
    std::vector<int32_t> sideSpinTable;
    g::Fixed timeTick, inertiaFactor;
    std::vector<PocketRecord> pockets;
};

} // namespace snMsg
