#pragma once
#include "engine/render/zoMesh.h"

#include <cstdint>
#include <map>
#include <vector>

namespace zo {

// A skinned mesh cut into parts of at most 25 bones, so that each part's bones fit the
// palette of one draw; each part draws as a solid mesh after loading its bones.
class SplittedHWMesh : public HWMesh {
public:
    static constexpr size_t kBonesPerPart = 25;
    static constexpr float kInfluenceThreshold = 0.0001f;

    struct Part {
        Part() = default;
        // The mesh with the identity palette up to its largest bone byte.
        explicit Part(const x::H<SWMesh>& mesh);
        // Renumbers the vertices' bone bytes 0..n-1 in first-use order.
        void RemapBones();
        void MakeHardware(bool softwareVertexProcessing);
        void Render(IMatrixHolder& holder);

        x::H<SolidHWMesh> hardware;
        x::H<SWMesh> software;
        std::vector<int32_t> palette;
    };

    SplittedHWMesh(const SWMesh* mesh, bool softwareVertexProcessing);
    void Render(IMatrixHolder&, uint32_t, uint32_t) override {}
    void Render(IMatrixHolder& holder) override;

    std::vector<Part> parts;
    int32_t softwareVertexProcessing = 0;

private:
    void Split(size_t limit);
};

// Enters the bone bytes of every influence above the threshold in first-use order and,
// when renumbering, writes the new numbers into the vertices (0 for unused influences).
void CollectBones(SWMesh& mesh, std::map<uint8_t, uint8_t>& bones, bool renumber);

// The one record per triangle that halving sorts.
struct TriangleRecord {
    float corners[3][3];
    int32_t firstIndex;
};

// Orders triangles by the centre of their extent on the axis halving has chosen.
struct TriangleAxisLess {
    static int32_t axis;
    bool operator()(const TriangleRecord& a, const TriangleRecord& b) const;
};

// Orders boxes by their centres on one axis.
struct BoundsAxisLess {
    int32_t axis = 0;
    bool operator()(const Bounds& a, const Bounds& b) const;
};

// Entries of a heap-ordered array (from index 1) holding a balanced tree over n leaves.
int32_t GetBalancedTreeSize(int32_t n);

} // namespace zo
