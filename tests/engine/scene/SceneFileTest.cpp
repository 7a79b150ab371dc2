/*
 * Feeds small scene files, built from bytes or saved from a live scene, to the loader and checks
 * the result: paths, cameras, node kinds, portals, error texts and files on disk. Bytes from
 * SffBuilder go through Loaded, LoadedNode or SceneError; round trips run from Club through Saved
 * into Loaded. Where a test looks for a fragment of the message, a file refused for another reason
 * fails it. The last test writes to disk, inside the folders of a scoped program, and the others
 * stay in memory.
 */
#include "SceneFixtures.h"

#include "base/xPath.h"
#include "base/xStr.h"
#include "engine/scene/sff/zoSffChunkID.h"
#include "engine/scene/zoSplineNode.h"
#include "tests/support/SffBuilder.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace scenetest;
using nodetest::MakeBox;
using nodetest::MakeNode;

std::string Narrow(const std::u16string& text) { return x::ToNarrow(text); }

// Only a backslash ends the directory part, and it is kept: data\levels\club.sff gives its first
// 12 characters, while levels/club/club.sff has no backslash and gives an empty levelDir. fileName
// keeps the path as passed.
TEST(SceneFile, LevelDirIsThePathUpToItsLastBackslash)
{
    const struct {
        std::u16string path, levelDir;
    } cases[] = {
        {u"scene\\scene.sff", u"scene\\"},
        {u"scene.sff", u""},
        {u"levels/club/club.sff", u""},
        {u"data\\levels\\club.sff", u"data\\levels\\"},
    };
    const Bytes empty = test::SffBuilder().Id(zo::SceneID).Close().Build();
    for (const auto& c : cases) {
        x::H<zo::Scene> scene = Loaded(empty, c.path);
        EXPECT_EQ(scene->levelDir, c.levelDir) << Narrow(c.path);
        EXPECT_EQ(scene->fileName, c.path);
    }
}

TEST(SceneFile, AFirstChunkOtherThanTheSceneIsRefusedAtItsEnd)
{
    // The node chunk is well formed, so the refusal is due to its place as the first chunk. The
    // offset is part of the expected text, so other sizes in the builder's bytes would change the
    // 9.
    const std::u16string error = SceneError(test::SffBuilder().Id(zo::NodeID).Close().Build());
    EXPECT_NE(error.find(u"SceneID expected"), std::u16string::npos) << Narrow(error);
    EXPECT_NE(error.find(u"fileOffset = 9"), std::u16string::npos) << Narrow(error);
    // Too short for an id, and a damaged header.
    EXPECT_FALSE(SceneError(test::SffBuilder().Build()).empty());
    EXPECT_NE(SceneError(test::SffBuilder().Version(99).Id(zo::SceneID).Close().Build()).find(u"Invalid version"),
              std::u16string::npos);
}

TEST(SceneFile, NodeFilesHoldOneNodeOfTheirKinds)
{
    test::SffBuilder splineFile;
    splineFile.Id(zo::SceneID).Id(zo::SplineNodeID).Id(zo::NameID).WideString(u"path").Close().Close();
    x::H<zo::Node> spline = LoadedNode(splineFile.Build());
    ASSERT_NE(dynamic_cast<zo::SplineNode*>(spline.GetPtr()), nullptr);
    EXPECT_EQ(spline->name, u"path");
    EXPECT_EQ(spline->GetParent(), nullptr);
    EXPECT_EQ(spline->GetScene(), nullptr);

    // What follows the node is never read.
    // 7 is no chunk's id.
    x::H<zo::Node> plain = LoadedNode(
        test::SffBuilder().Id(zo::SceneID).Id(zo::NodeID).Id(zo::NodeID).Close().Close().Id(7).Build());
    EXPECT_EQ(plain->GetClass()->GetName(), u"Node");
    EXPECT_EQ(plain->GetChildren().size(), 1u);

    // SceneID is accepted as the outer chunk but refused as the inner one. The exception is caught
    // here and not left to EXPECT_THROW, because its text has to be read; ADD_FAILURE is reached
    // only when the load succeeds.
    for (uint16_t id : {zo::LightID, zo::SceneID, zo::CellID}) {
        try {
            LoadedNode(test::SffBuilder().Id(zo::SceneID).Id(id).Close().Close().Build());
            ADD_FAILURE() << id;
        } catch (const x::Exception& e) {
            EXPECT_NE(e.GetText().find(u"MeshNodeID, NodeID, BoneNode or SplineNode expected"), std::u16string::npos)
                << Narrow(e.GetText());
        }
    }
    EXPECT_THROW(LoadedNode(test::SffBuilder().Id(zo::NodeID).Build()), x::Exception);
}

