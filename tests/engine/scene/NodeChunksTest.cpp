/*
 * Saves nodes to bytes, loads nodes from bytes, and compares the results, covering the chunk
 * layout, error texts and the props attribute. Written and Read are the two directions; hand-built
 * chunks stand in for the writer where a test needs odd or broken input. Props are handled while a
 * node loads: they may name an XML or scene file or hold inline XML, and what they yield is
 * attached to that node. Refused props show up as logged error lines, while broken chunks and
 * missing files throw.
 */
#include "tests/engine/scene/NodeFixtures.h"
#include "tests/engine/scene/sff/SffTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SffBuilder.h"
#include "tests/support/TempFolder.h"

#include "base/xException.h"
#include "base/xFileStream.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xStr.h"
#include "platform/os/pfFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace nodetest;
using sfftest::Bytes;

Bytes Written(zo::Node& node)
{
    x::H<x::mStream> stream(new x::mStream);
    {
        // The inner scope destroys the writer before the stream is read, so the bytes include
        // whatever closing the writer adds.
        zo::SffWriter writer(stream.GetPtr(), u"a.sff");
        node.Save(writer);
    }
    return sfftest::Written(*stream);
}

// The node of a file that holds one node chunk.
x::H<zo::Node> Read(const Bytes& bytes)
{
    auto reader = sfftest::ReaderOver(bytes);
    reader->ReadChunkId();
    // EXPECT rather than ASSERT, because a fatal check can only be used in a function returning
    // void. Loading errors pass through to the caller, which ErrorOf relies on.
    EXPECT_EQ(reader->GetChunkId(), zo::NodeID);
    x::H<zo::Node> node(new zo::Node);
    node->LoadChunks(*reader);
    return node;
}

// The attributes chunk with the pairs.
test::SffBuilder& Attributes(test::SffBuilder& b, std::initializer_list<std::pair<std::u16string, std::u16string>> pairs)
{
    // The count goes first, then the pairs in the order given, so a test controls which attribute
    // is read before which.
    b.Id(zo::AttributesID).Int32(int32_t(pairs.size()));
    for (const auto& [key, value] : pairs)
        b.WideString(key).WideString(value);
    return b.Close();
}

// The logged lines in the error colour.
size_t Errors(const test::LogCapture& log)
{
    return size_t(std::count_if(log.Lines().begin(), log.Lines().end(),
                                [](const std::u16string& line) { return line.starts_with(u"^1"); }));
}

std::u16string ErrorOf(const Bytes& bytes)
{
    try {
        Read(bytes);
    } catch (const x::Exception& e) {
        return e.GetText();
    }
    return u"(none)";
}

TEST(NodeChunks, RoundTripThroughTheWriter)
{
    x::H<zo::Node> root = MakeNode(u"root");
    root->maxName = u"scene\\root";
    root->type = u"table";
    root->lookAtCamera = true;
    x::H<zo::MatrixC> control(new zo::MatrixC);
    control->SetMatrix(Translate(1, 2, 3));
    root->SetControl(control.GetPtr());
    root->SetCollider(MakeBox(2).GetPtr());
    x::H<zo::NodeRange> range(new zo::NodeRange);
    // The range is held as squared distances: 4 and 100 stand for the distances 2 and 10, which
    // are what the file contains.
    range->min = 4, range->max = 100;
    root->SetVisibleRange(range.GetPtr());
    x::H<zo::Node> child = MakeNode(u"leg", root.GetPtr());
    child->SetLightFilter(u"warm");
    x::H<zo::Node> hidden = MakeNode(u"generated", root.GetPtr());
    // Leaving out this node must also leave out the saveable node below it, so one child comes
    // back, not two.
    hidden->saveable = false;
    MakeNode(u"under generated", hidden.GetPtr());

    const Bytes first = Written(*root);
    x::H<zo::Node> back = Read(first);
    EXPECT_EQ(back->name, u"root");
    EXPECT_EQ(back->maxName, u"scene\\root");
    EXPECT_EQ(back->type, u"table");
    EXPECT_TRUE(back->lookAtCamera);
    ASSERT_NE(back->GetControl(), nullptr);
    EXPECT_EQ(back->GetControl()->GetMatrix(), Translate(1, 2, 3));
    ASSERT_NE(back->GetCollider(), nullptr);
    EXPECT_EQ(back->GetCollider()->GetKind(), ce::Object::BoxKind);
    ASSERT_NE(back->GetVisibleRange(), nullptr);
    EXPECT_FLOAT_EQ(back->GetVisibleRange()->min, 4);
    EXPECT_FLOAT_EQ(back->GetVisibleRange()->max, 100);
    ASSERT_EQ(back->GetChildren().size(), 1u);   // the unsaveable subtree is left out
    EXPECT_EQ(back->GetChildren()[0]->GetLightFilterName(), u"warm");
    EXPECT_EQ(back->GetChildren()[0]->GetParent(), back.GetPtr());
    // Saving the loaded tree must give the same bytes, which also covers fields that are not
    // compared one by one above.
    EXPECT_EQ(Written(*back), first);

    x::H<zo::Node> nothing = MakeNode(u"x");
    nothing->saveable = false;
    x::H<x::mStream> empty(new x::mStream);
    { zo::SffWriter writer(empty.GetPtr(), u"a.sff"); }
    // An unsaveable root writes nothing, so the result equals a file whose writer was opened and
    // closed without a node.
    EXPECT_EQ(Written(*nothing), sfftest::Written(*empty));
}

