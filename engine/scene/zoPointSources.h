#pragma once
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/scene/zoNodeEnumerators.h"

#include <cstdint>
#include <deque>
#include <string>

namespace zo {

class Spline;

namespace pvs {

// Gives the candidate points of one build and the cell size of its sampling grid; it is
// exhausted when `finished` is set and is not rewound.
class SpaceAdvised : public x::RefCount {
public:
    virtual x::Vector3_<float> NextPoint() = 0;
    virtual x::Vector3_<float> GetStep() = 0;
    // How many points the source expects to give: the progress figure and the reserve.
    virtual int32_t GetPointCount() = 0;

    bool finished = false;
};

// Points along splines at every `step` of their length, each at 2 * halfWidth + 1
// lateral offsets `step` apart; the caller's list is consumed from its front. After the
// last spline the end of the last spline is given once more, without an offset.
class SplineAdvised : public SpaceAdvised {
public:
    SplineAdvised(std::deque<x::H<Spline>>* splines, float step, float width, float heightStep);

    x::Vector3_<float> NextPoint() override;
    x::Vector3_<float> GetStep() override { return {step, heightStep, step}; }
    int32_t GetPointCount() override { return pointCount; }

    Spline* currentSpline = nullptr;
    std::deque<x::H<Spline>>* splines;
    float splineLength = 0;
    float distance = 0;
    float step;
    int32_t halfWidth = 0;
    int32_t lateral = 0;
    float heightStep;
    int32_t pointCount = 0;

private:
    x::H<Spline> holdCurrent_;
};

// The world positions of the current scene's nodes of one type, in enumeration order;
// the last one is given a second time as the source ends.
class ListPointAdvised : public SpaceAdvised {
public:
    ListPointAdvised(const std::u16string& type, float step);

    x::Vector3_<float> NextPoint() override;
    x::Vector3_<float> GetStep() override { return {step, step, step}; }
    int32_t GetPointCount() override { return int32_t(enumerator.nodes.size()); }

    NodeByTypeEnumerator enumerator;
    bool started = false;
    size_t current = 0;
    float step;
};

// Turns one candidate point into zero or more sample points.
class PointFilter : public x::RefCount {
public:
    virtual void Begin(const x::Vector3_<float>& candidate) = 0;
    virtual bool Next(x::Vector3_<float>& out) = 0;
    virtual int32_t GetPointsPerCandidate() = 0;
    virtual void SetNode(Node* n) { node = n; }
    virtual Node* GetNode() { return node.GetPtr(); }

    x::H<Node> node;
};

// The candidate itself, once.
class DefaultPointFilter : public PointFilter {
public:
    void Begin(const x::Vector3_<float>& p) override
    {
        candidate = p;
        pending = true;
    }
    bool Next(x::Vector3_<float>& out) override;
    int32_t GetPointsPerCandidate() override { return 1; }

    x::Vector3_<float> candidate;
    bool pending = false;
};

// Points at minHeight, minHeight + heightStep, ... up to minHeight + heightRange above
// the floor found under the candidate by a thin segment cast down through the node.
class PointFilter2D : public PointFilter {
public:
    // The cast starts this far above the candidate and ends this far below it.
    static constexpr float kReach = 500.0f;
    static constexpr float kRadius = 0.01f;

    PointFilter2D(float minHeight, float heightRange, float heightStep)
        : minHeight(minHeight), heightRange(heightRange), heightStep(heightStep)
    {
    }

    void Begin(const x::Vector3_<float>& p) override;
    bool Next(x::Vector3_<float>& out) override;
    int32_t GetPointsPerCandidate() override;

    float minHeight, heightRange, heightStep;
    x::Vector3_<float> floorPoint;
    float currentHeight = 0;
};

} // namespace pvs
} // namespace zo
