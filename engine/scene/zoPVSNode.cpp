/*
 * Draws static mesh nodes through precomputed visibility: the camera's position becomes a grid
 * cell, the nearest sampled set around it is looked up, and the mesh nodes that set lists get a
 * render pass, or all of them when culling is switched off. LoadChunks hands the data chunk to
 * ReadData, which fills meshNodes and visibleSets and then derives cellIndex; Save writes the same
 * layout back. Sets refer to mesh nodes by position in meshNodes, and cellIndex refers to sets by
 * position in visibleSets, so reordering either list means renewing what points into it.
 */
#include "engine/scene/zoPVSNode.h"

#include "base/xClone.h"
#include "base/xFormat.h"
#include "base/xStr.h"
#include "engine/render/zoLineRenderer.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoSceneFile.h"
#include "script/console/zoConsoleValues.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace zo {

namespace {

constexpr float kLargest = 3.4028235e38f;
// The smallest chunk a mesh node can be: its id and its close id.
constexpr uint32_t kMinMeshNodeBytes = 4;
// A set's fixed part: the point, the cell and the count.
constexpr uint32_t kSetBytes = 28;

// Truncated toward zero; a division that leaves the integers (a zero step, a point far
// outside) keeps to their ends instead of being undefined.
int32_t CellCoordinate(float p, float min, float step)
{
    // With min -0.5 and step 1, p = 2.3 gives 2.8 and so cell 2. Truncation also sends p = -1.2,
    // which gives -0.7, to cell 0, so cell 0 takes in points up to one step below the minimum.
    const double q = std::trunc(double(p - min) / double(step));
    // Zero distance over a zero step is NaN, which clamp cannot order; a nonzero distance over a
    // zero step is infinite and is clamped below.
    if (std::isnan(q))
        return 0;
    return int32_t(std::clamp(q, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

// Empty when there are no console values, so each caller picks its own default; both callers here
// treat that as switched on.
std::optional<bool> ConsoleBool(std::u16string_view name)
{
    const ConsoleValues* values = GetConsoleValues();
    return values ? values->Bool(name) : std::nullopt;
}

// Runs during static initialization, so that a node of this chunk id can be created by kind.
const bool kPVSNodeRegistered = RegisterNodeKind(PVSNodeID, [] { return static_cast<Node*>(new PVSNode); }, false);

} // namespace

// Only the sample point is a property; the cell and the node indices travel in the node's data
// chunk.
void PVSNode::VisibleSet::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"VisibleSet", &x::NewObject<VisibleSet>);
    cls.AddPublicProperty(u"vPosition", &VisibleSet::vPosition);
}

// The copied cellIndex stays valid because the copied list holds the same sets in the same order.
PVSNode::PVSNode(const PVSNode& other)
    : x::ImplementType<PVSNode, Node>(other), aabbPVSBox(other.aabbPVSBox), stepSize(other.stepSize),
      visibleSets(other.visibleSets), cellIndex(other.cellIndex), meshNodes(other.meshNodes),
      gridSize(other.gridSize), mergeRounds(other.mergeRounds), nearestFallback(other.nearestFallback)
{
    (void)kPVSNodeRegistered;
}

PVSNode::~PVSNode()
{
    meshNodes.clear();
    cellIndex.clear();
    visibleSets.clear();
}

void PVSNode::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PVSNode", &x::NewObject<PVSNode>);
    cls.AddPublicProperty(u"aabbPVSBox", &PVSNode::aabbPVSBox);
    cls.AddPublicProperty(u"stepSize", &PVSNode::stepSize);
    cls.AddChildHandleList(u"meshNodes", &PVSNode::meshNodes, &PVSNode::AddMeshNode);
}

x::ManipulatedObject* PVSNode::Clone() const { return x::CloneObject(this); }

PVSNode::GridCell PVSNode::CellOf(const x::Vector3_<float>& p) const
{
    return {CellCoordinate(p.x, aabbPVSBox.min.x, stepSize.x), CellCoordinate(p.y, aabbPVSBox.min.y, stepSize.y),
            CellCoordinate(p.z, aabbPVSBox.min.z, stepSize.z)};
}

