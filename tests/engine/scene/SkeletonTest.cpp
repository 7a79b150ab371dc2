/*
 * Builds skeletons from a bone tree and an XML animation list, then checks how channels bind to
 * bones, how the manager shares what it built and which file names it refuses. The lists are real
 * files in a temporary folder, while node files come from MadeTree, which makes trees in memory
 * and counts each request in Loads. The fixture replaces process-wide state (current folder, pack
 * manager, node file loader, skeleton manager) in SetUp and puts it back in TearDown, so two of
 * these tests cannot share a process at the same time. The last test drops the made loader and
 * reads a tree that it wrote itself.
 */
#include "tests/engine/scene/NodeFixtures.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TempFolder.h"

#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "base/xStr.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/anim/zoAnimC.h"
#include "engine/anim/zoCompoundAnimC.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoBoneNode.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoSkeletonManager.h"
#include "platform/os/pfFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Channels in name order: A (no file), B, C (the upper body only), D (a tree that does
// not match); the set itself has no file either.
constexpr const char* kBlender = R"(<AnimBlender>
    <Root>
        <AnimBlenderChannelSet name="All">
            <Channels>
                <AnimBlenderChannel name="D" filename="odd.sff"/>
                <AnimBlenderChannel name="C" filename="wave.sff" sets="Upper"/>
                <AnimBlenderChannel name="B" filename="walk.sff"/>
                <AnimBlenderChannel name="A" filename=""/>
            </Channels>
        </AnimBlenderChannelSet>
    </Root>
    <Sets>
        <BonesSet name="Upper">
            <bones>
                <Bone name="Head"/>
            </bones>
        </BonesSet>
    </Sets>
</AnimBlender>
)";

// A root bone with the children named; animation trees carry an animation control on
// every node.
x::H<zo::Node> Tree(bool animated, std::initializer_list<const char16_t*> children)
{
    // Animated nodes are plain nodes with a control, the others are bone nodes without one. A
    // control found on a bone after a build must therefore have come from binding the channels.
    auto make = [&](const char16_t* name) {
        x::H<zo::Node> node(animated ? new zo::Node : static_cast<zo::Node*>(new zo::BoneNode));
        node->name = name;
        if (animated)
            node->SetControl(x::H<zo::MatrixC>(new zo::AnimC).GetPtr());
        return node;
    };
    x::H<zo::Node> root = make(u"Root");
    // Bones are named by their path, as the bone sets read them.
    for (const char16_t* child : children)
        root->AddChild(make((u"Root\\" + std::u16string(child)).c_str()).GetPtr());
    return root;
}

// Requests per exact file name, failed ones included. The static outlives each test, so the counts
// carry over until they are cleared: SetUp does it, and a test may do it again to count from that
// point on.
std::map<std::u16string, int>& Loads()
{
    static std::map<std::u16string, int> loads;
    return loads;
}

// Takes the place of the node file reader. The request is counted before the name is looked at, so
// a name that ends in the exception counts too.
x::H<zo::Node> MadeTree(const std::u16string& name)
{
    ++Loads()[name];
    // Both spellings give the same tree, so that only the manager's key can tell the two skeletons
    // apart.
    if (name == u"chars\\skin.sff" || name == u"chars\\SKIN.sff")
        return Tree(false, {u"Head", u"Leg"});
    // No Leg here: this is what makes the tree differ from the skin's below the root.
    if (name == u"chars\\odd.sff")
        return Tree(true, {u"Head"});
    if (name == u"chars\\walk.sff" || name == u"chars\\wave.sff")
        return Tree(true, {u"Head", u"Leg"});
    throw x::Exception(u"no such file " + name);
}

