/*
 * Checks the chunk format from both ends: readers run over bytes from SffBuilder, and writers have
 * their output compared with such bytes. ReadChildren and Load read chunk ids until a close id,
 * register each object they make and take later references to it from the reader's table. Offsets
 * count from the start of the file, where a 7-byte header puts the first chunk at 7; ids take two
 * bytes and a reference six. Other tests bound counts and nesting and cover the writer's
 * positions, the builder's fields and the names in errors.
 */
#include "tests/engine/scene/sff/SffTestSupport.h"

#include "base/xException.h"
#include "base/xFileStream.h"
#include "platform/os/pfUtf8.h"
#include "script/console/zoConsolePrint.h"
#include "tests/support/ErrorText.h"
#include "tests/support/SffBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sfftest::At;
using sfftest::Bytes;
using test::SffBuilder;

// A shareable object of a test file, an effect chunk: one int32 and the close id. A negative
// value makes the chunk an object of another class, as the kind field of a collider
// chooses its class.
struct Shared : x::RefCount {
    int32_t value = 0;
};
// Registered like a Shared but of no use to Referenced<Shared>, so a reference to it has a target
// and still fails.
struct Other : x::RefCount {};

// What a test file holds: the shared objects in the order they were met.
struct Loaded {
    std::vector<x::H<Shared>> shared;
    int32_t nodes = 0;
};

// Chunk readers as the scene's classes write them: scenes and nodes hold children, an
// effect may stand as a reference.
void ReadChildren(zo::SffReader& reader, Loaded& out, const std::u16string& word)
{
    // Only a close id ends the loop normally. A stream that runs out or a chunk with no case here
    // leaves by an exception, which also unwinds the recursion of nested nodes.
    for (;;) {
        reader.ReadChunkId();
        switch (reader.GetChunkId()) {
        case zo::CloseID:
            return;
        case zo::EffectID: {
            // Referenced gives null when the effect stands here in full, and the stored object
            // when a reference led here; then no fields or close id follow and the case is done.
            // An object of another class makes it throw with the text passed in.
            if (Shared* shared = reader.Referenced<Shared>(u"Invalid child of " + word)) {
                out.shared.push_back(x::H<Shared>(shared));
                break;
            }
            int32_t value = 0;
            reader.GetStream() >> value;
            if (value < 0) {
                // Not added to out.shared: the reader's table alone keeps the object after this
                // handle goes, which is enough for a later reference to find it.
                x::H<Other> other(new Other);
                reader.RegisterObject(other.GetPtr());
                reader.ReadCloseId();
                break;
            }
            x::H<Shared> shared(new Shared);
            shared->value = value;
            // RegisterObject is given no position, so the reader takes that of the open chunk. The
            // call therefore belongs before ReadCloseId.
            reader.RegisterObject(shared.GetPtr());
            reader.ReadCloseId();
            out.shared.push_back(shared);
            break;
        }
        case zo::NodeID:
            ++out.nodes;
            ReadChildren(reader, out, u"Node");
            break;
        default:
            reader.ThrowChunkError(u"Invalid child of " + word);
        }
    }
}

Loaded Load(const Bytes& bytes)
{
    auto reader = sfftest::ReaderOver(bytes);
    reader->ReadChunkId();
    if (reader->GetChunkId() != zo::SceneID)
        reader->ThrowChunkError(u"Invalid child of file");
    // The handles in out keep the shared objects alive when the reader and its table go at the end
    // of this function.
    Loaded out;
    ReadChildren(*reader, out, u"Scene");
    return out;
}

std::u16string LoadError(const Bytes& bytes)
{
    return test::ErrorText([&] { Load(bytes); });
}