TEST(NodeChunks, VisibleRangeKeepsSquaresAndWritesDistances)
{
    test::SffBuilder b;
    b.Id(zo::NodeID).Id(zo::VisibleRangeID).Floats({2, 10}).Close().Close();
    x::H<zo::Node> node = Read(b.Build());
    EXPECT_FLOAT_EQ(node->GetVisibleRange()->min, 4);
    EXPECT_FLOAT_EQ(node->GetVisibleRange()->max, 100);
    const Bytes out = Written(*node);
    test::SffBuilder range;
    range.Id(zo::VisibleRangeID).Floats({2, 10}).Close();
    const Bytes tail = range.Build();
    // The chunk is written last, before the node's close id.
    ASSERT_GT(out.size(), 14u);
    // The last 12 bytes of the range chunk are its 2-byte id, two 4-byte floats and a 2-byte close
    // id. The node's own close id adds 2, hence 14 from the end. The size check above keeps that
    // iterator inside the buffer.
    EXPECT_TRUE(std::equal(tail.end() - 12, tail.end(), out.end() - 14));
}

TEST(NodeChunks, EmptyTextsWriteOnlyTheSixPairs)
{
    x::H<zo::Node> node = MakeNode(u"");
    const Bytes out = Written(*node);
    auto reader = sfftest::ReaderOver(out);
    reader->ReadChunkId();
    ASSERT_EQ(reader->GetChunkId(), zo::NodeID);
    // The attributes chunk comes directly after the node id, which shows that empty texts get no
    // chunks of their own.
    reader->ReadChunkId();
    ASSERT_EQ(reader->GetChunkId(), zo::AttributesID);
    int32_t count = 0;
    reader->GetStream() >> count;
    EXPECT_EQ(count, 6);
    std::vector<std::u16string> keys;
    for (int i = 0; i < count; ++i) {
        std::u16string key, value;
        reader->GetStream() >> key >> value;
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"maxName", u"name", u"type", u"props", u"lookAtCamera", u"LightFilter"}));
}

TEST(NodeChunks, AttributesAfterTheTextChunksWin)
{
    test::SffBuilder b;
    b.Id(zo::NodeID).Id(zo::NameID).WideString(u"first").Close();
    b.Id(zo::PropertiesID).WideString(u"<NoSuchClass/>").Close();
    // The later name replaces the one from the name chunk. The unknown key colour is skipped
    // without a log line, and 0x10 is read as a number, whose nonzero value means true.
    Attributes(b, {{u"name", u"second"}, {u"colour", u"red"}, {u"lookAtCamera", u"0x10"}, {u"type", u"t"}});
    b.Close();
    test::LogCapture log;
    x::H<zo::Node> node = Read(b.Build());
    EXPECT_EQ(node->name, u"second");
    EXPECT_EQ(node->props, u"<NoSuchClass/>");   // stored, never loaded by the properties chunk
    EXPECT_TRUE(node->lookAtCamera);
    EXPECT_EQ(node->type, u"t");
    EXPECT_TRUE(log.Lines().empty());
}

