/*
 * Builds potentially visible sets from meshes whose pixel counts come from plain lambdas, so
 * sampling, sorting, merging and cancelling can be checked against known numbers. The fixture
 * makes a camera and a scene current and hangs a node named statics under the root. A test adds
 * scripted meshes, makes a builder over a list of points, then calls Run on the scene or Build on
 * a node of its own. While drawn, the meshes either add to their pixel count or play the user by
 * pressing keys. Camera, scene, input, canvas and services are global, so whoever sets them here
 * also clears them.
 */
#include "tests/engine/scene/NodeFixtures.h"
#include "engine/devices/zoStateServices.h"
#include "tests/support/ConsoleValuesTable.h"
#include "tests/support/RecordingInputHost.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoKeyboard.h"
#include "engine/scene/sff/zoTextSink.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoPVSBuilder.h"
#include "engine/scene/zoScene.h"
#include "platform/input/pfInput.h"
#include "platform/input/pfKeyCodes.h"
#include "script/console/zoConsolePrint.h"

#include <gtest/gtest.h>

#include <functional>

// Building visible sets with scripted pixel counts: what is sampled, how the sets are
// ordered and merged, the grid, cancelling and stepping through one set.
namespace {

using nodetest::RecordingConsole;
using nodetest::V3;

// A mesh node with a fixed box whose sampled pixels the test scripts by the eye.
class ScriptedMesh : public zo::MeshNode {
public:
    // The box reaches one unit from the centre on each axis, and the control's matrix puts the
    // node at the same centre. A mesh at (2, 0, 0) has the box (1, -1, -1) to (3, 1, 1).
    ScriptedMesh(const char16_t* n, V3 at, std::function<int32_t(V3 eye)> pixels) : pixels(std::move(pixels))
    {
        name = n;
        box = {at - V3{1, 1, 1}, at + V3{1, 1, 1}};
        x::H<zo::MatrixC> control(new zo::MatrixC);
        control->SetMatrix(nodetest::Translate(at.x, at.y, at.z));
        SetControl(control.GetPtr());
    }
    x::Box_<float> GetWorldBox() override { return box; }
    // A draw is answered in one of two ways, told apart by the global sampling flag: a counting
    // draw adds the scripted pixels for the current eye, a plain one runs the hook if a test has
    // set it.
    void RenderPass() override
    {
        ++renders;
        // The count is added to, not set, so clearing it between measurements is left to the
        // builder.
        if (zo::pvs::samplingFlag)
            pixelCount += pixels(zo::Camera::current->GetEye());
        else if (onPlainDraw)
            onPlainDraw();
    }

    x::Box_<float> box;
    std::function<int32_t(V3)> pixels;
    int renders = 0;
    std::function<void()> onPlainDraw;   // drawn without counting: the user's next key
};

// A source of given points and step.
class Points : public zo::pvs::SpaceAdvised {
public:
    // The parameter hides the member of the same name and has been moved from by the time the body
    // runs. Without this-> the test would look at the emptied parameter and mark every source as
    // finished.
    Points(std::vector<V3> points, V3 step) : points(std::move(points)), step(step) { finished = this->points.empty(); }
    // Must not be called once finished is set, as the index is not checked. With two points the
    // first call leaves next at 1 and finished false, the second leaves 2 and true: the flag goes
    // up together with the last point, not one call later.
    V3 NextPoint() override
    {
        const V3 p = points[next++];
        finished = next == points.size();
        return p;
    }
    V3 GetStep() override { return step; }
    // The total, not what remains, so a share of the work done can be taken from it at any time.
    int32_t GetPointCount() override { return int32_t(points.size()); }

