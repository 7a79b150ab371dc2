#include "engine/scene/zoSplineNode.h"

#include "base/xClone.h"
#include "base/xException.h"
#include "engine/anim/zoSplineCurve.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoSceneFile.h"
#include "script/console/zoConsoleValues.h"

#include <algorithm>

namespace zo {

namespace {

const bool kSplineNodeRegistered = RegisterNodeKind(SplineNodeID, [] { return static_cast<Node*>(new SplineNode); }, true);

template <class T>
x::H<T> CloneOf(const x::H<T>& source)
{
    return source ? x::H<T>(static_cast<T*>(source->Clone())) : x::H<T>();
}

} // namespace

SplineNode::SplineNode(Node* parent) : x::ImplementType<SplineNode, Node>(parent) {}

SplineNode::SplineNode(const SplineNode& other)
    : x::ImplementType<SplineNode, Node>(other),
      Spline(CloneOf(other.Spline)),
      SplineWorld(CloneOf(other.SplineWorld)),
      tolerance_(other.tolerance_),
      hasTolerance_(other.hasTolerance_)
{
    if (other.BrokenLine && Spline)
        BuildBrokenLine(other.tolerance_);
}

SplineNode::~SplineNode()
{
    Spline = nullptr;
    SplineWorld = nullptr;
    BrokenLine = nullptr;
}

x::ManipulatedObject* SplineNode::Clone() const { return x::CloneObject(this); }

void SplineNode::SetCurve(Curve* curve)
{
    Spline = curve;
    SplineWorld = CloneOf(Spline);
    UpdateWorldCurve();
}

void SplineNode::UpdateWorldCurve()
{
    if (!Spline || !SplineWorld)
        return;
    const x::Matrix4x4& world = GetWorldMatrix();
    // Moved aside first: a matrix that cannot move a key leaves the whole curve as it was.
    auto keys = SplineWorld->keys;
    const size_t count = std::min(Spline->keys.size(), keys.size());
    for (size_t i = 0; i < count; ++i) {
        const auto& key = Spline->keys[i];
        auto& moved = keys[i];
        moved.value = world * key.value;
        moved.in = world * key.in;
        moved.out = world * key.out;
    }
    SplineWorld->keys = std::move(keys);
}

void SplineNode::RebuildLine()
{
    // Built aside: a matrix that cannot move a point leaves the kept line whole. The kept
    // line stays the same object, its mark in a save or load its own.
    x::H<zo::Spline> line(new zo::Spline);
    BuildFromCurve(*line, *Spline, tolerance_);
    line->Transform(GetWorldMatrix());
    const int32_t mark = BrokenLine->GetRefMark();
    *BrokenLine = *line;
    BrokenLine->SetRefMark(mark);
}

zo::Spline* SplineNode::BuildBrokenLine(float tolerance)
{
    tolerance_ = tolerance;
    hasTolerance_ = true;
    if (BrokenLine)
        return BrokenLine.GetPtr();
    if (!Spline)
        throw x::Exception(u"Can`t construct broken line!!!");
    BrokenLine = new zo::Spline;
    RebuildLine();
    return BrokenLine.GetPtr();
}

x::H<zo::Spline> SplineNode::MakeWorldBrokenLine(float tolerance) const
{
    if (!Spline)
        return {};
    x::H<zo::Spline> line(new zo::Spline);
    BuildFromCurve(*line, *Spline, tolerance);
    line->Transform(GetWorldMatrix());
    return line;
}

void SplineNode::UpdateTransform()
{
    Node::UpdateTransform();
    if (!IsMoved())
        return;
    // A matrix that cannot move a point of the path throws before anything changed: the
    // node keeps its last path (Update reports it).
    UpdateWorldCurve();
    if (BrokenLine && Spline)
        RebuildLine();
}

void SplineNode::RenderSelf()
{
    Node::RenderSelf();
    // A node without a curve has nothing to draw.
    const ConsoleValues* values = GetConsoleValues();
    if (!Spline || !values || !values->Bool(u"gfx:DrawSplines").has_value())
        return;
    DebugDraw(*BuildBrokenLine(0.1f));
}

void SplineNode::LoadChunks(SffReader& reader)
{
    for (;;) {
        reader.ReadChunkId();
        const uint16_t id = reader.GetChunkId();
        if (id == CloseID)
            return;
        if (id == SplineID) {
            x::H<Curve> curve(new Curve);
            reader.ReadFields([&] { curve->ReadBinary(reader.GetStream()); });
            SetCurve(curve.GetPtr());
            reader.ReadCloseId();
        } else if (id == BrokenLineID) {
            x::H<zo::Spline> line(new zo::Spline);
            reader.ReadFields([&] { line->Read(reader.GetStream()); });
            BrokenLine = line;
            // Before any tolerance was asked for, the one the line was sampled with.
            if (!hasTolerance_) {
                tolerance_ = line->m_fEpsilon;
                hasTolerance_ = true;
            }
            if (Spline)
                RebuildLine();
            reader.ReadCloseId();
        } else if (!ReadChunk(reader)) {
            reader.ThrowChunkError(u"Invalid child of SplineNode");
        }
    }
}

void SplineNode::Save(SffWriter& writer)
{
    writer.OpenChunk(SplineNodeID);
    if (Spline) {
        writer.OpenChunk(SplineID);
        Spline->WriteBinary(writer.GetStream());
        writer.CloseChunk();
    }
    SaveProperties(writer);
    SaveChildren(writer);
    writer.CloseChunk();
}

void SplineNode::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SplineNode", &x::NewObject<SplineNode>);
    cls.AddChildHandle(u"Spline", &SplineNode::Spline);
    cls.AddChildHandle(u"SplineWorld", &SplineNode::SplineWorld);
    cls.AddChildHandle(u"BrokenLine", &SplineNode::BrokenLine);
}

} // namespace zo
