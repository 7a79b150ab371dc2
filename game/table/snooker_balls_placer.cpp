/*
 * Prepares, for the seven game types, where each ball starts and whether it takes part, and
 * answers lookups from these lists. Build must run first: it fills a standard list from the balls'
 * own spots and derives the others from copies of it, with the line-up read from a scene file
 * through a visitor. Lookups go through Find, which turns a bad game type or index into null.
 * Stored positions are returned as they are, except for scattered reds, which are drawn at random
 * and written back.
 */
#include "game/table/snooker_balls_placer.h"

#include "base/xFormat.h"
#include "base/xRand.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/frame/zoProgram.h"
#include "engine/scene/zoNode.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "game/physics/ball_type.h"
#include "game/protocol/enums.h"
#include "game/table/snooker_ball.h"

namespace g {

namespace {

using List = std::vector<SnookerBallsPlacer::Entry>;

// Enumerate wants an object, while AssignLineUpNode is private to the placer: the visitor carries
// a plain function and an untyped owner, and the lambda in Build, which has access, casts it back.
class LineUpVisitor : public x::Enumerator<zo::Node> {
public:
    explicit LineUpVisitor(void (*visit)(void*, zo::Node*), void* owner) : visit_(visit), owner_(owner) {}
    void Visit(zo::Node* node) override { visit_(owner_, node); }

private:
    void (*visit_)(void*, zo::Node*);
    void* owner_;
};

void DropRedsBeyond(List& list, float z)
{
    for (SnookerBallsPlacer::Entry& e : list)
        if (e.type == EBallType_Red && e.z > z)
            e.used = false;
}

bool InGameTypes(int32_t gameType) { return gameType >= EGameType_Snooker && gameType <= EGameType_RedsScattered; }

const List kNoList;

} // namespace

void SnookerBallsPlacer::Build(const std::vector<x::H<SnookerBall>>& balls)
{
    List& standard = lists_[EGameType_Snooker - 1];
    standard.assign(balls.size(), Entry{});
    for (size_t i = 0; i < balls.size(); ++i)
        standard[i].type = balls[i]->Type;
    // Copied before the positions go in: these entries know their type but stay unused at (0, 0),
    // and AssignLineUpNode fills them. A ball the scene does not place therefore takes no part.
    lists_[EGameType_LineUp - 1] = standard;
    for (size_t i = 0; i < balls.size(); ++i) {
        standard[i].x = balls[i]->spot.x;
        standard[i].z = balls[i]->spot.z;
        standard[i].used = true;
    }
    lists_[EGameType_ShortSnooker - 1] = standard;
    DropRedsBeyond(lists_[EGameType_ShortSnooker - 1], kShortSnookerReds);
    lists_[EGameType_MiniSnooker - 1] = standard;
    DropRedsBeyond(lists_[EGameType_MiniSnooker - 1], kMiniSnookerReds);

    // AssignLineUpNode does nothing unless this pointer is set, so it is set around the
    // enumeration.
    lineUp_ = &lists_[EGameType_LineUp - 1];
    {
        x::H<zo::Scene> scene = zo::LoadSceneFile(u"SnookerTable\\Balls_LineUp.SFF");
        if (scene) {
            LineUpVisitor visitor([](void* self, zo::Node* node) { static_cast<SnookerBallsPlacer*>(self)->AssignLineUpNode(node); },
                                  this);
            scene->Enumerate(&visitor);
        }
    }
    lineUp_ = nullptr;

    lists_[EGameType_Colours - 1] = standard;
    for (Entry& e : lists_[EGameType_Colours - 1])
        if (e.type == EBallType_Red)
            e.used = false;
    lists_[EGameType_ReSpottedBlack - 1] = standard;
    for (Entry& e : lists_[EGameType_ReSpottedBlack - 1])
        if (e.type != EBallType_Cue && e.type != EBallType_Black)
            e.used = false;
    lists_[EGameType_RedsScattered - 1] = standard;
}

void SnookerBallsPlacer::AssignLineUpNode(zo::Node* node)
{
    auto* ball = x::DynamicCast<SnookerBall>(node->GetNodeControl());
    zo::MatrixC* control = node->GetControl();
    if (!ball || !control || !lineUp_)
        return;
    // Nodes are matched by type, not by index: the first red node met takes the lowest unused red
    // entry, the second the next. A node whose type has no free entry left is ignored.
    for (Entry& e : *lineUp_) {
        if (e.used || e.type != ball->Type)
            continue;
        const x::Matrix4x4 m = control->GetMatrix();
        e.x = m.m[3][0];
        e.z = m.m[3][2];
        e.used = true;
        return;
    }
}

const SnookerBallsPlacer::Entry* SnookerBallsPlacer::Find(int32_t gameType, int32_t index) const
{
    if (!InGameTypes(gameType) || index < 0)
        return nullptr;
    const List& list = lists_[gameType - 1];
    return size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
}

const std::vector<SnookerBallsPlacer::Entry>& SnookerBallsPlacer::GetList(int32_t gameType) const
{
    return InGameTypes(gameType) ? lists_[gameType - 1] : kNoList;
}

bool SnookerBallsPlacer::IsBallUsed(int32_t gameType, int32_t index) const
{
    const Entry* e = Find(gameType, index);
    return e && e->used;
}

x::Vector2_<float> SnookerBallsPlacer::GetBallPosition(int32_t gameType, int32_t index, float tableWidth,
                                                        float tableLength, float ballRadius)
{
    const Entry* e = Find(gameType, index);
    if (!e)
        return {0, 0};
    if (gameType == EGameType_RedsScattered && e->type == EBallType_Red)
        return ScatterRed(index, tableWidth, tableLength, ballRadius);
    return {e->x, e->z};
}

x::Vector2_<float> SnookerBallsPlacer::ScatterRed(int32_t index, float tableWidth, float tableLength, float ballRadius)
{
    // The place found is written into the list, because later reds are tested against it. Ask for
    // the balls in rising index order: a red skips the reds after it, whose stored places are
    // still to be replaced.
    List& list = lists_[EGameType_RedsScattered - 1];
    Entry& entry = list[size_t(index)];
    // Distance between centres: touching balls are 2 radii apart, so 2.1 leaves a tenth of a
    // radius free. The same margin holds centres off the table edge.
    const float m = kScatterClearance * ballRadius;
    const float hx = tableWidth / 2 - m, hz = tableLength / 2 - m;
    if (index == 0) {
        entry.x = hx / 2;
        entry.z = hz / 2;
        return {entry.x, entry.z};
    }
    // Clear of the balls placed before it and of the balls that keep their spots; the
    // reds after it are placed later, clear of this one.
    auto isClear = [&](float x, float z) {
        for (size_t j = 0; j < list.size(); ++j) {
            if (j == size_t(index) || (j > size_t(index) && list[j].type == EBallType_Red))
                continue;
            const float dx = x - list[j].x, dz = z - list[j].z;
            if (dx * dx + dz * dz < m * m)
                return false;
        }
        return true;
    };
    x::Rand& rand = x::Rand::Shared();
    for (int32_t draw = 0; draw < kMaxScatterDraws; ++draw) {
        const float r1 = float(rand.Next()), r2 = float(rand.Next());
        // Maps 0 to kRandMax onto the span from hx down to -hx: a draw of 0 gives hx, half of
        // kRandMax gives 0.
        const float x = hx - hx * r1 * 2.0f / x::kRandMax;
        const float z = hz - hz * r2 * 2.0f / x::kRandMax;
        if (isClear(x, z)) {
            entry.x = x;
            entry.z = z;
            return {x, z};
        }
    }
    const Entry& spot = lists_[EGameType_Snooker - 1][size_t(index)];
    zo::ProgramLog(x::FormatString(u"^1No free place for the scattered red %d: it takes its spot\n", index));
    entry.x = spot.x;
    entry.z = spot.z;
    return {entry.x, entry.z};
}

} // namespace g