    std::vector<V3> points;
    V3 step;
    size_t next = 0;
};

// Serves as the canvas and as its own font, so one object sees both the passes and the lines
// written in them. It registers itself globally for its lifetime, which allows one at a time.
class RecordingCanvas : public zo::pvs::ProgressCanvas, public zo::TextSink {
public:
    RecordingCanvas() { zo::pvs::SetProgressCanvas(this); }
    ~RecordingCanvas() override { zo::pvs::SetProgressCanvas(nullptr); }
    void Begin() override { ++passes; }
    void End() override {}
    zo::TextSink& GetFont() override { return *this; }
    // Text and height go into two parallel lists, so entry i of one belongs to entry i of the
    // other. The horizontal position is not kept.
    void DrawText(float, float y, const char16_t* text, float scale) override
    {
        texts.push_back(text);
        ys.push_back(y);
        EXPECT_EQ(scale, 0.8f);
    }
    x::Color4_<float> GetTextColor() const override { return colour; }
    void SetTextColor(const x::Color4_<float>& c) override { colour = c; }
    float GetLineSpacing() const override { return 10; }

    int passes = 0;
    std::vector<std::u16string> texts;
    std::vector<float> ys;
    x::Color4_<float> colour;
};

// The tools' render-target thumbnails, counted with the canvas pass they were drawn in.
class ThumbnailTools : public zo::StateTools {
public:
    // Reads the whole set of services, changes the one pointer and writes the set back, so the
    // other services stay as they were. The canvas is kept by reference and has to outlive this
    // object; the tests declare it first for that reason.
    explicit ThumbnailTools(const RecordingCanvas& canvas) : canvas_(canvas)
    {
        zo::StateServices services = zo::GetStateServices();
        services.tools = this;
        zo::SetStateServices(services);
    }
    ~ThumbnailTools() override
    {
        zo::StateServices services = zo::GetStateServices();
        services.tools = nullptr;
        zo::SetStateServices(services);
    }
    // Notes the number of the latest pass begun. A 1 means the thumbnails came after the first
    // Begin and before the second.
    void DrawRenderTargets() override { drawnInPass.push_back(canvas_.passes); }
    void BeginFrame() override {}
    void EndFrame() override {}
    void ReportSections() override {}
    void RenderPanelLines() override {}
    void RenderPanelLabels() override {}
    void RenderPanel() override {}
    void ClearPanelFrame() override {}
    void UpdatePropertyPanel() override {}
    void UpdateWindowSelector() override {}
    void UpdateObjectSelector() override {}
    void DrawWindowSelector() override {}
    void DrawObjectSelector() override {}
    void DrawPropertyPanel() override {}

    std::vector<int> drawnInPass;

private:
    const RecordingCanvas& canvas_;
};

class PVSBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the hub before the input is created, so that keys left by an earlier test cannot
        // answer or cancel a build.
        pf::GetInputHub().Reset();
        zo::CreateInput(false, false);
        zo::UpdateInput();
        camera = new zo::Camera;
        x::Matrix4x4 view, projection;
        // The eye at (1, 2, 3) is none of the points the tests sample, so a camera left at a
        // sampling view would show up in the comparison.
        view.SetLookAt({1, 2, 3}, {0, 0, 10}, {0, 1, 0});
        projection.SetPerspectiveFov(1.0f, 0.75f, 0.5f, 200);
        camera->SetViewProjection(view, projection);
        zo::Camera::current = camera;
        zo::Scene::current = scene;
        // The name has to match the one NewBuilder passes, as the builder is told its source node
        // by name.
        statics->name = u"statics";
        scene->GetRoot()->AddChild(statics.GetPtr());
    }
    // The globals are cleared while the fixture's handles still live, since the members are
    // destroyed after this call.
    void TearDown() override
    {
        zo::Scene::current = nullptr;
        zo::Camera::current = nullptr;
        zo::DestroyInput();
        pf::GetInputHub().Reset();
    }

    // The returned pointer owns nothing. The local handle ends with the call, and from then on the
    // mesh lives by the reference its parent node holds.
    ScriptedMesh* Mesh(const char16_t* name, V3 at, std::function<int32_t(V3)> pixels)
    {
        x::H<ScriptedMesh> mesh(new ScriptedMesh(name, at, std::move(pixels)));
        statics->AddChild(mesh.GetPtr());
        return mesh.GetPtr();
    }
    // Builds through Run and gives the PVS node hung under the root.
    zo::PVSNode* Run(zo::pvs::PVS_Builder& builder)
    {
        builder.Run(scene.GetPtr());
        return builder.pvsNode;
    }
    // Compares with savedView and savedProjection, which a test must fill before it builds. The
    // sampling flag belongs to the check too: left set, it would turn later plain draws into
    // counting ones.
    void ExpectCameraRestored()
    {
        EXPECT_EQ(camera->GetView(), savedView);
        EXPECT_EQ(camera->GetProjection(), savedProjection);
        EXPECT_FALSE(zo::pvs::samplingFlag);
    }
    // Each tap goes to the hub as down and up in one go, with no input update in between.
    static void Press(int32_t code, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            pf::GetInputHub().Key(code, true);
            pf::GetInputHub().Key(code, false);
        }
    }

    test::RecordingInputHost host;
    x::H<zo::Camera> camera;
    x::H<zo::Scene> scene{new zo::Scene};
    x::H<zo::Node> statics{new zo::Node};
    x::Matrix4x4 savedView, savedProjection;
};