void PVSNode::LoadChunks(SffReader& reader)
{
    // Data chunks are handled here and others go to the base class; an id that neither knows is an
    // error, and the close id ends the node.
    for (;;) {
        reader.ReadChunkId();
        if (reader.GetChunkId() == CloseID)
            return;
        if (reader.GetChunkId() == PVSDataID) {
            ReadData(reader);
            continue;
        }
        if (!Node::ReadChunk(reader))
            reader.ThrowChunkError(u"Invalid child of Node");
    }
}

void PVSNode::ReadData(SffReader& reader)
{
    x::Stream& in = reader.GetStream();
    // Thirteen four-byte values: three grid sizes, the merge rounds, six box coordinates and three
    // step sizes.
    reader.ExpectBytes(52);
    in >> gridSize[0] >> gridSize[1] >> gridSize[2] >> mergeRounds;
    in >> aabbPVSBox.min.x >> aabbPVSBox.min.y >> aabbPVSBox.min.z;
    in >> aabbPVSBox.max.x >> aabbPVSBox.max.y >> aabbPVSBox.max.z;
    in >> stepSize.x >> stepSize.y >> stepSize.z;
    const uint32_t meshCount = reader.ReadCount(kMinMeshNodeBytes);
    // Filled as they are read: a load that fails half-way leaves no empty entries.
    meshNodes.clear();
    meshNodes.reserve(meshCount);
    for (uint32_t i = 0; i < meshCount; ++i) {
        // The id is read but not compared: Save may put a plain node chunk in an entry's place,
        // and it is loaded as a mesh node too, so that later entries keep their positions.
        reader.ReadChunkId();
        x::H<MeshNode> mesh(new MeshNode);
        meshNodes.emplace_back(mesh.GetPtr());
        mesh->LoadChunks(reader);
        mesh->Update();
        AddChild(mesh.GetPtr());
    }
    const uint32_t setCount = reader.ReadCount(kSetBytes);
    visibleSets.clear();
    visibleSets.reserve(setCount);
    for (uint32_t i = 0; i < setCount; ++i) {
        x::H<VisibleSet> set(new VisibleSet);
        // The point and the cell take 24 bytes; with the four-byte count that follows they make up
        // kSetBytes.
        reader.ExpectBytes(24);
        in >> set->vPosition.x >> set->vPosition.y >> set->vPosition.z >> set->cell.X >> set->cell.Y >> set->cell.Z;
        const uint32_t k = reader.ReadCount(4);
        set->visibleNodes.resize(k);
        for (int32_t& index : set->visibleNodes) {
            in >> index;
            // Checked here because the indices point into the mesh list just read: with 10 mesh
            // nodes, 0 to 9 pass and 10 fails.
            if (index < 0 || uint32_t(index) >= meshCount)
                reader.ThrowChunkError(u"Invalid visible node index " + x::IntToStr(index));
        }
        visibleSets.push_back(set);
    }
    // The index is not stored in the file, so it has to be rebuilt once all the sets are in place.
    RebuildCellIndex();
    reader.ReadCloseId();
}