class Skeletons : public testing::Test {
protected:
    void SetUp() override
    {
        // The old folder is read before the switch, because TearDown returns to it. The names in
        // the tests are relative, so the switch comes before anything is read.
        pf::GetCurrentFolder(previous_);
        ASSERT_EQ(pf::SetCurrentFolder(folder_.Native()), 0);
        folder_.MakeFolder("chars");
        folder_.Write("chars/list.xml", kBlender);
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        zo::SkeletonManager::SetNodeFileLoader(&MadeTree);
        Loads().clear();
    }
    // Also runs after tests that never installed a manager. The current folder is set back here
    // because folder_ is destroyed with the fixture, after TearDown, and Windows does not delete a
    // folder that is still current.
    void TearDown() override
    {
        zo::SkeletonManager::Remove();
        zo::SkeletonManager::SetNodeFileLoader(nullptr);
        x::g_PackManager.Reset();
        pf::SetCurrentFolder(previous_);
    }
    // The compound control that binding put on a bone; a bone with another control fails with its
    // name in the message.
    static zo::CompoundAnimC& Compound(zo::Node& node)
    {
        auto* compound = x::DynamicCast<zo::CompoundAnimC>(node.GetControl());
        EXPECT_NE(compound, nullptr) << x::ToNarrow(node.name);
        return *compound;
    }
    // The bone tree is the first child of the skeleton node, which is a node of its own above the
    // root bone. On a skeleton without children, at() throws.
    static zo::Node& Bones(zo::SkeletonNode& skeleton) { return *skeleton.GetChildren().at(0); }

    test::TempFolder folder_;
    std::string previous_;
};