TEST(NodeChunks, ReadingErrorsNameTheChunkFileAndOffset)
{
    struct Case {
        const char* what;
        std::function<void(test::SffBuilder&)> body;
        std::u16string error;
        int32_t offset;
    };
    // 77 is no chunk's id.
    const Case cases[] = {
        {"unknown id", [](test::SffBuilder& b) { b.Id(77); }, u"#Unknown(77) - Invalid child of Node", 11},
        {"collision type", [](test::SffBuilder& b) { b.Id(zo::CollisionID).Int32(5); }, u"unknown collision type", 15},
        {"bare reference",
         [](test::SffBuilder& b) { b.Id(zo::ReferenceID).Int32(999); }, u"#Reference - Invalid child of Node", 15},
        {"count beyond the bytes",
         [](test::SffBuilder& b) { b.Id(zo::AttributesID).Int32(1000); }, u"#Attributes - Invalid count 1000", 15},
    };
    // The offset is where reading stood when the error arose. The first id ends at 9 and a second
    // one at 11; a 4-byte value after it moves the position to 15. The count 1000 is refused right
    // after it is read, before any pair.
    for (const Case& c : cases) {
        test::SffBuilder b;
        b.Id(zo::NodeID);
        c.body(b);
        EXPECT_EQ(ErrorOf(b.Build()), c.error + sfftest::At(c.offset)) << c.what;
    }
    // ReadChunk itself answers false and reads nothing (77 is no chunk's id).
    test::SffBuilder b;
    b.Id(77).Close();
    auto reader = sfftest::ReaderOver(b.Build());
    reader->ReadChunkId();
    x::H<zo::Node> node(new zo::Node);
    EXPECT_FALSE(node->ReadChunk(*reader));
    // 9 is the position just after the id, so the refused chunk's contents are still unread for
    // the caller to deal with.
    EXPECT_EQ(reader->GetStream().Tell(), 9);
}

TEST(NodeChunks, ReferencedColliderIsCloned)
{
    test::SffBuilder b;
    // The label marks the first child, and the second child consists of nothing but a reference to
    // it. Both must end up with a box, but not with the same object.
    b.Id(zo::NodeID).Id(zo::NodeID).Label("box");
    b.Id(zo::CollisionID).Int32(0).Vector(0, 0, 0).Vector(1, 1, 1).Close().Close();
    b.Id(zo::NodeID).Reference("box").Close().Close();
    x::H<zo::Node> root = Read(b.Build());
    ASSERT_EQ(root->GetChildren().size(), 2u);
    ce::Object* first = root->GetChildren()[0]->GetCollider();
    ce::Object* second = root->GetChildren()[1]->GetCollider();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->GetKind(), ce::Object::BoxKind);
}

// Props files in a data folder that is the current folder, the disk as the only pack.
class NodeProps : public testing::Test {
protected:
    void SetUp() override
    {
        // Relative names in props are looked up from the current folder, so it has to be the
        // temporary one before a node loads. The pack manager is global and is released after each
        // test.
        pf::SetCurrentFolder(folder.Native());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    }
    void TearDown() override { x::g_PackManager.Reset(); }

    void WriteTree(const std::string& name, const std::u16string& props)
    {
        // Makes root, a, a1 below a, and b. The full path in a1's maxName shows later whether a
        // prefix reaches deeper levels, and the root's own maxName stays empty.
        x::H<zo::Node> root = MakeNode(u"");
        x::H<zo::Node> a = MakeNode(u"a", root.GetPtr());
        a->maxName = u"a";
        x::H<zo::Node> a1 = MakeNode(u"a1", a.GetPtr());
        a1->maxName = u"a\\a1";
        a1->props = props;
        MakeNode(u"b", root.GetPtr())->maxName = u"b";
        folder.Write(name, Written(*root));
    }

    x::H<zo::Node> WithProps(const std::u16string& props)
    {
        test::SffBuilder b;
        b.Id(zo::NodeID);
        // The maxName is the prefix that nodes loaded from a scene file should receive.
        Attributes(b, {{u"maxName", u"pre\\"}, {u"props", props}});
        b.Close();
        return Read(b.Build());
    }

    test::TempFolder folder;
    test::LogCapture log;
};

