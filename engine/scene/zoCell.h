#pragma once
#include "base/xBox.h"
#include "engine/scene/zoNode.h"

#include <vector>

namespace zo {

class Frustum;
class Portal;
class VisibleArea;

// A box-shaped region of a scene with trees of its own (an inner tree and a static one),
// joined to other cells by portals. Its trees belong to no scene: they are updated and
// drawn only through the cell, and a collision query reaches them only when it touches
// the cell's box.
class Cell : public x::ImplementType<Cell, Node> {
public:
    Cell();
    ~Cell() override;
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    static void DescribeClass(x::StdClass& cls);

    void Update() override;
    // Draws both trees with the cell's frustum as the camera's culling frustum.
    void RenderPass() override;
    bool IntersectsLine(const ce::LineSegment& line, Node* skip) override;
    bool IntersectSegment(ce::Segment* segment, x::H<ce::Object>* result) override;
    bool CollideWith(ce::Object* other, NodeIntersectInfo* info) override;
    bool FindClosestPoint(const x::Vector3_<float>& point, float& maxDistance, x::Vector3_<float>& out) override;
    bool ResolveAgainst(ce::Object* other, ce::ResolveParams* params) override;
    void Enumerate(x::Enumerator<Node>* enumerator) override;
    // Chunk 1500 after its id (the scene registered the cell before).
    void LoadChunks(SffReader& reader) override;
    // Chunk 1500, or a reference when the cell was written before.
    void Save(SffWriter& writer) override;

    // Flood fill: the cell joins the area, each of its portals is tried with a copy of
    // the frustum, and the cell keeps the frustum it was reached with.
    void CollectVisible(const Frustum& frustum, VisibleArea& area);
    // Moves the inner tree's static subtrees into the static node, when there is one.
    void MoveStaticSubtrees();

    Node* GetInnerNode() const { return node.GetPtr(); }
    Node* GetStaticNode() const { return staticNode.GetPtr(); }
    void SetStaticNode(Node* node);
    Frustum& GetFrustum() const { return *frustum; }
    void AddPortal(Portal* portal);
    const std::vector<x::H<Portal>>& GetPortals() const { return portals; }

    bool boxLoaded = false;
    bool nodeLoaded = false;
    bool staticLoaded = false;
    x::Box_<float> box;

protected:
    x::H<Node> node;
    x::H<Node> staticNode;
    std::vector<x::H<Portal>> portals;
    // On the heap: the camera holds it while the cell renders.
    x::H<Frustum> frustum;
};

} // namespace zo
