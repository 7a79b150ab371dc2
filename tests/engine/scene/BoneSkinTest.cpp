/*
 * Checks bones and the skin they share: loading, saving, the skinning matrix, culling, rendering
 * and cloning. A skin keeps a table with one slot per bone index, and SetSkin enters the bone
 * there, so a bone's index has to be set first. The chunk tests build bytes by hand or with Saved,
 * load them through ReadBone and compare the bones that come back. The bind pose does not make the
 * round trip: it can be loaded, but a bone that was saved and loaded again has the identity.
 */
#include "tests/engine/scene/ChunkOutline.h"
#include "tests/engine/scene/MeshFixtures.h"
#include "tests/engine/scene/NodeFixtures.h"
#include "tests/engine/scene/sff/SffTestSupport.h"
#include "tests/support/ConsoleValuesTable.h"
#include "tests/support/ErrorText.h"
#include "tests/support/RecordingDebugPanel.h"
#include "tests/support/SffBuilder.h"

#include "engine/scene/zoBoneNode.h"
#include "engine/scene/zoMeshNode.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using nodetest::Translate;
using sfftest::Bytes;

// The bone is declared last and so destroyed first, while the reader it was loaded from still
// exists.
struct LoadedBone {
    std::unique_ptr<zo::SffReader> reader;
    x::H<zo::BoneNode> bone;
};

// LoadChunks starts behind the chunk id, so the id is read and checked here first.
LoadedBone ReadBone(const Bytes& bytes)
{
    zo::RegisterMeshNodeKinds();
    LoadedBone out{sfftest::ReaderOver(bytes), x::H<zo::BoneNode>(new zo::BoneNode)};
    out.reader->ReadChunkId();
    EXPECT_EQ(out.reader->GetChunkId(), zo::BoneNodeID);
    out.bone->LoadChunks(*out.reader);
    return out;
}

Bytes Saved(zo::Node& node)
{
    // The inner block ends the writer before the bytes are taken, so anything it writes on closing
    // is included.
    x::H<x::mStream> stream(new x::mStream);
    {
        zo::SffWriter writer(stream.GetPtr(), u"data\\a.sff");
        node.Save(writer);
    }
    return sfftest::Written(*stream);
}

zo::BoneNode* ChildBone(zo::Node& node, size_t i) { return x::DynamicCast<zo::BoneNode>(node.GetChildren()[i].GetPtr()); }

TEST(BoneChunks, TwoBonesShareOneSkinByReference)
{
    test::SffBuilder b;
    // This bone's chunk stays open, so the second bone lands inside it as a child; the last Close
    // of the next line ends it.
    b.Id(zo::BoneNodeID).Int32(3).Label("skin").Id(zo::SkinID).Int32(5).Close();
    b.Id(zo::BoneNodeID).Int32(1).Reference("skin").Close().Close();
    LoadedBone loaded = ReadBone(b.Build());
    zo::Skin* skin = loaded.bone->GetSkin();
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(loaded.bone->GetChildren().size(), 1u);
    zo::BoneNode* second = ChildBone(*loaded.bone, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetSkin(), skin);
    // The count is of filled slots, not of the table's five. The first bone is the first to enter,
    // 3, not the lowest index, 1.
    EXPECT_EQ(skin->GetBoneCount(), 2);
    EXPECT_EQ(skin->GetFirstBone(), 3);
    ASSERT_EQ(skin->GetBones().size(), 5u);
    EXPECT_EQ(skin->GetBones()[3], loaded.bone.GetPtr());
    EXPECT_EQ(skin->GetBones()[1], second);
    EXPECT_FALSE(skin->HasMesh());
}

