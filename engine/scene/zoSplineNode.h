#pragma once
#include "engine/anim/zoSplineAnim.h"
#include "engine/scene/zoNode.h"
#include "engine/spline/zoSpline.h"

namespace zo {

// A node that carries a path: a Bezier curve in its own space, the same curve in world
// space, and on demand the curve sampled into a world-space polyline, which the game moves
// things along.
class SplineNode : public x::ImplementType<SplineNode, Node> {
public:
    using Curve = BezierAnim<x::Vector3_<float>>;

    explicit SplineNode(Node* parent = nullptr);
    // The curves are cloned; a source with a broken line gives the copy one of its own.
    SplineNode(const SplineNode& other);
    SplineNode& operator=(const SplineNode&) = delete;
    ~SplineNode() override;

    static void DescribeClass(x::StdClass& cls);

    x::ManipulatedObject* Clone() const override;
    void LoadChunks(SffReader& reader) override;
    // Chunk 203 whatever the saveable flag says; the curve in 1702 when there is one.
    void Save(SffWriter& writer) override;
    void UpdateTransform() override;
    void RenderSelf() override;

    // Keeps the tolerance; the line already built is given back as it is, else one is
    // built from the curve. Throws without a curve.
    zo::Spline* BuildBrokenLine(float tolerance);
    // A line built the same way but not kept; null without a curve.
    x::H<zo::Spline> MakeWorldBrokenLine(float tolerance) const;
    // The world curve's keys from the curve's and the world matrix; a matrix that cannot
    // move a key throws and leaves the world curve as it was.
    void UpdateWorldCurve();

    Curve* GetCurve() const { return Spline.GetPtr(); }
    void SetCurve(Curve* curve);
    Curve* GetWorldCurve() const { return SplineWorld.GetPtr(); }
    zo::Spline* GetBrokenLine() const { return BrokenLine.GetPtr(); }
    float GetTolerance() const { return tolerance_; }

protected:
    x::H<Curve> Spline;
    x::H<Curve> SplineWorld;
    x::H<zo::Spline> BrokenLine;

private:
    void RebuildLine();

    float tolerance_ = 0;
    bool hasTolerance_ = false;
};

} // namespace zo