// The order and widths of the values must match ReadData exactly, since the data chunk has no
// field names or tags for them.
void PVSNode::Save(SffWriter& writer)
{
    writer.OpenChunk(PVSNodeID);
    writer.OpenChunk(PVSDataID);
    x::Stream& out = writer.GetStream();
    out << gridSize[0] << gridSize[1] << gridSize[2] << mergeRounds;
    out << aabbPVSBox.min.x << aabbPVSBox.min.y << aabbPVSBox.min.z;
    out << aabbPVSBox.max.x << aabbPVSBox.max.y << aabbPVSBox.max.z;
    out << stepSize.x << stepSize.y << stepSize.z;
    out << uint32_t(meshNodes.size());
    for (const x::H<Node>& mesh : meshNodes) {
        // Exactly one chunk an entry, whatever the entry's saveable flag says, so that
        // the indices of the sets keep pointing at the same nodes.
        if (x::DynamicCast<MeshNode>(mesh.GetPtr())) {
            mesh->Save(writer);
            continue;
        }
        // Holds the place of an entry that is null or no mesh node. With entries A, null, B and a
        // set listing 2, three chunks are written and 2 still means B.
        writer.OpenChunk(NodeID);
        if (mesh) {
            mesh->SaveProperties(writer);
            mesh->SaveChildren(writer);
        }
        writer.CloseChunk();
    }
    // Null sets are dropped before the count is written, so that it equals the number of records.
    // Positions may shift, which does no harm as loading rebuilds cellIndex.
    std::vector<const VisibleSet*> sets;
    for (const x::H<VisibleSet>& set : visibleSets)
        if (set)
            sets.push_back(set.GetPtr());
    out << uint32_t(sets.size());
    for (const VisibleSet* set : sets) {
        out << set->vPosition.x << set->vPosition.y << set->vPosition.z << set->cell.X << set->cell.Y << set->cell.Z;
        out << uint32_t(set->visibleNodes.size());
        for (int32_t index : set->visibleNodes)
            out << index;
    }
    writer.CloseChunk();
    SaveProperties(writer);
    for (const x::H<Node>& child : childs_)
        if (std::find(meshNodes.begin(), meshNodes.end(), child) == meshNodes.end())
            child->Save(writer);
    writer.CloseChunk();
}

// One lookup serves both calls, so the highlighted sample point belongs to the set being drawn.
// Both accept null and then do nothing.
void PVSNode::RenderSelf()
{
    VisibleSet* set = FindVisibleSet();
    DrawSamplePoints(set);
    RenderVisibleSet(set);
}

// Must run after visibleSets changes, as IndexOfCell checks the range of an entry but not that the
// set there still has that cell. If sets 3 and 7 share a cell, the later one, 7, wins.
void PVSNode::RebuildCellIndex()
{
    cellIndex.clear();
    for (size_t i = 0; i < visibleSets.size(); ++i)
        if (visibleSets[i])
            cellIndex[visibleSets[i]->cell] = int32_t(i);
}

int32_t PVSNode::IndexOfCell(const GridCell& cell) const
{
    const auto found = cellIndex.find(cell);
    if (found == cellIndex.end() || found->second < 0 || size_t(found->second) >= visibleSets.size())
        return -1;
    return found->second;
}

template <class F>
void PVSNode::ForNeighbours(const GridCell& c, F&& f) const
{
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dz = -1; dz <= 1; ++dz) {
                // The offsets include 0, 0, 0, so the cell itself is visited as well. IndexOfCell
                // can return the place of a null set, hence the second test.
                const int32_t index = IndexOfCell({c.X + dx, c.Y + dy, c.Z + dz});
                if (index >= 0 && visibleSets[size_t(index)])
                    f(index);
            }
}

float PVSNode::DistanceToCamera(const VisibleSet* set) const
{
    Camera* camera = Camera::current.Get();
    if (!camera || !set)
        return 0;
    const x::Vector3_<float> d = set->vPosition - camera->GetEye();
    const float q = d.x * d.x + d.y * d.y + d.z * d.z;
    // The threshold applies to the squared length, before the root is taken; anything at or below
    // it counts as distance 0.
    return q > x::kVanishing ? std::sqrt(q) : 0.0f;
}

// Looks in the camera's cell and its neighbours first, then falls back to a scan of all sets. With
// the camera in cell (4, 0, 0), a set in (5, 1, 0) is found at once, but one in (6, 0, 0) only by
// the scan. nearestFallback records which way was taken, for the debug panel.
PVSNode::VisibleSet* PVSNode::FindVisibleSet()
{
    Camera* camera = Camera::current.Get();
    if (!camera)
        return nullptr;
    float best = kLargest;
    VisibleSet* result = nullptr;
    ForNeighbours(CellOf(camera->GetEye()), [&](int32_t index) {
        VisibleSet* set = visibleSets[size_t(index)].GetPtr();
        const float d = DistanceToCamera(set);
        // Strictly less, so of two equally distant sets the first one visited stays.
        if (d < best) {
            best = d;
            result = set;
        }
    });
    if (result) {
        nearestFallback = false;
        return result;
    }
    nearestFallback = true;
    best = kLargest;
    for (const x::H<VisibleSet>& set : visibleSets) {
        if (!set)
            continue;
        const float d = DistanceToCamera(set.GetPtr());
        // The first set is taken whatever its distance, so the result is null only when there are
        // no sets.
        if (!result || d < best) {
            best = d;
            result = set.GetPtr();
        }
    }
    return result;
}