TEST(BoneChunks, TakenAndOutsideIndicesStayOutOfTheTable)
{
    // Bones 0, 0 again, 5 and -1 on a table of two.
    test::SffBuilder b;
    b.Id(zo::BoneNodeID).Int32(0).Label("skin").Id(zo::SkinID).Int32(2).Close();
    // Slot 0 already belongs to the outer bone, and 5 and -1 lie outside slots 0 and 1. These
    // bones still load but get no slot, so the count stays at one.
    for (int32_t index : {0, 5, -1})
        b.Id(zo::BoneNodeID).Int32(index).Reference("skin").Close();
    b.Close();
    LoadedBone loaded = ReadBone(b.Build());
    zo::Skin& skin = *loaded.bone->GetSkin();
    EXPECT_EQ(skin.GetBoneCount(), 1);
    EXPECT_EQ(skin.GetBones()[0], loaded.bone.GetPtr());
    EXPECT_EQ(skin.GetBones()[1], nullptr);

    // A missing bone's matrix is the first bone's; an empty table gives the identity.
    loaded.bone->Bone = Translate(1, 2, 3);
    EXPECT_EQ(skin.GetMatrix(1), Translate(1, 2, 3));
    // 7 is past the table and -1 before it; both get the same answer as the empty slot 1 instead
    // of a read outside the array.
    EXPECT_EQ(skin.GetMatrix(7), Translate(1, 2, 3));
    EXPECT_EQ(skin.GetMatrix(-1), Translate(1, 2, 3));
    zo::Skin empty;
    EXPECT_EQ(empty.GetMatrix(0), x::Matrix4x4::Identity);
    EXPECT_EQ(empty.GetMatrix(-1), x::Matrix4x4::Identity);
}

