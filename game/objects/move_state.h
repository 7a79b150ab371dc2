#pragma once
#include "base/xClassBuilder.h"
#include "engine/spline/zoSpline.h"

#include <cstdint>
#include <vector>

namespace zo {
class Node;
class SkeletonNode;
} // namespace zo

namespace g {

// How an animation state moves the character; the plain one does not.
class MoveState : public x::ImplementType<MoveState> {
public:
    // The actor's node, once at the actor's Init.
    virtual void Bind(zo::Node* node) { (void)node; }
    virtual void Start() {}
    // Once a frame while the state is current.
    virtual void Move(zo::Node* skeleton) { (void)skeleton; }
    virtual bool IsFinished() { return false; }

    static void DescribeClass(x::StdClass& cls);
};

// Walks the character along one of the actor node's spline children, drawn at random at
// Start, at MoveSpeed units a second, facing along the path and turning about the
// vertical only. Loops -1: once, then it stays at the end, finished; 0: round and round
// for ever; n > 0: n passes, then it stays at the end, finished.
class MoveBySplineState : public x::ImplementType<MoveBySplineState, MoveState> {
public:
    // Every spline child of the node, as broken lines in world space.
    void Bind(zo::Node* node) override;
    void Start() override;
    void Move(zo::Node* skeleton) override;
    bool IsFinished() override;

    const std::vector<x::H<zo::Spline>>& GetSplines() const { return splines_; }
    int32_t GetCurrentSpline() const { return currentSpline_; }
    float GetDistance() const { return distance_; }
    int32_t GetLoopsDone() const { return loopsDone_; }

    static void DescribeClass(x::StdClass& cls);

    float MoveSpeed = 10.0f;
    int32_t Loops = -1;

private:
    zo::Spline* CurrentSpline() const;

    int32_t loopsDone_ = -1;
    std::vector<x::H<zo::Spline>> splines_;
    int32_t currentSpline_ = -1;
    float distance_ = 0;
};

} // namespace g