// The caller owns the result. The step is the same on the three axes.
zo::pvs::PVS_Builder* NewBuilder(std::vector<V3> points, float step, int32_t rounds)
{
    // The handles around the node and the points are temporaries that last until the end of this
    // expression. The builder therefore has to take its own references inside its constructor.
    return new zo::pvs::PVS_Builder(u"statics", u"AnimatedPVS", x::H<zo::Node>(new zo::PVSNode).GetPtr(),
                                    x::H<Points>(new Points(std::move(points), {step, step, step})).GetPtr(), nullptr,
                                    rounds);
}

TEST_F(PVSBuilderTest, PointsInOneCellAreSampledOnceMostPixelsFirst)
{
    savedView = camera->GetView(), savedProjection = camera->GetProjection();
    ScriptedMesh* a = Mesh(u"a", {2, 0, 0}, [](V3) { return 5; });
    ScriptedMesh* b = Mesh(u"b", {-2, 0, 0}, [](V3) { return 0; });
    ScriptedMesh* c = Mesh(u"c", {0, 0, 3}, [](V3) { return 9; });
    RecordingCanvas canvas;
    // Mesh b makes the box start at x = -3, so with a step of 10 both points fall in cell 0: 3.1 /
    // 10 and 3.2 / 10 both truncate to 0.
    std::unique_ptr<zo::pvs::PVS_Builder> builder(NewBuilder({{0.1f, 0, 0}, {0.2f, 0, 0}}, 10, 0));
    zo::PVSNode* pvs = Run(*builder);
    ASSERT_NE(pvs, nullptr);
    EXPECT_EQ(pvs->GetParent(), scene->GetRoot());
    ASSERT_EQ(pvs->meshNodes.size(), 3u);
    EXPECT_EQ(pvs->meshNodes[0].GetPtr(), a);
    ASSERT_EQ(pvs->visibleSets.size(), 1u);
    const zo::PVSNode::VisibleSet& set = *pvs->visibleSets[0];
    // The first point to reach the cell gives the set its position; the second changes nothing.
    EXPECT_EQ(set.vPosition, (V3{0.1f, 0, 0}));
    // The entries are indices into meshNodes. Mesh c with 9 pixels comes before a with 5, and b
    // with none is left out of the set although it stays in meshNodes.
    EXPECT_EQ(set.visibleNodes, (std::vector<int32_t>{2, 0}));
    for (ScriptedMesh* m : {a, b, c}) {
        EXPECT_EQ(m->renders, 6 * 2) << x::ToNarrow(m->name);   // six views, two passes
        EXPECT_EQ(m->pixelCount, 0);
    }
    ExpectCameraRestored();
    // One screen for two points: the one that falls in a cell already sampled shows none. The
    // first of two points reads as 50 %.
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0], u" Processing points 50.00 % (VisibleSet ID=0, X=0, Y=0, Z=0)");
    EXPECT_EQ(canvas.colour, (x::Color4_<float>{1.0f, 0.6f, 0.6f, 1.0f}));
}