void PVSNode::DrawSamplePoints(VisibleSet* set)
{
    // An unset value does not equal false, so the points are shown unless the switch is explicitly
    // off.
    if (ConsoleBool(u"scene:showPVSPoints") == false || !set)
        return;
    LineRenderer* lines = GetLineRenderer();
    if (!lines)
        return;
    std::set<int32_t> shown;
    if (const int32_t own = IndexOfCell(set->cell); own >= 0)
        shown.insert(own);
    // Each round replaces the indices by those of their sampled neighbours, themselves included,
    // so the area grows by one cell each way: at most 27 cells after one round and 125 after two.
    // The std::set keeps a cell reached twice from being drawn twice.
    for (int32_t round = 0; round < mergeRounds; ++round) {
        std::set<int32_t> next;
        for (int32_t index : shown)
            if (visibleSets[size_t(index)])
                ForNeighbours(visibleSets[size_t(index)]->cell, [&](int32_t n) { next.insert(n); });
        shown.swap(next);
    }
    lines->Begin();
    for (int32_t index : shown) {
        const VisibleSet* r = visibleSets[size_t(index)].GetPtr();
        if (!r)
            continue;
        // The set in use is green and the others white, each a cross one unit long on every axis.
        lines->color = r == set ? x::Color4_<float>{0, 1, 0, 1} : x::Color4_<float>{1, 1, 1, 1};
        const x::Vector3_<float> p = r->vPosition;
        lines->DrawLine(p - x::Vector3_<float>{0.5f, 0, 0}, p + x::Vector3_<float>{0.5f, 0, 0});
        lines->DrawLine(p - x::Vector3_<float>{0, 0.5f, 0}, p + x::Vector3_<float>{0, 0.5f, 0});
        lines->DrawLine(p - x::Vector3_<float>{0, 0, 0.5f}, p + x::Vector3_<float>{0, 0, 0.5f});
    }
    lines->End();
}

// The result counts the RenderPass calls made. A null set returns before the panel is reached, so
// no statistics appear for it.
int32_t PVSNode::RenderVisibleSet(VisibleSet* set)
{
    if (!set)
        return 0;
    const bool usePVS = ConsoleBool(u"scene:PVSCulling").value_or(true);
    int32_t drawn = 0;
    if (usePVS) {
        for (int32_t index : set->visibleNodes) {
            // Only a damaged set could point past the list; it draws nothing there.
            if (index < 0 || size_t(index) >= meshNodes.size() || !meshNodes[size_t(index)])
                continue;
            meshNodes[size_t(index)]->RenderPass();
            ++drawn;
        }
    } else {
        for (const x::H<Node>& mesh : meshNodes) {
            if (!mesh)
                continue;
            mesh->RenderPass();
            ++drawn;
        }
    }
    if (DebugPanel* panel = GetDebugPanel()) {
        const GridCell& c = set->cell;
        // The ID is the set's position in visibleSets; a cell without one gives -1, which prints
        // as 4294967295.
        panel->AddText(x::FormatString(u"PVS: Visible Set (%d, %d, %d), ID = %u", c.X, c.Y, c.Z,
                                       uint32_t(IndexOfCell(c))));
        panel->AddText(x::FormatString(u"PVS: Visible Set Dist = %f", double(DistanceToCamera(set))) +
                       (nearestFallback ? u" WARNING" : u""));
        panel->AddText(x::FormatString(u"PVS: Total Node Count = %u", uint32_t(meshNodes.size())));
        panel->AddText(x::FormatString(u"PVS: After Occlusion Culling = %u", uint32_t(set->visibleNodes.size())));
        panel->AddText(x::FormatString(u"PVS: After Frustum Culling = %u", uint32_t(drawn)));
    }
    return drawn;
}

} // namespace zo
