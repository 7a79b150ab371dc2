/*
 * Works out which mesh children of a PVSNode can be seen from each sampled grid cell, by rendering
 * around a sample point. Build fits the box and grid, then takes points from the source through
 * the filter. Sample opens one set per new cell, SortByDistance and RenderCube draw the meshes,
 * and StoreVisibleSet turns their pixel counts into node indices. These steps share samplePoint,
 * cell, setId and records_ as members, so their order matters. MergeNeighbours widens the finished
 * sets, and BreakPVSBuilding carries a cancel up to Build.
 */
#include "engine/scene/zoPVSBuilder.h"

#include "base/xException.h"
#include "base/xFormat.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoKeyboard.h"
#include "engine/devices/zoStateServices.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/sff/zoTextSink.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "platform/input/pfKeyCodes.h"
#include "platform/window/pfMainWindow.h"
#include "script/console/zoConsolePrint.h"
#include "script/console/zoConsoleValues.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <thread>

namespace zo::pvs {

namespace {

// The sampling view: a quarter turn high, a third wider than high.
constexpr float kFov = 1.5707964f;
// With a right angle vertically, the horizontal half-angle is atan(4/3), about 53 degrees, so the
// six views overlap sideways and leave no direction out.
constexpr float kHeightToWidth = 0.75f;
// Used when the camera's projection gives no usable depth range.
constexpr float kFallbackNear = 0.1f, kFallbackFar = 1000.0f;
// What the list of sets reserves at most up front, whatever the source expects.
constexpr int32_t kMaxReserve = 1 << 16;

ProgressCanvas* gCanvas = nullptr;

struct View {
    x::Vector3_<float> direction, up;
};
// The up vector must not be parallel to the direction, so the two vertical views use the z axis
// instead of y.
constexpr View kViews[6] = {
    {{0, -1, 0}, {0, 0, 1}}, {{0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
    {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, 1, 0}},
};

bool Pressed(int32_t code)
{
    Keyboard* keyboard = GetKeyboard();
    return keyboard && keyboard->GetKey(code).WasPressed(true);
}

// Hands the pending window messages to the program and returns at once, also while the
// window is inactive (the program's own pump would wait there). False when the program is
// asked to quit.
bool Pump()
{
    Program* program = GetProgram();
    pf::MessageQueue* queue = program ? program->GetMessageQueue() : nullptr;
    if (!queue)
        return true;
    pf::WindowMessage message;
    while (queue->Peek(message)) {
        if (message.kind == pf::WindowMessageKind::Quit) {
            program->quitting = true;
            return false;
        }
        program->WindowProc(message);
    }
    return !program->quitting;
}

// Rounds up, so a partial cell counts: 10.5 by steps of 2 gives 6. Zero by zero is NaN, which
// clamp would let through. The clamp comes before the cast because converting an out-of-range
// double is undefined.
int32_t CellCount(float extent, float step)
{
    const double cells = std::ceil(double(extent) / double(step));
    if (std::isnan(cells))
        return 0;
    return int32_t(std::clamp(cells, 0.0, double(std::numeric_limits<int32_t>::max())));
}

MeshNode* AsMesh(Node* node) { return node ? x::DynamicCast<MeshNode>(node) : nullptr; }

x::Vector3_<float> Translation(const x::Matrix4x4& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

bool Inside(const x::Box_<float>& b, const x::Vector3_<float>& p)
{
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z && p.z <= b.max.z;
}

// Runs at the end of the build whatever way it ends.
template <class F>
class AtExit {
public:
    explicit AtExit(F f) : f_(std::move(f)) {}
    ~AtExit() { f_(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

private:
    F f_;
};

} // namespace

ProgressCanvas* GetProgressCanvas() { return gCanvas; }
void SetProgressCanvas(ProgressCanvas* canvas) { gCanvas = canvas; }

// Build uses the filter untested, so null is replaced by a default one. A null source is kept and
// makes Build return true without sampling.
PVS_Builder::PVS_Builder(std::u16string nodeName, std::u16string secondName, Node* prototype, SpaceAdvised* source,
                         PointFilter* filter, int32_t mergeRounds)
    : HSR_Builder(std::move(nodeName), std::move(secondName), prototype), pointSource(source),
      pointFilter(filter ? filter : new DefaultPointFilter), mergeRounds(mergeRounds)
{
}

bool PVS_Builder::Build(Node* group)
{
    pvsNode = dynamic_cast<PVSNode*>(group);
    if (!pvsNode)
        throw x::Exception(u"^1PVS_Builder: incoming node isn't PVSNode");
    if (!pointSource)
        return true;
    pointFilter->SetNode(pvsNode);
    FitBox();
    const x::Vector3_<float> s = pointSource->GetStep();
    const x::Vector3_<float> extent = pvsNode->aabbPVSBox.max - pvsNode->aabbPVSBox.min;
    gridSize = {CellCount(extent.x, s.x), CellCount(extent.y, s.y), CellCount(extent.z, s.z)};
    pvsNode->gridSize = gridSize;
    pvsNode->mergeRounds = mergeRounds;
    pvsNode->stepSize = s;

    // False until SetupCamera returns: if that throws, savedProjection and savedView hold nothing
    // from this build and must not be written back.
    bool cameraSaved = false;
    AtExit restore([&] {
        samplingFlag = false;
        Camera* camera = Camera::current.Get();
        if (cameraSaved && camera) {
            camera->SetProjection(savedProjection);
            camera->SetView(savedView);
        }
    });
    SetupCamera();
    cameraSaved = true;

    const NodeList children = pvsNode->GetChildren();
    // Visible sets store positions in meshNodes, so its order must stay as it is from here on.
    pvsNode->meshNodes.insert(pvsNode->meshNodes.begin(), children.begin(), children.end());
    records_.assign(pvsNode->meshNodes.size(), {});
    pointsDone = 0;
    // The lower bound keeps a negative count from turning into a huge size.
    pvsNode->visibleSets.reserve(size_t(std::clamp(pointSource->GetPointCount(), 0, kMaxReserve)));

    try {
        while (!pointSource->finished) {
            UpdateInput();
            if (Pressed(pf::kKeyEscape))
                throw BreakPVSBuilding{};
            // Progress counts source points, not samples: the filter can make no sample, one or
            // several out of each point.
            ++pointsDone;
            samplePoint = pointSource->NextPoint();
            pointFilter->Begin(samplePoint);
            while (pointFilter->Next(samplePoint))
                Sample();
        }
        // Each round reaches one cell further, so two rounds can bring in nodes from cells two
        // steps away.
        for (int32_t round = 0; round < mergeRounds; ++round)
            MergeNeighbours();
    } catch (const BreakPVSBuilding&) {
        // Sets stored before the cancel stay on the node, unmerged.
        ConsolePrint(u"PVS Building canceled by user");
        return false;
    }
    return true;
}

// A cell gets its set from the first point that falls in it; later points there are skipped. The
// empty slot is appended before rendering, so setId is already a valid index for StoreVisibleSet.
// If the build breaks off in between, the slot stays null.
void PVS_Builder::Sample()
{
    CheckCamera();
    cell = pvsNode->CellOf(samplePoint);
    if (pvsNode->cellIndex.count(cell))
        return;
    setId = int32_t(pvsNode->visibleSets.size());
    pvsNode->cellIndex[cell] = setId;
    pvsNode->visibleSets.emplace_back();
    SortByDistance();
    RenderCube();
    StoreVisibleSet();
}

// Starts from a unit box at the origin, so a node without children still has a size. A child from
// (2, 0, 0) to (4, 1, 1) gives (-0.5, -0.5, -0.5) to (4, 1, 1).
void PVS_Builder::FitBox()
{
    x::Box_<float> box{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    for (const x::H<Node>& child : pvsNode->GetChildren())
        box.Extend(child->GetWorldBox());
    pvsNode->aabbPVSBox = box;
}

void PVS_Builder::SetupCamera()
{
    Camera* camera = Camera::current.Get();
    if (!camera)
        throw x::Exception(u"^1PVS_Builder: no current camera");
    savedProjection = camera->GetProjection();
    savedView = camera->GetView();
    // Near and far are solved back from the projection's depth terms: 1.01 and -1.01 give near 1
    // and far 101. With _33 equal to 1 the far term divides by zero, and the fallback constants
    // are used.
    const float _33 = savedProjection.m[2][2], _43 = savedProjection.m[3][2];
    float zNear = -_43 / _33, zFar = _43 / (1 - _33);
    if (!std::isfinite(zNear) || !std::isfinite(zFar) || !(zNear > 0) || !(zFar > zNear))
        zNear = kFallbackNear, zFar = kFallbackFar;
    x::Matrix4x4 projection;
    projection.SetPerspectiveFov(kFov, kHeightToWidth, zNear, zFar);
    camera->SetProjection(projection);
}

void PVS_Builder::CheckCamera()
{
    if (!Inside(pvsNode->aabbPVSBox, samplePoint))
        throw x::Exception(u"^1PVS_Builder: Camera in wrong place");
}

// Orders the records nearest first, which is also the order of the debug steps. index keeps each
// node's place in meshNodes through this sort and the later one by pixels.
void PVS_Builder::SortByDistance()
{
    const std::vector<x::H<Node>>& meshes = pvsNode->meshNodes;
    records_.assign(meshes.size(), {});
    for (size_t i = 0; i < meshes.size(); ++i) {
        records_[i].index = int32_t(i);
        MeshNode* mesh = AsMesh(meshes[i].GetPtr());
        if (!mesh)
            continue;   // only mesh nodes are sampled; the record stays empty
        const x::Vector3_<float> t =
            mesh->GetControl() ? Translation(mesh->GetControl()->GetMatrix()) : mesh->GetWorldPosition();
        records_[i] = {mesh, (samplePoint - t).Length(), int32_t(i)};
    }
    std::stable_sort(records_.begin(), records_.end(),
                     [](const NodeDistance& a, const NodeDistance& b) { return a.distance < b.distance; });
}

bool PVS_Builder::Debugging() const
{
    const ConsoleValues* values = GetConsoleValues();
    return values && values->Int(u"scene:PVSDebugPoint") == setId;
}

void PVS_Builder::RenderRecords(size_t count)
{
    for (size_t i = 0; i < count && i < records_.size(); ++i)
        if (records_[i].node)
            records_[i].node->RenderPass();
    // Cleared after drawing, so the next call, such as the second pass of a view, doesn't start
    // with this call's entries.
    if (Pipeline* pipeline = GetGlobalPipeline()) {
        pipeline->Sort();
        pipeline->Render();
        pipeline->Clear();
    }
}

// Normally the six views share one scene and one Present. For a debugged set RenderView opens and
// presents its own scenes, so none is opened here.
void PVS_Builder::RenderCube()
{
    const bool debugging = Debugging();
    GfxDevice* device = GetGfxDevice();
    if (!debugging && device)
        device->BeginScene();
    for (const View& view : kViews)
        RenderView(view.direction, view.up);
    if (!debugging) {
        DrawProgress();
        if (device) {
            device->EndScene();
            device->Present();
        }
        Pump();
    }
}

void PVS_Builder::RenderView(const x::Vector3_<float>& direction, const x::Vector3_<float>& up)
{
    Camera* camera = Camera::current.Get();
    x::Matrix4x4 view;
    view.SetLookAt(samplePoint, samplePoint + direction, up);
    camera->SetView(view);
    camera->Apply();
    const bool debugging = Debugging();
    GfxDevice* device = GetGfxDevice();
    if (debugging && device)
        device->BeginScene();
    if (device)
        device->Clear(0, 1.0f, 0, true, true, true);
    // The same records are drawn twice without a clear between. The first pass, with samplingFlag
    // off, lays down the whole view; the second, with it on, runs over that result, so a mesh
    // covered by one drawn later can still be found hidden.
    for (int pass = 0; pass < 2; ++pass) {
        samplingFlag = pass == 1;
        RenderRecords(records_.size());
    }
    if (!debugging)
        return;
    DrawProgress();
    if (device) {
        device->EndScene();
        device->Present();
    }
    Pump();
    WaitForKey();
    // The debug steps run with sampling off. Each clears the screen and draws one record more than
    // the last, so three records give pictures of the first 1, 2 and 3, with a wait after each.
    samplingFlag = false;
    for (size_t i = 0; i < records_.size(); ++i) {
        if (device) {
            device->BeginScene();
            device->Clear(0, 1.0f, 0, true, true, true);
        }
        RenderRecords(i + 1);
        const NodeDistance& r = records_[i];
        MeshNode* mesh = AsMesh(r.node);
        DrawLines({x::FormatString(u"VisibleSet #%u", uint32_t(setId)),
                   u"Node name = " + (r.node ? r.node->name : std::u16string()),
                   x::FormatString(u"Node index = %u", uint32_t(i)),
                   x::FormatString(u"Distance to camera = %f", double(r.distance)),
                   x::FormatString(u"Pixel count = %u", uint32_t(mesh ? mesh->pixelCount : 0))});
        if (device) {
            device->EndScene();
            device->Present();
        }
        Pump();
        WaitForKey();
    }
    samplingFlag = true;
}

void PVS_Builder::DrawLines(const std::vector<std::u16string>& lines, bool progress)
{
    textY = 0;
    lineStep = 20;
    ProgressCanvas* canvas = GetProgressCanvas();
    if (!canvas)
        return;
    canvas->Begin();
    TextSink& font = canvas->GetFont();
    font.SetTextColor({1.0f, 0.6f, 0.6f, 1.0f});
    const ConsoleValues* values = GetConsoleValues();
    if (progress && values && values->Bool(u"gfx:showRenderTargets").value_or(false))
        if (StateTools* tools = GetStateServices().tools)
            tools->DrawRenderTargets();
    for (const std::u16string& line : lines) {
        font.DrawText(0, textY, line.c_str(), 0.8f);
        textY += lineStep;
    }
    canvas->End();
}

void PVS_Builder::DrawProgress()
{
    const int32_t expected = pointSource ? pointSource->GetPointCount() : 0;
    // A source that expects no points shows none done.
    const double done = expected > 0 ? double(pointsDone) / double(expected) * 100.0 : 0.0;
    DrawLines({x::FormatString(u" Processing points %.2f %% (VisibleSet ID=%i, X=%i, Y=%i, Z=%i)", done, setId,
                               cell.X, cell.Y, cell.Z)},
              true);
}

// Space goes on; Escape or a quit request throws BreakPVSBuilding, which Build turns into false.
// Without a keyboard no key could end the wait, so it returns at once.
void PVS_Builder::WaitForKey()
{
    if (!GetKeyboard())
        return;
    UpdateInput();
    if (Pressed(pf::kKeySpace))
        return;
    for (;;) {
        if (Pressed(pf::kKeyEscape))
            throw BreakPVSBuilding{};
        // The keys arrive through the window's messages; a quit request ends the wait.
        if (!Pump())
            throw BreakPVSBuilding{};
        std::this_thread::yield();
        UpdateInput();
        if (Pressed(pf::kKeySpace))
            return;
    }
}

// Sorts by pixel count, largest first, and keeps the meshes that have one: counts 0, 50 and 900
// for nodes 0, 1 and 2 store 2, 1.
void PVS_Builder::StoreVisibleSet()
{
    auto pixels = [](const NodeDistance& r) {
        MeshNode* mesh = AsMesh(r.node);
        return mesh ? mesh->pixelCount : 0;
    };
    std::stable_sort(records_.begin(), records_.end(),
                     [&](const NodeDistance& a, const NodeDistance& b) { return pixels(a) > pixels(b); });
    x::H<PVSNode::VisibleSet> set(new PVSNode::VisibleSet);
    set->vPosition = samplePoint;
    set->cell = cell;
    size_t seen = 0;
    for (const NodeDistance& r : records_)
        seen += pixels(r) != 0;
    set->visibleNodes.reserve(seen);
    for (const NodeDistance& r : records_) {
        MeshNode* mesh = AsMesh(r.node);
        if (!mesh || mesh->pixelCount == 0)
            continue;
        // Reset for the next sample; the sort and the count above have to read it first.
        mesh->pixelCount = 0;
        set->visibleNodes.push_back(r.index);
    }
    pvsNode->visibleSets[size_t(setId)] = set;
}

// Gives each set the union of its own nodes and those of up to 26 neighbouring cells. With {3}
// beside {1, 5} both become {1, 3, 5}: the std::set drops duplicates and orders by index, so the
// order by pixels is lost.
void PVS_Builder::MergeNeighbours()
{
    std::vector<x::H<PVSNode::VisibleSet>>& sets = pvsNode->visibleSets;
    // Results go to a second list, so a round reads only the sets of the round before; written in
    // place, nodes could spread several cells at once. Null sets stay null, which keeps positions
    // in step with cellIndex.
    std::vector<x::H<PVSNode::VisibleSet>> merged(sets.size());
    for (size_t i = 0; i < sets.size(); ++i) {
        const PVSNode::VisibleSet* e = sets[i].GetPtr();
        if (!e)
            continue;
        x::H<PVSNode::VisibleSet> n(new PVSNode::VisibleSet);
        n->vPosition = e->vPosition;
        n->cell = e->cell;
        std::set<int32_t> all;
        for (int32_t dx = -1; dx <= 1; ++dx)
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dz = -1; dz <= 1; ++dz) {
                    const int32_t index = pvsNode->IndexOfCell({e->cell.X + dx, e->cell.Y + dy, e->cell.Z + dz});
                    if (index >= 0 && sets[size_t(index)])
                        all.insert(sets[size_t(index)]->visibleNodes.begin(), sets[size_t(index)]->visibleNodes.end());
                }
        n->visibleNodes.assign(all.begin(), all.end());
        merged[i] = n;
    }
    sets.swap(merged);
}

} // namespace zo::pvs