TEST_F(PVSBuilderTest, TheProgressScreenShowsTheRenderTargetsWhenAsked)
{
    Mesh(u"a", {2, 0, 0}, [](V3) { return 5; });
    test::ConsoleValuesTable values;
    RecordingCanvas canvas;
    ThumbnailTools tools(canvas);
    struct Case {
        bool shown;
        std::vector<int> passes;
    };
    for (const Case& c : {Case{false, {}}, Case{true, {1}}}) {
        SCOPED_TRACE(c.shown);
        values.SetBool(u"gfx:showRenderTargets", c.shown);
        // Both cases share one canvas, so the pass number starts again; otherwise the second case
        // would note pass 2.
        canvas.passes = 0;
        tools.drawnInPass.clear();
        std::unique_ptr<zo::pvs::PVS_Builder> builder(NewBuilder({{0.1f, 0, 0}}, 10, 0));
        ASSERT_NE(Run(*builder), nullptr);
        EXPECT_EQ(canvas.passes, 1);
        EXPECT_EQ(tools.drawnInPass, c.passes) << "inside the progress screen's pass";
    }

}

// The step-through's text blocks are no progress screen: they show no thumbnails.
TEST_F(PVSBuilderTest, TheStepThroughShowsTheRenderTargetsOnlyOnItsProgressScreens)
{
    ScriptedMesh* a = Mesh(u"a", {2, 0, 0}, [](V3) { return 5; });
    test::ConsoleValuesTable values;
    values.SetBool(u"gfx:showRenderTargets", true);
    values.SetInt(u"scene:PVSDebugPoint", 0);
    RecordingCanvas canvas;
    ThumbnailTools tools(canvas);
    // The hook runs while the frame is being drawn, so the answer is there when the builder looks
    // for a key. Without it the step-through would go on waiting.
    a->onPlainDraw = [] { Press(pf::kKeySpace); };   // every frame looked at is answered
    std::unique_ptr<zo::pvs::PVS_Builder> builder(NewBuilder({{0.1f, 0, 0}}, 10, 0));
    ASSERT_NE(Run(*builder), nullptr);
    EXPECT_EQ(canvas.passes, 6 * 2) << "each view: its progress screen and one node's text block";
    // Passes alternate between the two kinds in each view, so the progress screens are the odd
    // ones, 1 to 11, and the text blocks the even ones.
    EXPECT_EQ(tools.drawnInPass, (std::vector<int>{1, 3, 5, 7, 9, 11}));
}

TEST_F(PVSBuilderTest, MergingGivesEverySetItsNeighboursInAscendingOrder)
{
    // Makes a pixel script with one answer for eyes left of x = 5 and another for the rest, which
    // tells the two sample points 0.1 and 15 apart.
    auto near = [](int32_t n, int32_t f) { return [n, f](V3 eye) { return eye.x < 5 ? n : f; }; };
    // Unmerged, the first point counts 3, 1 and 9 pixels for a, b and c, giving the order 2, 0, 1;
    // the second sees b alone. One round joins the two neighbours and sorts by index, and a second
    // round finds nothing to add.
    struct Case { int32_t rounds; std::vector<int32_t> first, second; } cases[] = {
        {0, {2, 0, 1}, {1}},
        {1, {0, 1, 2}, {0, 1, 2}},
        {2, {0, 1, 2}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rounds);
        // Fresh meshes under a fresh node of the name; the last build's are gone from it.
        statics->name.clear();
        // The old node stays in the scene but has lost its name, so a search for statics can meet
        // only the new one.
        statics = new zo::Node;
        statics->name = u"statics";
        scene->GetRoot()->AddChild(statics.GetPtr());
        Mesh(u"a", {2, 0, 0}, near(3, 0));
        Mesh(u"b", {18, 0, 0}, near(1, 7));
        Mesh(u"c", {-3, 0, 0}, near(9, 0));
        // The box starts at x = -4, the left side of c. The points lie 4.1 and 19 from there,
        // which at a step of 10 makes cells 0 and 1, direct neighbours.
        std::unique_ptr<zo::pvs::PVS_Builder> builder(NewBuilder({{0.1f, 0, 0}, {15, 0, 0}}, 10, c.rounds));
        zo::PVSNode* pvs = Run(*builder);
        ASSERT_NE(pvs, nullptr);
        ASSERT_EQ(pvs->visibleSets.size(), 2u);
        EXPECT_EQ(pvs->visibleSets[0]->visibleNodes, c.first);
        EXPECT_EQ(pvs->visibleSets[1]->visibleNodes, c.second);
        EXPECT_EQ(pvs->mergeRounds, c.rounds);
    }
}

