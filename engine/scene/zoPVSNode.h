#pragma once
#include "base/xBox.h"
#include "base/xClassBuilder.h"
#include "engine/scene/zoNode.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace zo {

// Draws a fixed group of static mesh nodes through potentially visible sets: the box it
// covers is cut into cells of `stepSize`, and for each sampled cell a set lists the mesh
// nodes seen from its sample point. Each frame the set nearest to the camera among the
// camera's cell and its 26 neighbours is drawn. The sets are made by the builder and kept
// only in the scene file; the mesh nodes are the node's children but are drawn only
// through the sets.
class PVSNode : public x::ImplementType<PVSNode, Node> {
public:
    struct GridCell {
        int32_t X = 0, Y = 0, Z = 0;
        auto operator<=>(const GridCell&) const = default;
    };

    class VisibleSet : public x::ImplementType<VisibleSet> {
    public:
        static void DescribeClass(x::StdClass& cls);

        x::Vector3_<float> vPosition;
        std::vector<int32_t> visibleNodes;
        GridCell cell;
    };

    PVSNode() = default;
    // The sets and the mesh nodes are shared; the children are cloned as a node's are.
    PVSNode(const PVSNode& other);
    PVSNode& operator=(const PVSNode&) = delete;
    ~PVSNode() override;

    static void DescribeClass(x::StdClass& cls);

    x::ManipulatedObject* Clone() const override;
    void LoadChunks(SffReader& reader) override;
    // Chunk 205: the mesh nodes go inside the data chunk, so they are not written again
    // as children.
    void Save(SffWriter& writer) override;
    void UpdateChildren() override {}
    void RenderSelf() override;
    void RenderChildren() override {}
    void FrustumTest(bool& drawSelf, bool& drawChildren) override
    {
        (void)drawSelf;
        (void)drawChildren;
    }

    // The cell a point lies in, each coordinate truncated toward zero.
    GridCell CellOf(const x::Vector3_<float>& p) const;
    // Null without a camera or without sets.
    VisibleSet* FindVisibleSet();
    float DistanceToCamera(const VisibleSet* set) const;
    void RebuildCellIndex();
    // The index cellIndex gives for the cell, or -1 when it has none that is usable.
    int32_t IndexOfCell(const GridCell& cell) const;
    void DrawSamplePoints(VisibleSet* set);
    // How many mesh nodes were drawn.
    int32_t RenderVisibleSet(VisibleSet* set);

    x::Box_<float> aabbPVSBox{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    x::Vector3_<float> stepSize{1, 1, 1};
    std::vector<x::H<VisibleSet>> visibleSets;
    std::map<GridCell, int32_t> cellIndex;
    std::vector<x::H<Node>> meshNodes;
    std::array<int32_t, 3> gridSize{0, 0, 0};
    int32_t mergeRounds = 0;
    bool nearestFallback = false;

private:
    void ReadData(SffReader& reader);
    void AddMeshNode(Node* node) { meshNodes.emplace_back(node); }

    // The usable sets of the 27 cells around the cell, x outermost, then y, then z.
    template <class F>
    void ForNeighbours(const GridCell& c, F&& f) const;
};

} // namespace zo