TEST(BoneChunks, BadSkinsAndBonesFailWithTheReadersError)
{
    // The body writes what follows the bone's id and index. Chunks may stay open in it, because
    // reading has to fail before their end matters.
    struct Case {
        const char* name;
        std::function<void(test::SffBuilder&)> body;
        std::u16string error;
    };
    // 77 is no chunk's id.
    const Case cases[] = {
        {"negative table", [](test::SffBuilder& b) { b.Id(zo::SkinID).Int32(-1).Close(); }, u"Invalid size -1"},
        {"table too large", [](test::SffBuilder& b) { b.Id(zo::SkinID).Int32(65536).Close(); }, u"Invalid size 65536"},
        {"unknown child of the skin",
         [](test::SffBuilder& b) { b.Id(zo::SkinID).Int32(1).Id(77); }, u"Invalid child of Skin"},
        {"unknown child of the bone", [](test::SffBuilder& b) { b.Id(77); }, u"Invalid child of BoneNode"},
        {"pose cut short", [](test::SffBuilder& b) { b.Id(zo::MatrixDID).Floats({1, 0, 0}); }, u"Invalid size"},
        {"pose without close id", [](test::SffBuilder& b) {
             // All sixteen floats are present, so the failure comes from the id that follows them.
             b.Id(zo::MatrixDID);
             for (int i = 0; i < 16; ++i)
                 b.Float(0);
             b.Id(77);
         }, u"CloseID not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SffBuilder b;
        b.Id(zo::BoneNodeID).Int32(0);
        c.body(b);
        const std::u16string error = test::ErrorText([&] { ReadBone(b.Build()); });
        EXPECT_NE(error.find(c.error), std::u16string::npos) << x::ToNarrow(error);
    }
    // The largest table is taken.
    test::SffBuilder b;
    b.Id(zo::BoneNodeID).Int32(0).Id(zo::SkinID).Int32(65535).Close().Close();
    EXPECT_EQ(ReadBone(b.Build()).bone->GetSkin()->GetBones().size(), 65535u);
}

TEST(BoneChunks, TheBindPoseIsReadButNeverSaved)
{
    test::SffBuilder b;
    b.Id(zo::BoneNodeID).Int32(2).Id(zo::MatrixDID);
    // A scale of 2 with the translation (4, 6, 8) in the last row. The inverse has scale 0.5 and
    // translation (-2, -3, -4), so for x the product gives 4 * 0.5 - 2 = 0.
    const float pose[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 4, 6, 8, 1};
    for (float f : pose)
        b.Float(f);
    b.Close().Close();
    LoadedBone loaded = ReadBone(b.Build());
    x::Matrix4x4 expected;
    std::memcpy(&expected.m[0][0], pose, sizeof pose);
    EXPECT_EQ(loaded.bone->SkinPose, expected);
    const x::Matrix4x4 product = loaded.bone->SkinPose * loaded.bone->SkinPoseInv;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(product.m[i][j], i == j ? 1 : 0, 1e-6f);

    const Bytes saved = Saved(*loaded.bone);
    // This is also the outline of a bone that never had a pose, so nothing was written for it;
    // only the index survives the reload.
    EXPECT_EQ(scenetest::ChunkOutline(saved), "202(54)");
    LoadedBone again = ReadBone(saved);
    EXPECT_EQ(again.bone->index, 2);
    EXPECT_EQ(again.bone->SkinPose, x::Matrix4x4::Identity);
    EXPECT_EQ(again.bone->SkinPoseInv, x::Matrix4x4::Identity);
}

TEST(BoneChunks, SavedBonesWriteTheirSkinOnceAndNoPose)
{
    struct Case {
        const char* what;
        bool skin;
        bool child;   // a second bone under the first, on the same skin
        const char* outline;
    };
    // The skin adds 404 to the outline, and only once: the second bone has 20 in its place, which
    // loading must turn back into the same skin object.
    const Case cases[] = {
        {"a bone without a skin", false, false, "202(54)"},
        {"a bone with its skin", true, false, "202(404 54)"},
        {"two bones sharing a skin", true, true, "202(404 54 202(20 54))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x::H<zo::Skin> skin(new zo::Skin);
        skin->ResizeTable(4);
        x::H<zo::BoneNode> root(new zo::BoneNode), tip(new zo::BoneNode);
        root->index = 3;
        tip->index = 1;
        // Both poses differ from the identity, so a pose that was saved after all would show after
        // loading.
        root->SetSkinPose(Translate(1, 2, 3));
        tip->SetSkinPose(Translate(0, 4, 0));
        if (c.skin) {
            root->SetSkin(skin.GetPtr());
            // Without the child case tip still fills a slot, but it is not under root and so is
            // not saved.
            tip->SetSkin(skin.GetPtr());
        }
        if (c.child)
            root->AddChild(tip.GetPtr());
        const Bytes saved = Saved(*root);
        EXPECT_EQ(scenetest::ChunkOutline(saved), c.outline);

        LoadedBone back = ReadBone(saved);
        EXPECT_EQ(back.bone->index, 3);
        EXPECT_EQ(back.bone->SkinPose, x::Matrix4x4::Identity);
        ASSERT_EQ(back.bone->GetSkin() != nullptr, c.skin);
        if (c.skin) {
            EXPECT_EQ(back.bone->GetSkin()->GetBones().size(), 4u);
        }
        ASSERT_EQ(back.bone->GetChildren().size(), c.child ? 1u : 0u);
        if (c.child) {
            EXPECT_EQ(ChildBone(*back.bone, 0)->GetSkin(), back.bone->GetSkin());
            EXPECT_EQ(back.bone->GetSkin()->GetBoneCount(), 2);
        }
    }
}

TEST(BoneNodes, TheSkinningMatrixIsTheInverseBindPoseTimesTheWorld)
{
    x::H<zo::BoneNode> bone(new zo::BoneNode);
    bone->SetSkinPose(Translate(1, 0, 0));
    // The temporary handle keeps the control alive until the bone has taken it; from then on it is
    // reached through the bone.
    bone->SetControl(x::H<zo::MatrixC>(new nodetest::MovingC).GetPtr());
    bone->GetControl()->SetMatrix(Translate(4, 2, 0));
    bone->Update();
    // The inverse bind pose moves by (-1, 0, 0) and the world by (4, 2, 0), together (3, 2, 0).
    EXPECT_EQ(bone->GetBoneMatrix(), Translate(3, 2, 0));
}

TEST(BoneNodes, CulledBonesKeepTheirChildrenStill)
{
    struct Case {
        const char* name;
        float z;   // the camera sees z = 10, not z = -10
        bool cull, updateHidden;
        bool childMoves;
    };
    const Case cases[] = {
        {"culling off, outside", -10, false, false, true},
        {"culling on, inside", 10, true, false, true},
        {"culling on, outside", -10, true, false, false},
        {"culling on, outside, hidden children updated", -10, true, true, true},
    };
    nodetest::ScopedFrameCamera camera;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x::H<zo::BoneNode> bone(new zo::BoneNode);
        bone->SetWorldMatrix(Translate(0, 0, c.z));
        bone->SetCullUpdate(c.cull);
        bone->SetUpdateHiddenChildren(c.updateHidden);
        x::H<zo::Node> child(new zo::Node);
        child->SetControl(x::H<zo::MatrixC>(new nodetest::MovingC).GetPtr());
        // The control moves the child to y = 1, so its y tells whether the bone's update reached
        // it.
        child->GetControl()->SetMatrix(Translate(0, 1, 0));
        bone->AddChild(child.GetPtr());
        bone->Update();
        EXPECT_EQ(nodetest::Position(child->GetWorldMatrix()).y == 1, c.childMoves);
        bool self = true, children = true;
        bone->FrustumTest(self, children);
        // Updating hidden children does not make them visible: in the last case the child has
        // moved, yet both answers are false.
        EXPECT_EQ(self, !c.cull || c.z > 0);
        EXPECT_EQ(children, self);
    }
}

// Notes what a holder queues.
class NotingInstance : public zo::MeshInstance {
public:
    explicit NotingInstance(int* count) : count_(count) {}
    void AddToPipeline() override { ++*count_; }

private:
    // Not owned; the counter has to outlive the skin that keeps the instance.
    int* count_;
};

TEST(BoneNodes, BoneZeroQueuesTheSkinAndBonesDrawTheirDebugLines)
{
    test::ConsoleValuesTable values;
    values.SetBool(u"gfx:showSkeletons", true);
    values.SetBool(u"gfx:showSkeletonInitPoses", true);
    test::RecordingDebugPanel panel;
    int queued = 0;
    x::H<zo::Skin> skin(new zo::Skin);
    skin->ResizeTable(2);
    skin->AddInstance(x::H<zo::MeshInstance>(new NotingInstance(&queued)).GetPtr());
    x::H<zo::BoneNode> root(new zo::BoneNode), tip(new zo::BoneNode);
    // root keeps index 0 and is the one to queue the skin's instances. If tip queued them too, the
    // mesh would be drawn once per bone.
    tip->index = 1;
    root->SetSkin(skin.GetPtr());
    tip->SetSkin(skin.GetPtr());
    root->AddChild(tip.GetPtr());
    root->SetRenderMatrix(Translate(1, 0, 0));
    tip->SetRenderMatrix(Translate(1, 3, 0));
    tip->SkinPose = Translate(0, 0, 5);

    root->RenderSelf();
    EXPECT_EQ(queued, 1);
    EXPECT_TRUE(panel.lines.empty());   // no parent bone
    tip->RenderSelf();
    EXPECT_EQ(queued, 1);
    // The yellow line joins the render positions of parent and bone, the blue one their bind
    // poses. root's pose is the identity, so the blue line starts at the origin.
    ASSERT_EQ(panel.lines.size(), 2u);
    EXPECT_EQ(panel.lines[0].from, (x::Vector3_<float>{1, 0, 0}));
    EXPECT_EQ(panel.lines[0].to, (x::Vector3_<float>{1, 3, 0}));
    EXPECT_EQ(panel.lines[0].colour, (x::Color4_<float>{1, 1, 0, 1}));
    EXPECT_EQ(panel.lines[1].from, (x::Vector3_<float>{0, 0, 0}));
    EXPECT_EQ(panel.lines[1].to, (x::Vector3_<float>{0, 0, 5}));
    EXPECT_EQ(panel.lines[1].colour, (x::Color4_<float>{0, 0, 1, 1}));
}

TEST(BoneNodes, ClonedBonesShareOneCopiedSkin)
{
    x::H<zo::Skin> skin(new zo::Skin);
    skin->ResizeTable(3);
    x::H<zo::BoneNode> root(new zo::BoneNode), tip(new zo::BoneNode);
    root->index = 2;
    tip->index = 0;
    root->SetSkin(skin.GetPtr());
    tip->SetSkin(skin.GetPtr());
    root->AddChild(tip.GetPtr());

    x::H<zo::BoneNode> copy(static_cast<zo::BoneNode*>(root->Clone()));
    // Both cloned bones must share one new skin. A copy for each would split the table, and the
    // original's slots already belong to root and tip.
    zo::Skin* copied = copy->GetSkin();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, skin.GetPtr());
    EXPECT_EQ(ChildBone(*copy, 0)->GetSkin(), copied);
    EXPECT_EQ(copied->GetBoneCount(), 2);
    EXPECT_EQ(copied->GetBones()[2], copy.GetPtr());
    EXPECT_EQ(copied->GetBones()[0], ChildBone(*copy, 0));
    // The original table is untouched, and a dying bone leaves its slot.
    EXPECT_EQ(skin->GetBones()[2], root.GetPtr());
    // The tree held the last handle, so removal destroys the bone, which has to clear its slot or
    // the table would point to freed memory.
    copy->RemoveChild(ChildBone(*copy, 0));
    EXPECT_EQ(copied->GetBones()[0], nullptr);
}

} // namespace