TEST_F(NodeProps, XmlFileInlineXmlAndTheSecondExtension)
{
    folder.Write("tracker.xml", "<CameraTracker/>");
    struct Case {
        std::u16string props;
        bool tracker;
        size_t errors;
    };
    const Case cases[] = {
        {u"TRACKER.XML \r\n", true, 0},
        {u"<CameraTracker/>", true, 0},
        {u"tracker.xml.bak", false, 0},          // neither file rule: inline XML, which is none
        {u"<MatrixC/>", false, 1},               // not something a node can hold
        {u"<Node name=\"inner\"/>", false, 0},   // a node becomes a child
    };
    for (const Case& c : cases) {
        log.Clear();
        // The first case has other letter case and trailing white space and must still find
        // tracker.xml. The bak name ends in neither extension, so it yields no control and no
        // error either. A MatrixC can be parsed but not attached, which logs one error.
        x::H<zo::Node> node = WithProps(c.props);
        EXPECT_EQ(node->GetNodeControl() != nullptr, c.tracker) << x::ToNarrow(c.props);
        EXPECT_EQ(Errors(log), c.errors) << x::ToNarrow(c.props) << log.Text();
        EXPECT_EQ(zo::Node::loadingNode, nullptr);
    }
    x::H<zo::Node> withChild = WithProps(u"<Node name=\"inner\"/>");
    ASSERT_EQ(withChild->GetChildren().size(), 1u);
    EXPECT_EQ(withChild->GetChildren()[0]->name, u"inner");
}

TEST_F(NodeProps, SceneFileChildrenMoveUnderTheNodeWithPrefixedMaxNames)
{
    WriteTree("parts.sff", u"");
    x::H<zo::Node> node = WithProps(u"Parts.SFF");
    ASSERT_EQ(node->GetChildren().size(), 2u);
    EXPECT_EQ(node->GetChildren()[0]->maxName, u"pre\\a");
    EXPECT_EQ(node->GetChildren()[0]->GetChildren()[0]->maxName, u"pre\\a\\a1");
    EXPECT_EQ(node->GetChildren()[1]->maxName, u"pre\\b");
    EXPECT_EQ(node->GetChildren()[0]->GetParent(), node.GetPtr());
    // Were the props kept, saving and loading again would fetch the file a second time and double
    // the children.
    EXPECT_TRUE(node->props.empty());
    // Saved, the moved nodes are ordinary children and the props attribute is empty.
    x::H<zo::Node> back = Read(Written(*node));
    // The four are the node itself and the moved a, a1 and b; the file's root is not carried over.
    EXPECT_EQ(back->CountNodes(), 4);
    EXPECT_TRUE(back->props.empty());
}

TEST_F(NodeProps, SelfInclusionTraversalAndMissingFilesAreRefused)
{
    WriteTree("loop.sff", u"");
    // The inner node names the file it sits in: loaded once, the inner reference refused.
    {
        test::SffBuilder b;
        b.Id(zo::NodeID).Id(zo::NodeID);
        Attributes(b, {{u"maxName", u"x\\"}, {u"props", u"loop2.sff"}});
        b.Close().Close();
        folder.Write("loop2.sff", b.Build());
    }
    log.Clear();
    x::H<zo::Node> node = WithProps(u"loop2.sff");
    // The outer load succeeds and brings in the inner node, whose own reference is then refused.
    // Exactly one error shows that the loading stopped there instead of going deeper.
    EXPECT_EQ(node->GetChildren().size(), 1u);
    ASSERT_EQ(Errors(log), 1u);
    EXPECT_NE(log.Text().find("includes itself"), std::string::npos);

    for (const std::u16string props : {u"..\\loop.sff", u"/etc/passwd.xml", u"c:\\x.sff", u"\\\\server\\a.sff",
                                       u"sub\\..\\loop.sff"}) {
        // These paths are refused with one logged error and the node still loads, unlike a missing
        // file, which throws. The last path leads back to the existing loop.sff, so it is the form
        // of the path that counts, not whether the file is there.
        log.Clear();
        x::H<zo::Node> refused = WithProps(props);
        EXPECT_TRUE(refused->GetChildren().empty()) << x::ToNarrow(props);
        EXPECT_EQ(Errors(log), 1u) << x::ToNarrow(props) << log.Text();
    }
    // A missing file passes its error on; loadingNode is null again all the same.
    EXPECT_THROW(WithProps(u"missing.sff"), x::Exception);
    EXPECT_THROW(WithProps(u"missing.xml"), x::Exception);
    EXPECT_EQ(zo::Node::loadingNode, nullptr);
}

} // namespace
