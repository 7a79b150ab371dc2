#pragma once
#include "base/xMatrix.h"
#include "engine/scene/zoHSRBuilder.h"
#include "engine/scene/zoPVSNode.h"
#include "engine/scene/zoPointSources.h"

#include <array>
#include <vector>

namespace zo {

class TextSink;

namespace pvs {

// Where a build prints its progress: a 2D pass with the engine's default font. The 2D
// layer installs one; without it nothing is printed.
class ProgressCanvas {
public:
    virtual ~ProgressCanvas() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual TextSink& GetFont() = 0;
};

ProgressCanvas* GetProgressCanvas();
void SetProgressCanvas(ProgressCanvas* canvas);

struct NodeDistance {
    Node* node = nullptr;
    float distance = 0;
    int32_t index = 0;
};

// Builds the visible sets of a PVS node: every sample point that falls in a cell not
// sampled yet renders the group's mesh nodes in six directions, twice, the second time
// counting each node's visible pixels; the nodes with any pixel form the cell's set.
// Esc cancels; "scene:PVSDebugPoint" steps through one set view by view.
class PVS_Builder : public HSR_Builder {
public:
    struct BreakPVSBuilding {};

    // Null filter: the candidate points are sampled as they are.
    PVS_Builder(std::u16string nodeName, std::u16string secondName, Node* prototype, SpaceAdvised* source,
                PointFilter* filter, int32_t mergeRounds);

    // False when the user cancelled. The camera gets its own matrices back however the
    // build ends.
    bool Build(Node* group) override;

    void FitBox();
    void SetupCamera();
    void CheckCamera();
    void SortByDistance();
    void RenderCube();
    void RenderView(const x::Vector3_<float>& direction, const x::Vector3_<float>& up);
    void StoreVisibleSet();
    void MergeNeighbours();
    void DrawProgress();
    void WaitForKey();

    x::H<SpaceAdvised> pointSource;
    x::H<PointFilter> pointFilter;
    int32_t mergeRounds;
    float textY = 0;
    float lineStep = 20;
    x::Vector3_<float> samplePoint;
    int32_t pointsDone = 0;
    PVSNode::GridCell cell;
    int32_t setId = 0;
    std::array<int32_t, 3> gridSize{0, 0, 0};
    PVSNode* pvsNode = nullptr;
    x::Matrix4x4 savedProjection;
    x::Matrix4x4 savedView;

private:
    void Sample();
    void RenderRecords(size_t count);
    // The progress screen also shows the render targets' thumbnails when asked.
    void DrawLines(const std::vector<std::u16string>& lines, bool progress = false);
    bool Debugging() const;

    std::vector<NodeDistance> records_;
};

} // namespace pvs
} // namespace zo
