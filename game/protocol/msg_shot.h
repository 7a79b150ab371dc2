#pragma once
#include "game/physics/fixed.h"
#include "game/physics/snooker_solver.h"
#include "engine/spline/zoSpline.h"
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

// The binary form of a pocket outline: epsilon, length, int32 count, then the points as
// float triples. A reader makes a new spline; the floats must be finite.
void SplineFields(FieldVisitor& f, x::H<zo::Spline>& spline);

// The pockets and constants the server imposes, kept as the solver takes them over.
class PhysSyncMessage : public Message {
    SN_MESSAGE_ID(387)
    void Fields(FieldVisitor& f) override;
    g::PhysSyncData data;
};

} // namespace snMsg