TEST_F(PVSBuilderTest, GridIsTheBoxOverTheStepRoundedUp)
{
    // The box runs from -0.5 to max, so the first two cases measure 4 by 2 by 1. At step 2 that is
    // 2, 1 and 0.5 cells, at step 1.5 it is 2.67, 1.33 and 0.67, and each is rounded up.
    struct Case { V3 max; float step; std::array<int32_t, 3> grid; } cases[] = {
        {{3.5f, 1.5f, 0.5f}, 2, {2, 1, 1}},      // exact multiples
        {{3.5f, 1.5f, 0.5f}, 1.5f, {3, 2, 1}},   // rounded up
        {{0.5f, 0.5f, 0.5f}, 4, {1, 1, 1}},      // the box always holds the origin's cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        x::H<zo::PVSNode> pvs(new zo::PVSNode);
        x::H<ScriptedMesh> mesh(new ScriptedMesh(u"m", {0, 0, 0}, [](V3) { return 0; }));
        mesh->box = {{-0.5f, -0.5f, -0.5f}, c.max};
        pvs->AddChild(mesh.GetPtr());
        // The empty source is finished from the start, so the build works out box and grid and
        // samples nothing.
        zo::pvs::PVS_Builder builder(u"", u"", nullptr, x::H<Points>(new Points({}, {c.step, c.step, c.step})).GetPtr(),
                                     nullptr, 0);
        EXPECT_TRUE(builder.Build(pvs.GetPtr()));
        EXPECT_EQ(pvs->gridSize, c.grid);
        EXPECT_EQ(pvs->stepSize, (V3{c.step, c.step, c.step}));
        EXPECT_EQ(pvs->aabbPVSBox, (x::Box_<float>{{-0.5f, -0.5f, -0.5f}, c.max}));
    }
}

TEST_F(PVSBuilderTest, EscCancelsAndTheCameraComesBack)
{
    savedView = camera->GetView(), savedProjection = camera->GetProjection();
    Mesh(u"a", {2, 0, 0}, [](V3) { return 5; });
    RecordingConsole console;
    // The key is pressed before the build starts and waits in the hub until the builder looks at
    // the input.
    Press(pf::kKeyEscape);
    std::unique_ptr<zo::pvs::PVS_Builder> builder(NewBuilder({{0.1f, 0, 0}, {0.2f, 0, 0}}, 10, 0));
    x::H<zo::PVSNode> pvs(new zo::PVSNode);
    // Build is called directly because its result tells a cancelled build from a finished one;
    // Run's helper gives back just the node.
    EXPECT_FALSE(builder->Build(pvs.GetPtr()));
    EXPECT_TRUE(pvs->visibleSets.empty());
    EXPECT_NE(std::find(console.lines.begin(), console.lines.end(), u"PVS Building canceled by user"), console.lines.end());
    ExpectCameraRestored();
}

TEST_F(PVSBuilderTest, ErrorsLeaveTheCameraAsItWas)
{
    savedView = camera->GetView(), savedProjection = camera->GetProjection();
    Mesh(u"a", {2, 0, 0}, [](V3) { return 5; });
    // The mesh's box ends at x = 3 and a cell is 10 wide, so x = 50 lies far outside the grid.
    std::unique_ptr<zo::pvs::PVS_Builder> outside(NewBuilder({{50, 0, 0}}, 10, 0));
    try {
        Run(*outside);
        ADD_FAILURE() << "sampled outside the box";
    } catch (const x::Exception& e) {
        EXPECT_EQ(e.GetText(), u"^1PVS_Builder: Camera in wrong place");
    }
    // The exception leaves the builder in the middle of its work, and the camera and the flag must
    // be back even so.
    ExpectCameraRestored();
    x::H<zo::Node> plain(new zo::Node);
    try {
        outside->Build(plain.GetPtr());
        ADD_FAILURE() << "built a plain node";
    } catch (const x::Exception& e) {
        EXPECT_EQ(e.GetText(), u"^1PVS_Builder: incoming node isn't PVSNode");
    }
}