TEST(SceneFile, TheCameraMarkerReplacesTheCurrentCamera)
{
    nodetest::ScopedFrameCamera frame;
    zo::Camera* before = zo::Camera::current.Get();
    Loaded(test::SffBuilder().Id(zo::SceneID).Id(zo::NodeID).Close().Close().Build());
    EXPECT_EQ(zo::Camera::current.Get(), before);

    // The old camera gets a view unlike the default, so the later comparison with a default matrix
    // shows that the new camera does not inherit it.
    x::Matrix4x4 view;
    view.SetLookAt({1, 2, 3}, {0, 0, 0}, {0, 1, 0});
    before->SetView(view);
    // The camera marker has no close: of the two closes, the first ends the node and the second
    // the scene. The single child of the root shows that reading went on correctly after the
    // marker.
    x::H<zo::Scene> scene =
        Loaded(test::SffBuilder().Id(zo::SceneID).Id(zo::CameraID).Id(zo::NodeID).Close().Close().Build());
    ASSERT_TRUE(zo::Camera::current);
    EXPECT_NE(zo::Camera::current.Get(), before);
    EXPECT_EQ(zo::Camera::current->GetView(), x::Matrix4x4());
    EXPECT_EQ(scene->GetRoot()->GetChildren().size(), 1u);
}

// A club: nodes in both trees (one not saveable), two cells with boxes, a static node and
// a control, and a portal between them.
x::H<zo::Scene> Club()
{
    x::H<zo::Scene> scene(new zo::Scene);
    x::H<zo::Node> table = MakeNode(u"table", scene->GetRoot());
    MakeNode(u"ball", table.GetPtr())->SetCollider(MakeBox(0.1f).GetPtr());
    MakeNode(u"helper", scene->GetRoot())->saveable = false;
    MakeNode(u"floor", scene->GetStaticNode());

    x::H<zo::Cell> hall = MakeCell(u"hall", {{-5, 0, -5}, {5, 3, 5}});
    // The inner node is moved to x = 1, while the static node below gets a control of its own
    // without a matrix set here. After loading, the static node is expected at x = 1 too.
    hall->GetInnerNode()->SetControl(new zo::MatrixC);
    hall->GetInnerNode()->GetControl()->SetMatrix(nodetest::Translate(1, 0, 0));
    MakeNode(u"lamp", hall->GetInnerNode());
    hall->SetStaticNode(new zo::Node(hall.GetPtr()));
    hall->GetStaticNode()->MakeOwnControl();
    MakeNode(u"wall", hall->GetStaticNode());
    x::H<zo::Cell> bar = MakeCell(u"bar", {{5, 0, -5}, {9, 3, 5}});
    scene->AddCell(hall.GetPtr());
    scene->AddCell(bar.GetPtr());
    Join(*scene, hall.GetPtr(), bar.GetPtr(), {{5, 0, -1}, {5, 2, -1}, {5, 2, 1}});
    return scene;
}