// Channels with a file are numbered in name order, whatever their order in the list, and each bone
// has an entry at every index. A channel that does not move a bone shows as weight 0, with or
// without an animation in the entry.
TEST_F(Skeletons, ChannelsBindBoneByBoneAtTheirIndices)
{
    x::H<zo::SkeletonNode> skeleton = zo::SkeletonManager::BuildSkeleton(u"chars\\skin.sff", u"chars\\list.xml");
    zo::AnimBlender* blender = skeleton->GetBlender();
    ASSERT_NE(blender, nullptr);
    // A comes first by name but has no file: B takes the first index.
    EXPECT_EQ(blender->FindChannel(u"B")->GetIndex(), 0);
    EXPECT_EQ(blender->FindChannel(u"C")->GetIndex(), 1);
    EXPECT_EQ(blender->FindChannel(u"D")->GetIndex(), 2);
    EXPECT_EQ(skeleton->GetControl()->GetMatrix(), x::Matrix4x4::Identity);

    zo::Node& root = Bones(*skeleton);
    zo::Node& head = *root.GetChildren()[0];
    zo::Node& leg = *root.GetChildren()[1];
    struct Case {
        zo::Node* bone;
        std::vector<float> weights;   // channels B, C, D
        std::vector<bool> anims;
    };
    // Read by column: B moves all three bones (1, 1, 1), C only the head (0, 1, 0) and D only the
    // root (1, 0, 0).
    const Case cases[] = {
        // C excludes the root and the leg: their entries stay, with weight 0.
        {&root, {1, 0, 1}, {true, true, true}},
        {&head, {1, 1, 0}, {true, true, false}},   // D's tree does not match below its root
        {&leg, {1, 0, 0}, {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(x::ToNarrow(c.bone->name));
        zo::CompoundAnimC& compound = Compound(*c.bone);
        // Must hold before the loop, which asks for the entries 0 to 2.
        ASSERT_EQ(compound.GetAnimCount(), 3);
        EXPECT_EQ(compound.GetBlender().GetPtr(), blender);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(compound.GetAnimWeight(i), c.weights[size_t(i)]) << i;
            EXPECT_EQ(compound.GetAnimInfo(i)->m_pAnim != nullptr, c.anims[size_t(i)]) << i;
        }
    }
    // After the build the skeleton still names the channel with the last index.
    EXPECT_EQ(skeleton->GetBindingChannel(), blender->FindChannel(u"D"));
}

TEST_F(Skeletons, TheManagerCachesOneMasterPerKeyAndHandsOutClones)
{
    // Without a manager every call reads the files.
    x::H<zo::SkeletonNode> a = zo::SkeletonManager::CreateSkeleton(u"chars\\skin.sff", u"chars\\list.xml");
    x::H<zo::SkeletonNode> b = zo::SkeletonManager::CreateSkeleton(u"chars\\skin.sff", u"chars\\list.xml");
    EXPECT_EQ(Loads()[u"chars\\skin.sff"], 2);
    EXPECT_NE(a, b);

    // From here on CreateSkeleton builds once per key. Clearing the counts drops the loads of the
    // two calls above.
    zo::SkeletonManager::Install();
    Loads().clear();
    x::H<zo::SkeletonNode> first = zo::SkeletonManager::CreateSkeleton(u"chars\\skin.sff", u"chars\\list.xml");
    x::H<zo::SkeletonNode> second = zo::SkeletonManager::CreateSkeleton(u"chars\\skin.sff", u"chars\\list.xml");
    EXPECT_EQ(Loads()[u"chars\\skin.sff"], 1);
    // The animation trees are not read again for the second skeleton either.
    EXPECT_EQ(Loads()[u"chars\\walk.sff"], 1);
    zo::SkeletonManager& manager = *zo::SkeletonManager::Get();
    ASSERT_EQ(manager.masters.size(), 1u);
    // Even the call that caused the build got a clone, not the master.
    zo::SkeletonNode* master = manager.masters.begin()->second.GetPtr();
    EXPECT_EQ(manager.masters.begin()->first, u"chars\\skin.sff, chars\\list.xml");
    EXPECT_NE(first.GetPtr(), master);
    EXPECT_NE(second.GetPtr(), master);
    EXPECT_NE(first, second);

    // What one caller does stays out of the master and later clones.
    first->GetBlender()->FindChannel(u"B")->SetWeightNow(0.25f);
    Bones(*first).name = u"Changed";
    x::H<zo::SkeletonNode> third = zo::SkeletonManager::CreateSkeleton(u"chars\\skin.sff", u"chars\\list.xml");
    EXPECT_EQ(Bones(*third).name, u"Root");
    EXPECT_NE(third->GetBlender()->FindChannel(u"B")->GetWeight(), 0.25f);

    // Keys differing in case are different entries.
    zo::SkeletonManager::CreateSkeleton(u"chars\\SKIN.sff", u"chars\\list.xml");
    // The returned skeleton was not kept, yet its master stays in the map.
    EXPECT_EQ(manager.masters.size(), 2u);
    EXPECT_EQ(Loads()[u"chars\\SKIN.sff"], 1);

    // A failed build leaves an empty entry that the next call tries again.
    EXPECT_NE(test::ErrorText([] { zo::SkeletonManager::CreateSkeleton(u"chars\\none.sff", u"chars\\list.xml"); }),
              u"(no error)");
    EXPECT_NE(test::ErrorText([] { zo::SkeletonManager::CreateSkeleton(u"chars\\none.sff", u"chars\\list.xml"); }),
              u"(no error)");
    // MadeTree counts before it throws, so both failed calls show; a remembered failure would
    // leave 1 here.
    EXPECT_EQ(Loads()[u"chars\\none.sff"], 2);
}

// Clone gives a plain node with the same number of nodes. A copy that has to go on blending must
// come from CloneSkeleton, which copies the blender as well.
TEST_F(Skeletons, CloneSkeletonKeepsTheBlenderThatCloneDrops)
{
    x::H<zo::SkeletonNode> skeleton = zo::SkeletonManager::BuildSkeleton(u"chars\\skin.sff", u"chars\\list.xml");
    x::H<zo::Node> plain(static_cast<zo::Node*>(skeleton->Clone()));
    EXPECT_EQ(dynamic_cast<zo::SkeletonNode*>(plain.GetPtr()), nullptr);
    EXPECT_EQ(plain->CountNodes(), skeleton->CountNodes());

    x::H<zo::SkeletonNode> copy = skeleton->CloneSkeleton();
    ASSERT_NE(copy->GetBlender(), nullptr);
    EXPECT_NE(copy->GetBlender(), skeleton->GetBlender());
    // The copied bones blend with the copied blender.
    zo::Node& head = *Bones(*copy).GetChildren()[0];
    // Checked on a child and on the root: a bone still tied to the source's blender would ignore
    // weights set on the copy.
    EXPECT_EQ(Compound(head).GetBlender().GetPtr(), copy->GetBlender());
    EXPECT_EQ(Compound(Bones(*copy)).GetBlender().GetPtr(), copy->GetBlender());
}

// Such a list is no error: the skeleton is built with its bones, but they get no control and no
// animation file is read.
TEST_F(Skeletons, AnAnimationListThatIsNoBlenderGivesNoChannels)
{
    folder_.Write("chars/plain.xml", "<BonesSet name=\"x\"/>\n");
    x::H<zo::SkeletonNode> skeleton = zo::SkeletonManager::BuildSkeleton(u"chars\\skin.sff", u"chars\\plain.xml");
    EXPECT_EQ(skeleton->GetBlender(), nullptr);
    EXPECT_EQ(Bones(*skeleton).GetControl(), nullptr);
    // count() is used because operator[] would add the name to the map.
    EXPECT_TRUE(Loads().count(u"chars\\walk.sff") == 0);
}

TEST_F(Skeletons, FilesOutsideTheDataFoldersAreRefused)
{
    // Channel names in a list are looked up under chars, so the first .. only leaves chars and the
    // next two climb above the data folder. The error text is compared because MadeTree would
    // throw as well, with other words, if the name got that far.
    folder_.Write("chars/escape.xml", R"(<AnimBlender><Root><AnimBlenderChannel name="E" filename="..\..\..\etc\passwd"/></Root></AnimBlender>)");
    const std::u16string channel =
        test::ErrorText([] { zo::SkeletonManager::BuildSkeleton(u"chars\\skin.sff", u"chars\\escape.xml"); });
    EXPECT_NE(channel.find(u"outside the data folders"), std::u16string::npos) << x::ToNarrow(channel);
    EXPECT_NE(test::ErrorText([] { zo::SkeletonManager::BuildSkeleton(u"..\\..\\skin.sff", u"chars\\list.xml"); })
                  .find(u"outside the data folders"),
              std::u16string::npos);
}

// With no loader set, LoadNodeFile reads the file itself. The nodes must come back as bone nodes,
// with their path names unchanged.
TEST_F(Skeletons, TheSceneLoaderTakesABoneTreeFromTheScenePacks)
{
    zo::SkeletonManager::SetNodeFileLoader(nullptr);
    x::H<zo::Node> tree = Tree(false, {u"Head"});
    x::H<x::mStream> stream(new x::mStream);
    {
        // A node file holds its node inside the scene chunk.
        zo::SffWriter writer(stream.GetPtr(), u"chars\\bones.sff");
        writer.OpenChunk(zo::SceneID);
        tree->Save(writer);
        writer.CloseChunk();
    }
    folder_.Write("chars/bones.sff", std::vector<uint8_t>(stream->buffer, stream->buffer + stream->size));
    zo::RegisterMeshNodeKinds();
    x::H<zo::Node> read = zo::SkeletonManager::LoadNodeFile(u"chars\\bones.sff");
    ASSERT_NE(x::DynamicCast<zo::BoneNode>(read.GetPtr()), nullptr);
    ASSERT_EQ(read->GetChildren().size(), 1u);
    EXPECT_NE(x::DynamicCast<zo::BoneNode>(read->GetChildren()[0].GetPtr()), nullptr);
    EXPECT_EQ(read->GetChildren()[0]->name, u"Root\\Head");
}

} // namespace