TEST(SffFile, HeaderAndEmptyScene)
{
    x::H<x::mStream> stream(new x::mStream);
    {
        zo::SffWriter writer(stream.GetPtr(), u"a.sff");
        writer.OpenChunk(zo::SceneID);
        writer.CloseChunk();
    }
    const Bytes empty = SffBuilder().Id(zo::SceneID).Close().Build();
    EXPECT_EQ(sfftest::Written(*stream), empty);
    // Three magic bytes, the version 100 in four, then the scene and close ids in two each, low
    // byte first: 3 + 4 + 2 + 2 = 11.
    EXPECT_EQ(empty, (Bytes{'s', 'f', 'f', 100, 0, 0, 0, 100, 0, 50, 0}));
    const Loaded loaded = Load(empty);
    EXPECT_TRUE(loaded.shared.empty());
    EXPECT_EQ(loaded.nodes, 0);

    auto reader = sfftest::ReaderOver(empty, u"scenes\\club\\room.sff");
    EXPECT_EQ(reader->GetFolder(), u"scenes\\club\\");
    EXPECT_EQ(sfftest::ReaderOver(empty, u"room.sff")->GetFolder(), u"");
}

TEST(SffFile, BrokenFilesFailWithTheirTexts)
{
    // An offset is where the stream stands after the read that was refused: a wrong first id ends
    // at 7 + 2 = 9, a wrong child of the scene at 11, and the missing close at 7 + 2 + 2 + 4 + 2 =
    // 17, behind the name id found in its place. A stream that ends too early gives its own text
    // without file name or offset. The magic is checked before the version, so the row with both
    // wrong reports the code at 3.
    struct Case {
        const char* what;
        Bytes bytes;
        std::u16string text;
    } cases[] = {
        {"version 99", SffBuilder().Version(99).Id(zo::SceneID).Close().Build(), u"Invalid version" + At(7)},
        {"sfx", SffBuilder().Magic("sfx").Id(zo::SceneID).Close().Build(), u"Invalid format code" + At(3)},
        {"sfx and a bad version", SffBuilder().Magic("sfx").Version(1).Build(), u"Invalid format code" + At(3)},
        {"header only", SffBuilder().Build(), u"fStreamException: endOfFile"},
        {"cut magic", Bytes{'s', 'f'}, u"fStreamException: endOfFile"},
        {"cut version", Bytes{'s', 'f', 'f', 100, 0}, u"fStreamException: endOfFile"},
        {"no scene close", SffBuilder().Id(zo::SceneID).Build(), u"fStreamException: endOfFile"},
        {"half an id", SffBuilder().Id(zo::SceneID).Byte(50).Build(), u"fStreamException: endOfFile"},
        {"not a scene", SffBuilder().Id(zo::NodeID).Close().Build(), u"#Node - Invalid child of file" + At(9)},
        {"unknown child",
         SffBuilder().Id(zo::SceneID).Id(zo::LightID).Close().Build(), u"#Light - Invalid child of Scene" + At(11)},
        {"nameless child",
         SffBuilder().Id(zo::SceneID).Id(zo::PVSNodeID).Close().Build(), u"#Unknown(205) - Invalid child of Scene" + At(11)},
        {"deeper child",
         SffBuilder().Id(zo::SceneID).Id(zo::NodeID).Id(zo::PortalID).Build(), u"#Portal - Invalid child of Node" + At(13)},
        {"close missing",
         SffBuilder().Id(zo::SceneID).Id(zo::EffectID).Int32(5).Id(zo::NameID).Build(), u"CloseID not found" + At(17)},
        {"cut reference",
         SffBuilder().Id(zo::SceneID).Id(zo::ReferenceID).Byte(7).Build(), u"fStreamException: endOfFile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pf::Utf16ToUtf8(LoadError(c.bytes)), pf::Utf16ToUtf8(c.text));
    }
}

TEST(SffFile, ReadsFromAFileThroughItsPositions)
{
    test::TempFolder dir;
    // Label notes the position where the next chunk starts, here 9, and Reference writes that
    // position, so the second effect must be the same object as the first.
    const Bytes bytes =
        SffBuilder().Id(zo::SceneID).Label("m").Id(zo::EffectID).Int32(9).Close().Reference("m").Close().Build();
    dir.Write("a.sff", bytes);
    x::H<x::Stream> file(new x::fStream(dir.Path(u"a.sff"), "rb"));
    zo::SffReader reader(file.GetPtr(), u"a.sff");
    Loaded out;
    reader.ReadChunkId();
    ReadChildren(reader, out, u"Scene");
    ASSERT_EQ(out.shared.size(), 2u);
    EXPECT_EQ(out.shared[0], out.shared[1]);
    EXPECT_EQ(out.shared[0]->value, 9);

    dir.Write("cut.sff", Bytes(bytes.begin(), bytes.end() - 1));
    x::H<x::Stream> cut(new x::fStream(dir.Path(u"cut.sff"), "rb"));
    EXPECT_EQ(test::ErrorText([&] {
                  zo::SffReader r(cut.GetPtr(), u"cut.sff");
                  Loaded ignored;
                  r.ReadChunkId();
                  ReadChildren(r, ignored, u"Scene");
              }),
              u"fStreamException: endOfFile");
}

// A material shared by two owners: in full once, then the 6 bytes 20, P.
TEST(SffReferences, AnObjectWrittenTwiceIsOneChunkAndAReference)
{
    x::H<x::mStream> stream(new x::mStream);
    x::H<Shared> material(new Shared);
    material->value = 42;
    {
        zo::SffWriter writer(stream.GetPtr(), u"a.sff");
        writer.OpenChunk(zo::SceneID);
        for (int owner = 0; owner < 2; ++owner) {
            writer.OpenChunk(zo::NodeID);
            if (!writer.WriteReference(material.GetPtr())) {
                // The position has to be taken before OpenChunk, because a reference names the
                // place of the chunk's id, not of its contents.
                const int32_t position = writer.Tell();
                writer.OpenChunk(zo::EffectID);
                writer.GetStream() << material->value;
                writer.CloseChunk();
                // From here on WriteReference knows this object. For the first owner it returned
                // false and wrote nothing, which is why the chunk above is written in full; for
                // the second it writes the reference itself.
                writer.RegisterObject(position, material.GetPtr());
            }
            writer.CloseChunk();
        }
        writer.CloseChunk();
    }
    const Bytes expected = SffBuilder()
                               .Id(zo::SceneID)
                               .Id(zo::NodeID).Label("P").Id(zo::EffectID).Int32(42).Close().Close()
                               .Id(zo::NodeID).Reference("P").Close()
                               .Close()
                               .Build();
    const Bytes written = sfftest::Written(*stream);
    ASSERT_EQ(written, expected);
    // The scene id lies at 7, the first node at 9 and the material at 11, which is the position
    // stored. Behind the reference come two close ids of two bytes each, so it fills the six bytes
    // that end 4 before the end.
    EXPECT_EQ(Bytes(written.end() - 10, written.end() - 4), (Bytes{20, 0, 11, 0, 0, 0}));

    const Loaded loaded = Load(written);
    ASSERT_EQ(loaded.shared.size(), 2u);
    EXPECT_EQ(loaded.shared[0].GetPtr(), loaded.shared[1].GetPtr());
    EXPECT_EQ(loaded.shared[0]->value, 42);
    EXPECT_EQ(loaded.nodes, 2);
}

TEST(SffReferences, ResolvedReferenceReportsTheChunkAndItsObject)
{
    const Bytes bytes =
        SffBuilder().Id(zo::SceneID).Label("P").Id(zo::EffectID).Int32(1).Close().Reference("P").Close().Build();
    auto reader = sfftest::ReaderOver(bytes);
    reader->ReadChunkId();
    reader->ReadChunkId();
    EXPECT_EQ(reader->GetChunkStart(), 9);
    x::H<Shared> shared(new Shared);
    reader->RegisterObject(shared.GetPtr());
    reader->GetStream() >> shared->value;
    reader->ReadCloseId();
    EXPECT_EQ(reader->GetReferencedObject(), nullptr);
    reader->ReadChunkId();
    // The id reported is that of the chunk referred to, not 20, so a switch over ids treats both
    // forms alike.
    EXPECT_EQ(reader->GetChunkId(), zo::EffectID);
    EXPECT_EQ(reader->GetReferencePosition(), 9);
    EXPECT_EQ(reader->GetReferencedObject(), shared.GetPtr());
    // A reference has no close id of its own: the next id belongs to the scene, and reading it
    // clears the referenced object.
    reader->ReadChunkId();
    EXPECT_EQ(reader->GetChunkId(), zo::CloseID);
    EXPECT_EQ(reader->GetReferencedObject(), nullptr);
}

// Whatever the reference names, unless an object was registered there earlier, it stays
// 20 and the chunk reader refuses it.
TEST(SffReferences, UnresolvedReferencesAreRefusedByTheirReader)
{
    // Offsets stand right behind the reference: directly in the scene it takes bytes 9 to 14,
    // hence 15. Position 11 inside a chunk is the effect's int32, and the reference to itself
    // names its own start, 9; neither has an object. The forward one points at 19, where nothing
    // is registered yet when it is read. In the last row position 9 does hold an object, but an
    // Other, so Referenced<Shared> refuses it.
    struct Case {
        const char* what;
        Bytes bytes;
        std::u16string text;
    } cases[] = {
        {"dangling",
         SffBuilder().Id(zo::SceneID).ReferenceTo(1000).Close().Build(), u"#Reference - Invalid child of Scene" + At(15)},
        {"negative",
         SffBuilder().Id(zo::SceneID).ReferenceTo(-7).Close().Build(), u"#Reference - Invalid child of Scene" + At(15)},
        {"into the header",
         SffBuilder().Id(zo::SceneID).ReferenceTo(0).Close().Build(), u"#Reference - Invalid child of Scene" + At(15)},
        {"inside a chunk",
         SffBuilder().Id(zo::SceneID).Id(zo::EffectID).Int32(0).Close().ReferenceTo(11).Close().Build(),
         u"#Reference - Invalid child of Scene" + At(23)},
        {"forward",
         SffBuilder().Id(zo::SceneID).Id(zo::NodeID).Reference("later").Close().Label("later").Id(zo::EffectID).Int32(0).Close().Close().Build(),
         u"#Reference - Invalid child of Node" + At(17)},
        {"to itself",
         SffBuilder().Id(zo::SceneID).Label("me").Reference("me").Close().Build(), u"#Reference - Invalid child of Scene" + At(15)},
        {"to a chunk nothing registered",
         SffBuilder().Id(zo::SceneID).Label("n").Id(zo::NodeID).Close().Reference("n").Close().Build(),
         u"#Reference - Invalid child of Scene" + At(19)},
        {"to an object of another class",
         SffBuilder().Id(zo::SceneID).Label("l").Id(zo::EffectID).Int32(-1).Close().Id(zo::NodeID).Reference("l").Close().Close().Build(),
         u"#Reference - Invalid child of Node" + At(25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pf::Utf16ToUtf8(LoadError(c.bytes)), pf::Utf16ToUtf8(c.text));
    }
}

// The table keeps what it registered until the reader dies: an object that its first
// owner dropped is still the one a later reference gives.
TEST(SffReferences, RegisteredObjectsLiveAsLongAsTheReader)
{
    const Bytes bytes = SffBuilder().Id(zo::SceneID).Label("P").Id(zo::EffectID).Close().Reference("P").Close().Build();
    auto reader = sfftest::ReaderOver(bytes);
    reader->ReadChunkId();
    reader->ReadChunkId();
    x::WH<Shared> watch;
    {
        x::H<Shared> dropped(new Shared);
        watch = dropped.GetPtr();
        reader->RegisterObject(dropped.GetPtr());
        reader->ReadCloseId();
    }
    ASSERT_TRUE(watch.Get());
    reader->ReadChunkId();
    EXPECT_EQ(reader->Referenced<Shared>(u"unused"), watch.Get());
    // With the block's handle gone the table is the last owner, so an object needed beyond the
    // reader must be held by a handle, as Loaded does.
    reader.reset();
    EXPECT_EQ(watch.Get(), nullptr);
}

TEST(SffFile, CloseIdsAndChunkErrors)
{
    auto reader = sfftest::ReaderOver(SffBuilder().Id(zo::CloseID).Id(zo::NameID).Build());
    EXPECT_EQ(pf::Utf16ToUtf8(test::ErrorText([&] { reader->ThrowChunkError(u"early"); })),
              pf::Utf16ToUtf8(u"#Undefined - early" + At(7)));
    reader->ReadCloseId();
    EXPECT_EQ(reader->GetChunkId(), zo::CloseID);
    // The refused id is consumed and stays the current one: the offset is 7 + 2 + 2 = 11 and the
    // chunk is reported as NameID.
    EXPECT_EQ(pf::Utf16ToUtf8(test::ErrorText([&] { reader->ReadCloseId(); })),
              pf::Utf16ToUtf8(u"CloseID not found" + At(11)));
    EXPECT_EQ(reader->GetChunkId(), zo::NameID);
}

TEST(SffFile, CountsAreBoundByTheBytesThatRemain)
{
    // A node chunk, then the count field, then 8 bytes.
    const auto reader = [](const SffBuilder& count) {
        // Works on a copy, so the row's builder stays as it is. The eight bytes are all that
        // remains behind the count, and the chunk id is read first so that errors name the node.
        SffBuilder b = count;
        auto r = sfftest::ReaderOver(b.Raw(Bytes(8, 0)).Build());
        r->ReadChunkId();
        return r;
    };
    // Two items of 4 bytes fill the 8 that remain, three would need 12. The huge row needs
    // 2147483647 * 12 = 25769803764 bytes, which cut to a signed 32-bit number is -12, so the
    // check must not wrap. A plain count is signed and a packed one is not, hence -1 in one text
    // and 4294967295 in the other. The plain field ends at 7 + 2 + 4 = 13; the largest packed
    // count takes seven bytes and ends at 16.
    struct Case {
        const char* what;
        SffBuilder field;
        bool packed;
        uint32_t bytesPerItem;
        std::u16string text;   // empty: the count is taken
    } cases[] = {
        {"fits", SffBuilder().Id(zo::NodeID).Int32(2), false, 4, u""},
        {"one too many", SffBuilder().Id(zo::NodeID).Int32(3), false, 4, u"#Node - Invalid count 3" + At(13)},
        {"negative", SffBuilder().Id(zo::NodeID).Int32(-1), false, 1, u"#Node - Invalid count -1" + At(13)},
        {"huge",
         SffBuilder().Id(zo::NodeID).Int32(0x7FFFFFFF), false, 12, u"#Node - Invalid count 2147483647" + At(13)},
        {"packed fits", SffBuilder().Id(zo::NodeID).PackedCount(8), true, 1, u""},
        {"packed beyond",
         SffBuilder().Id(zo::NodeID).PackedCount(0xFFFFFFFF), true, 1, u"#Node - Invalid count 4294967295" + At(16)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = reader(c.field);
        const std::u16string text = test::ErrorText([&] {
            if (c.packed)
                r->ReadPackedCount(c.bytesPerItem);
            else
                r->ReadCount(c.bytesPerItem);
        });
        EXPECT_EQ(pf::Utf16ToUtf8(text), pf::Utf16ToUtf8(c.text.empty() ? u"(no error)" : c.text));
    }

    // No count field this time: the position is 9 and 8 bytes follow. ExpectBytes only compares
    // and reads nothing, so the offset is still 9 in the errors that come after.
    auto r = reader(SffBuilder().Id(zo::NodeID));
    EXPECT_EQ(test::ErrorText([&] { r->ExpectBytes(8); }), u"(no error)");
    EXPECT_EQ(pf::Utf16ToUtf8(test::ErrorText([&] { r->ExpectBytes(9); })),
              pf::Utf16ToUtf8(u"#Node - Invalid size 9" + At(9)));
    // The stream's own count check, inside another library's reader, in the reader's form.
    EXPECT_EQ(pf::Utf16ToUtf8(test::ErrorText([&] { r->ReadFields([&] { r->GetStream().ExpectBytes(100); }); })),
              pf::Utf16ToUtf8(u"#Node - fStreamException: readError" + At(9)));
    // The end of the stream passes through ReadFields unchanged, while readError gets the chunk's
    // name and the offset.
    EXPECT_EQ(test::ErrorText([&] { r->ReadFields([] { throw x::fStreamException(x::fStreamException::endOfFile); }); }),
              u"fStreamException: endOfFile");
}

TEST(SffFile, NestingIsBounded)
{
    const auto nested = [](int depth) {
        SffBuilder b;
        for (int i = 0; i < depth; ++i)
            b.Id(zo::NodeID);
        for (int i = 0; i < depth; ++i)
            b.Close();
        return b.Build();
    };
    auto reader = sfftest::ReaderOver(nested(zo::SffReader::kMaxDepth));
    for (int i = 0; i < zo::SffReader::kMaxDepth; ++i)
        reader->ReadChunkId();
    EXPECT_EQ(reader->GetDepth(), zo::SffReader::kMaxDepth);
    for (int i = 0; i < zo::SffReader::kMaxDepth; ++i)
        reader->ReadCloseId();
    EXPECT_EQ(reader->GetDepth(), 0);

    // Through the chunk readers: the scene and 256 nodes inside it.
    const int deep = zo::SffReader::kMaxDepth;
    SffBuilder b;
    b.Id(zo::SceneID);
    for (int i = 0; i < deep; ++i)
        b.Id(zo::NodeID);
    // The scene counts as a level too, so the last node is number 257 and is refused as soon as
    // its id is read, at 7 + 2 + 256 * 2 = 521. No close ids are needed, since reading stops
    // there.
    const int32_t behind = b.Position();
    EXPECT_EQ(pf::Utf16ToUtf8(LoadError(b.Build())),
              pf::Utf16ToUtf8(u"#Node - Chunks nested deeper than 256" + At(behind)));
    // References and the camera marker open nothing.
    SffBuilder twice;
    twice.Id(zo::SceneID).Label("P").Id(zo::EffectID).Int32(0).Close().Reference("P").Reference("P").Close();
    EXPECT_EQ(LoadError(twice.Build()), u"(no error)");
}

// A stream that cannot tell its position.
class BlindStream : public x::Stream {
public:
    int32_t Read(void*, uint32_t) override { return 0; }
    int32_t Write(const void* source, uint32_t n) override
    {
        const auto* bytes = static_cast<const uint8_t*>(source);
        written.insert(written.end(), bytes, bytes + n);
        return static_cast<int32_t>(n);
    }
    Bytes written;
};

class Console : public zo::ConsoleOutput {
public:
    Console() { zo::SetConsoleOutput(this); }
    // Clears the global output, or later prints would reach a dead object. It does not bring back
    // an output set before, so use one Console at a time.
    ~Console() override { zo::SetConsoleOutput(nullptr); }
    bool IsShown() const override { return true; }
    void Print(const std::u16string& text) override { lines.push_back(text); }
    std::vector<std::u16string> lines;
};

TEST(SffWriter, AnUnknownPositionLeavesTheObjectUnregistered)
{
    Console console;
    x::H<BlindStream> stream(new BlindStream);
    x::H<Shared> object(new Shared);
    zo::SffWriter writer(stream.GetPtr(), u"a.sff");
    // Registering is refused with a console line instead of an exception. The object is then
    // unknown to WriteReference, which writes nothing, and a caller would write the object in full
    // again.
    writer.RegisterObject(writer.Tell(), object.GetPtr());
    EXPECT_EQ(console.lines, std::vector<std::u16string>{u"^1Error: Invalid filepos for reference object"});
    EXPECT_FALSE(writer.WriteReference(object.GetPtr()));
    EXPECT_EQ(stream->written, (Bytes{'s', 'f', 'f', 100, 0, 0, 0}));

    // A later registration replaces the earlier one.
    writer.RegisterObject(40, object.GetPtr());
    writer.RegisterObject(70, object.GetPtr());
    EXPECT_TRUE(writer.WriteReference(object.GetPtr()));
    EXPECT_EQ(Bytes(stream->written.end() - 6, stream->written.end()), (Bytes{20, 0, 70, 0, 0, 0}));
}

// The builder's fields are the stream's forms: both string forms read back as texts.
TEST(SffBuilderForms, StringsAndCountsReadBackThroughTheStream)
{
    const std::u16string longName(200, u'n');
    const Bytes bytes = SffBuilder()
                            .WideString(u"Ball\u00e9")
                            .AnsiString("cue")
                            .WideString(longName)
                            .AnsiString(std::string(300, 'a'))
                            .PackedCount(70000)
                            .Vector(1, 2, 3)
                            .Build();
    x::mStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    stream.position = 7;
    std::u16string a, b, c, d;
    stream >> a >> b >> c >> d;
    EXPECT_EQ(a, u"Ball\u00e9");
    EXPECT_EQ(b, u"cue");
    EXPECT_EQ(c, longName);
    EXPECT_EQ(d, std::u16string(300, u'a'));
    EXPECT_EQ(stream.ReadPackedCount(), 70000u);
    float x = 0, y = 0, z = 0;
    stream >> x >> y >> z;
    // This value and the empty rest show the width of the fields before: had one been read too
    // short or too long, the values behind it would shift.
    EXPECT_EQ(z, 3.0f);
    EXPECT_EQ(stream.Remaining(), 0u);
}

// A number with no name gets #Unknown and its decimal value, 0 and 65535 included, so an error
// text can be made for a chunk id the table does not know.
TEST(SffChunkNames, IdToString)
{
    struct Case {
        uint16_t id;
        const char16_t* name;
    } cases[] = {
        {zo::UndefinedID, u"#Undefined"},                       {zo::ReferenceID, u"#Reference"},
        {zo::CloseID, u"#Close"},                               {zo::VisibleRangeID, u"#Visible range"},
        {zo::SceneID, u"#Scene"},                               {zo::KDTreeNodeID, u"#KDTreeNode"},
        {zo::MorphMeshID, u"#MorphMesh"},                       {zo::CameraID, u"#Camera"},
        {zo::EffectID, u"#Effect"},                             {zo::PathConstraintID, u"#PathConstraint"},
        {zo::LightCID, u"#sffLightCID"},                        {zo::StaticMeshCollisionID, u"#StaticMeshCollision"},
        {zo::StaticNodesID, u"#StaticNodes"},                   {zo::MatrixDID, u"#MatrixDID"},
        {zo::BrokenLineID, u"#BrokenLine"},
        // Ids with a name in the code but none in the errors, and numbers no chunk has.
        {zo::PVSNodeID, u"#Unknown(205)"},                      {zo::PVSDataID, u"#Unknown(206)"},
        {0, u"#Unknown(0)"},                                    {2, u"#Unknown(2)"},
        {65535, u"#Unknown(65535)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(zo::IdToString(c.id), c.name);
    }
}

} // namespace