TEST_F(PVSBuilderTest, TheDebugSetIsSteppedThroughOnSpace)
{
    savedView = camera->GetView(), savedProjection = camera->GetProjection();
    ScriptedMesh* a = Mesh(u"a", {2, 0, 0}, [](V3) { return 5; });
    Mesh(u"b", {-3, 0, 0}, [](V3) { return 2; });
    test::ConsoleValuesTable values;
    values.SetInt(u"scene:PVSDebugPoint", 0);
    RecordingCanvas canvas;
    // The nearest node is in every frame the user looks at: each one answers with Space.
    int frames = 0;
    // Three plain frames make up one view: the group, then a alone, then a with b. Mesh a is 1.9
    // from the eye and b 3.1, so a is in each of them.
    a->onPlainDraw = [&] { ++frames, Press(pf::kKeySpace); };
    std::unique_ptr<zo::pvs::PVS_Builder> builder(NewBuilder({{0.1f, 0, 0}}, 10, 0));
    zo::PVSNode* pvs = Run(*builder);
    ASSERT_NE(pvs, nullptr);
    ASSERT_EQ(pvs->visibleSets.size(), 1u);
    EXPECT_EQ(pvs->visibleSets[0]->visibleNodes, (std::vector<int32_t>{0, 1}));
    // Each of the six views: the group once, then the nearest nodes one more at a time.
    EXPECT_EQ(frames, 6 * 3);
    ExpectCameraRestored();
    // Entry 0 is the progress screen's line; the next five are the block of the nearest node, a.
    const std::vector<std::u16string> firstNode(canvas.texts.begin() + 1, canvas.texts.begin() + 6);
    EXPECT_EQ(firstNode, (std::vector<std::u16string>{u"VisibleSet #0", u"Node name = a", u"Node index = 0",
                                                       u"Distance to camera = 1.900000", u"Pixel count = 5"}));
    EXPECT_EQ(std::vector<float>(canvas.ys.begin() + 1, canvas.ys.begin() + 6), (std::vector<float>{0, 20, 40, 60, 80}));
    // Each view writes one progress line and five lines for each of two nodes, 11 in all, so six
    // views give 66. The group frame writes none.
    EXPECT_EQ(canvas.texts.size(), size_t(6 * (1 + 2 * 5)));
}

TEST_F(PVSBuilderTest, EscDuringTheStepThroughCancels)
{
    savedView = camera->GetView(), savedProjection = camera->GetProjection();
    ScriptedMesh* a = Mesh(u"a", {2, 0, 0}, [](V3) { return 5; });
    test::ConsoleValuesTable values;
    values.SetInt(u"scene:PVSDebugPoint", 0);
    RecordingConsole console;
    int frames = 0;
    // With a single node a view has two frames, the group and the node, so the third frame is the
    // group of the second view.
    a->onPlainDraw = [&] { Press(++frames == 3 ? pf::kKeyEscape : pf::kKeySpace); };
    std::unique_ptr<zo::pvs::PVS_Builder> builder(NewBuilder({{0.1f, 0, 0}}, 10, 0));
    x::H<zo::PVSNode> pvs(new zo::PVSNode);
    // Keeps the mesh alive between the two parents: RemoveChild gives up the reference of the old
    // one before AddChild takes a new one.
    x::H<zo::Node> keep(a);
    statics->RemoveChild(a);
    pvs->AddChild(a);
    EXPECT_FALSE(builder->Build(pvs.GetPtr()));
    // No frame is drawn after the one that was answered with Esc.
    EXPECT_EQ(frames, 3);
    EXPECT_NE(std::find(console.lines.begin(), console.lines.end(), u"PVS Building canceled by user"), console.lines.end());
    ExpectCameraRestored();
}

} // namespace