// Club is saved to memory, loaded, and sent round once more. helper is not saveable and
// disappears; floor, a child of the static node, comes back as a child of the root, after table.
TEST(SceneFile, SavedAndLoadedAgainKeepsNodesCellsPortalsAndDepth)
{
    x::H<zo::Scene> club = Club();
    x::H<zo::Scene> again = Loaded(Saved(*club));
    EXPECT_EQ(ChildNames(again->GetRoot()), (std::vector<std::u16string>{u"table", u"floor"}));
    const zo::Node* table = again->GetRoot()->GetChildren()[0].GetPtr();
    ASSERT_EQ(ChildNames(table), std::vector<std::u16string>{u"ball"});
    EXPECT_NE(table->GetChildren()[0]->GetCollider(), nullptr);
    // The ball's collider is in the new scene's world.
    EXPECT_EQ(again->GetCollisionWorld()->GetStaticNodes().size(), 1u);

    ASSERT_EQ(again->GetCells().size(), 2u);
    const zo::Cell& hall = *again->GetCells()[0];
    EXPECT_TRUE(hall.boxLoaded);
    EXPECT_EQ(hall.box, (x::Box_<float>{{-5, 0, -5}, {5, 3, 5}}));
    EXPECT_EQ(ChildNames(hall.GetInnerNode()), std::vector<std::u16string>{u"lamp"});
    ASSERT_NE(hall.GetStaticNode(), nullptr);
    EXPECT_EQ(ChildNames(hall.GetStaticNode()), std::vector<std::u16string>{u"wall"});
    // The static node takes the inner node's placement.
    EXPECT_EQ(nodetest::Position(hall.GetStaticNode()->GetWorldMatrix()), (V3{1, 0, 0}));
    // The inner node reports no scene although its cell is in one, unlike the scene's root node,
    // so GetScene cannot be relied on for nodes in cells.
    EXPECT_EQ(hall.GetInnerNode()->GetScene(), nullptr);

    ASSERT_EQ(again->GetPortals().size(), 1u);
    const zo::Portal& portal = *again->GetPortals()[0];
    EXPECT_EQ(portal.cell1.Get(), again->GetCells()[0].GetPtr());
    EXPECT_EQ(portal.cell2.Get(), again->GetCells()[1].GetPtr());
    EXPECT_EQ(portal.points, (std::vector<V3>{{5, 2, 1}, {5, 2, -1}, {5, 0, -1}}));
    EXPECT_EQ(hall.GetPortals().size(), 1u);
    EXPECT_EQ(again->GetCells()[1]->GetPortals().size(), 1u);

    // A second round keeps the depth and turns the points back.
    x::H<zo::Scene> third = Loaded(Saved(*again));
    // floor now starts out as a child of the root and must stay one, not sink a level deeper with
    // each round.
    EXPECT_EQ(ChildNames(third->GetRoot()), (std::vector<std::u16string>{u"table", u"floor"}));
    EXPECT_EQ(third->GetPortals()[0]->points, (std::vector<V3>{{5, 0, -1}, {5, 2, -1}, {5, 2, 1}}));
}

