/*
 * Builds visibility data for the current scene: PVS nodes from listed points or along splines, and
 * KD trees. The two PVS commands differ in the source of sample points and the filter they create,
 * then share RunPVSBuilder; both keep the sampling flag on from before the source is made until
 * they return. The KD tree command works in two stages, first running the builder over the scene
 * and then building each tree it finds by name.
 */
#include "engine/console/zoVisibilityCommands.h"

#include "engine/scene/zoKDTreeNode.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoNodeEnumerators.h"
#include "engine/scene/zoPVSBuilder.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSplineNode.h"
#include "script/console/zoCommands.h"
#include "script/console/zoConsolePrint.h"

#include <deque>
#include <string>

namespace zo {

namespace {

// The tolerance the spline nodes' curves are sampled with for the sample points.
constexpr float kBrokenLineTolerance = 0.1f;
constexpr float kSplineHeightStep = 5.0f;
constexpr float kFloorMinHeight = 2.0f, kFloorHeightRange = 6.0f, kFloorHeightStep = 5.0f;

// Sampling is on for the whole command, however it ends.
class SamplingScope {
public:
    // The flag is shared by the whole program and is set to false at the end, not back to its
    // earlier value, so scopes must not be nested: an inner one would end sampling for the outer.
    SamplingScope() { pvs::samplingFlag = true; }
    ~SamplingScope() { pvs::samplingFlag = false; }
    SamplingScope(const SamplingScope&) = delete;
    SamplingScope& operator=(const SamplingScope&) = delete;
};

// The caller must have checked that there is a current scene. Source and filter are passed as
// plain pointers, so the caller's handles must outlive this call.
void RunPVSBuilder(const std::u16string& nodeName, pvs::SpaceAdvised* source, pvs::PointFilter* filter,
                   int32_t mergeRounds)
{
    x::H<Node> prototype(new PVSNode);
    pvs::PVS_Builder builder(nodeName, u"AnimatedPVS", prototype.GetPtr(), source, filter, mergeRounds);
    ConsolePrint(u"Building PVS...");
    builder.Run(Scene::current.GetPtr());
    ConsolePrint(u"Building PVS completed");
}

void BuildPVSByListNode(x::script::Stack& stack)
{
    // Popped in reverse of the signature: rounds, step, point type, node name.
    const int32_t mergeRounds = PopInt(stack);
    const float step = float(PopReal(stack));
    const std::u16string pointType = PopString(stack);
    const std::u16string nodeName = PopString(stack);
    // Declared before the source and the filter, so it is destroyed after them and the flag is
    // still on while they go.
    SamplingScope sampling;
    if (!Scene::current) {
        ConsolePrint(u"Couldn't buid PVS.No scene");
        return;
    }
    x::H<pvs::ListPointAdvised> source(new pvs::ListPointAdvised(pointType, step));
    // An empty source is only reported; the build still runs.
    if (source->GetPointCount() == 0)
        ConsolePrint(u"^1нет точек в сцене для построения PVS");
    x::H<pvs::PointFilter> filter(new pvs::DefaultPointFilter);
    RunPVSBuilder(nodeName, source.GetPtr(), filter.GetPtr(), mergeRounds);
}

void BuildPVSBySpline(x::script::Stack& stack)
{
    // Width is popped before step, so a script passes the step first and then the width.
    const int32_t mergeRounds = PopInt(stack);
    const float width = float(PopReal(stack));
    const float step = float(PopReal(stack));
    const std::u16string splineType = PopString(stack);
    const std::u16string nodeName = PopString(stack);
    SamplingScope sampling;
    if (!Scene::current) {
        ConsolePrint(u"Couldn't buid PVS.No scene");
        return;
    }
    NodeByTypeEnumerator byType(splineType);
    Scene::current->Enumerate(&byType);
    std::deque<x::H<Spline>> splines;
    for (const x::H<Node>& node : byType.nodes) {
        // The type is free text from the script, so nodes of another class may match it; the cast
        // drops them.
        auto* splineNode = x::DynamicCast<SplineNode>(node.GetPtr());
        // A spline node without a curve has no line to walk.
        if (splineNode && splineNode->GetCurve())
            splines.emplace_back(splineNode->BuildBrokenLine(kBrokenLineTolerance));
    }
    // Reached when no node has the type, when none of those found is a spline node, or when none
    // has a curve.
    if (splines.empty()) {
        ConsolePrint(u"Couldn't buid PVS.Find SplineNode failed");
        return;
    }
    // The source is given the address of the local list. The list is declared earlier and so
    // outlives the source, an order that must be kept.
    x::H<pvs::SplineAdvised> source(new pvs::SplineAdvised(&splines, step, width, kSplineHeightStep));
    x::H<pvs::PointFilter> filter(new pvs::PointFilter2D(kFloorMinHeight, kFloorHeightRange, kFloorHeightStep));
    RunPVSBuilder(nodeName, source.GetPtr(), filter.GetPtr(), mergeRounds);
}

void BuildKDTrees(x::script::Stack& stack)
{
    const std::u16string nodeName = PopString(stack);
    if (!Scene::current) {
        ConsolePrint(u"^1Couldn't buid KDTrees.No scene");
        return;
    }
    x::H<KDTreeNode> prototype(new KDTreeNode);
    // The search after the build looks for this same name, so the two strings must be changed
    // together.
    prototype->name = u"KDTreeNode";
    prototype->type = u"KDTreeNode";
    HSR_Builder builder(nodeName, u"AnimatedTree", prototype.GetPtr());
    ConsolePrint(u"^2Start build TreeNodes...");
    builder.Run(Scene::current.GetPtr());
    NodeList trees;
    // The search goes by name and not by what the builder has just made, so a node of another
    // class may turn up; the cast below skips it.
    Scene::current->FindNodesByName(trees, u"KDTreeNode");
    // The qualified call runs KDTree's own Build, even if a derived class overrides it.
    for (const x::H<Node>& node : trees)
        if (auto* tree = dynamic_cast<KDTreeNode*>(node.GetPtr()))
            tree->KDTree::Build();
    ConsolePrint(u"^2End build TreeNodes.");
}

} // namespace

void InstallVisibilityCommands()
{
    SetCommandBody(u"void scene:BuildPVSBySpline(string,string,real,real,int);", &BuildPVSBySpline);
    SetCommandBody(u"void scene:BuildPVSByListNode(string,string,real,int);", &BuildPVSByListNode);
    SetCommandBody(u"void scene:BuildKDTrees(string);", &BuildKDTrees);
}

} // namespace zo