TEST(SceneFile, APortalReadsItsPointsHeadFirstAndJoinsItsCells)
{
    test::SffBuilder b;
    b.Id(zo::SceneID).Label("a").Id(zo::CellID).Id(zo::BoxDID).Floats({0, 0, 0, 1, 1, 1}).Close().Close();
    b.Id(zo::PortalID).Int32(3).Vector(1, 0, 0).Vector(2, 0, 0).Vector(3, 0, 0).Reference("a").Reference("a").Close();
    b.Close();
    x::H<zo::Scene> scene = Loaded(b.Build());
    const zo::Portal& portal = *scene->GetPortals()[0];
    EXPECT_EQ(portal.points, (std::vector<V3>{{3, 0, 0}, {2, 0, 0}, {1, 0, 0}}));
    // Both sides the same cell: listed twice there.
    EXPECT_EQ(portal.cell1.Get(), scene->GetCells()[0].GetPtr());
    EXPECT_EQ(portal.cell2.Get(), scene->GetCells()[0].GetPtr());
    EXPECT_EQ(scene->GetCells()[0]->GetPortals().size(), 2u);

    // Each entry is malformed in one place, and its error names the check that must catch it. Some
    // entries end right after the bad id, because the reader has to throw there and needs no
    // closes. A count of 1000000 with no point data behind it must fail as a count.
    const struct {
        const char* what;
        Bytes bytes;
        std::u16string error;
    } damaged[] = {
        {"count beyond the bytes",
         test::SffBuilder().Id(zo::SceneID).Id(zo::PortalID).Int32(1000000).Close().Close().Build(),
         u"Invalid count"},
        {"another child",
         test::SffBuilder().Id(zo::SceneID).Id(zo::PortalID).Int32(0).Id(zo::NameID).Close().Close().Build(),
         u"Invalid child of Portal"},
        {"a cell box without close",
         test::SffBuilder().Id(zo::SceneID).Id(zo::CellID).Id(zo::BoxDID).Floats({0, 0, 0, 1, 1, 1}).Id(zo::NameID).Build(),
         u"CloseID not found"},
        // 999 is no chunk's id.
        {"a static node child",
         test::SffBuilder().Id(zo::SceneID).Id(zo::CellID).Id(zo::StaticNodesID).Id(999).Build(), u"Invalid child of staticNode"},
        {"a cell child", test::SffBuilder().Id(zo::SceneID).Id(zo::CellID).Id(999).Build(), u"Invalid child of Cell"},
    };
    for (const auto& c : damaged) {
        const std::u16string error = SceneError(c.bytes);
        EXPECT_NE(error.find(c.error), std::u16string::npos) << c.what << ": " << Narrow(error);
    }
}

TEST(SceneFile, APortalWhoseCellWasNotWrittenFailsTheSave)
{
    zo::Scene scene;
    x::H<zo::Cell> stray = MakeCell(u"stray", {});
    x::H<zo::Cell> kept = MakeCell(u"kept", {});
    scene.AddCell(kept.GetPtr());
    // The stray cell takes each side of the portal in turn. With first true it is cell1 and the
    // text names Cell1; with false it is cell2 and the text names Cell2.
    for (bool first : {true, false}) {
        zo::Scene other;
        other.AddCell(kept.GetPtr());
        Join(other, first ? stray.GetPtr() : kept.GetPtr(), first ? kept.GetPtr() : stray.GetPtr(), {});
        try {
            Saved(other);
            ADD_FAILURE();
        } catch (const x::Exception& e) {
            EXPECT_EQ(e.GetText(), first ? u"Cell1 Not Found - Invalid Cell::Save() code"
                                         : u"Cell2 Not Found - Invalid Cell::Save() code");
        }
    }
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector, which is why the caller asserts that its first read is not empty.
std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SceneFile, SavesOnlyInsideTheProgramsFoldersAndNeverHalfway)
{
    test::ScopedProgram<> program;
    const std::u16string folder = program->GetAppDataFolder();
    ASSERT_FALSE(folder.empty());
    x::H<zo::Scene> club = Club();
    club->fileName = folder + u"club.sff";
    zo::SaveSceneFile(club.GetPtr());
    const std::string native = x::file::NativePath(club->fileName);
    const std::vector<char> written = FileBytes(native);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(Loaded(Bytes(written.begin(), written.end()))->GetCells().size(), 2u);

    // A failing save leaves the old file as it was, and no temporary file beside it.
    x::H<zo::Cell> outside = MakeCell(u"outside", {});
    // outside was not added to the scene, so the save throws because of this portal.
    Join(*club, outside.GetPtr(), nullptr, {});
    EXPECT_THROW(zo::SaveSceneFile(club.GetPtr()), x::Exception);
    EXPECT_EQ(FileBytes(native), written);
    EXPECT_FALSE(std::filesystem::exists(native + ".tmp"));

    for (const std::u16string name : {u"/etc/club.sff", u"..\\..\\club.sff", u"c:\\club.sff", u""}) {
        zo::Scene scene;
        scene.fileName = name;
        EXPECT_THROW(zo::SaveSceneFile(&scene), x::Exception) << Narrow(name);
    }
    // A null scene is no error: an exception here would fail the test.
    zo::SaveSceneFile(nullptr);
}

} // namespace
