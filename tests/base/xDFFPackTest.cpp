/*
 * Tests how a DFF archive is parsed, indexed, searched and listed. Small helpers assemble archives
 * byte by byte for the malformed cases, while DffBuilder produces the well-formed ones; both are
 * written to a temporary folder and opened from there. Parsing happens in the pack's constructor,
 * so broken input shows as an exception from it. After that, lookups, opened files and finders
 * work on the index, which ignores case but keeps the stored spelling of names.
 */
#include "base/xDFFFile.h"
#include "base/xDFFFileFinder.h"
#include "base/xDFFPack.h"
#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "tests/base/xPackTestSupport.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using test::DffBuilder;

// The first vector is taken by value and extended, so the caller's own copy stays as it was and
// calls can be nested.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Goes through the memory stream's own operator, so the count has the byte layout the project's
// streams write.
std::vector<uint8_t> Int32(int32_t v)
{
    x::mStream out;
    out << v;
    return std::vector<uint8_t>(out.buffer, out.buffer + out.size);
}

// "DFF", version 3 and the top-level count.
std::vector<uint8_t> Header(int32_t count)
{
    return Concat(test::Bytes({'D', 'F', 'F', 3}), Int32(count));
}

// One entry with a one-unit name, size 0, offset 0 and the child count.
std::vector<uint8_t> Entry(int32_t children)
{
    // 0x81 is the name's length prefix, the high bit plus one unit, and 'n', 0 is that unit. The
    // entry takes 3 + 4 + 4 + 4 = 15 bytes.
    return Concat(Concat(test::Bytes({0x81, 'n', 0}), Concat(Int32(0), Int32(0))), Int32(children));
}

// Writes the archive under the given name and opens it. A second call with the same name in one
// folder would write over the first archive.
x::H<x::DFFPack> Open(const test::TempFolder& dir, const DffBuilder& builder, const char* name = "a.dff")
{
    dir.Write(name, builder.Build());
    return x::H<x::DFFPack>(new x::DFFPack(dir.Path(pf::Utf8ToUtf16(name))));
}

TEST(DFFPack, BrokenArchivesFailWithTheirTexts)
{
    test::TempFolder dir;
    // Builds 64 entries nested one inside the other, then a leaf. The counts are truthful
    // throughout, so depth alone is what gets this archive refused.
    std::vector<uint8_t> deep = Header(1);
    for (int i = 0; i < 64; ++i)
        deep = Concat(deep, Entry(1));
    deep = Concat(deep, Entry(0));

    // Selects the exact exception type and how its text is compared.
    enum Kind { Plain, Win, Stream };
    // Bad counts and cut data fail differently. Two entries claimed with 15 bytes left are refused
    // as a count. One entry cut inside its size field has a five-unit name, 1 + 10 + 2 = 13 bytes,
    // and gets past the count check to fail at the stream's end.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        Kind kind;
        std::u16string text;   // after "dff::" and the name for the header texts
    } cases[] = {
        {"magic", DffBuilder().Magic("DFG").Build(), Plain, u" - bad header"},
        {"version 2", DffBuilder().Version(2).Build(), Plain, u" - bad version (2)"},
        {"version 255", DffBuilder().Version(255).Build(), Plain, u" - bad version (255)"},
        {"negative top count", Header(-1), Win, u"dff:: - incorrect number of files (-1) ()"},
        {"count beyond the archive", Concat(Header(1000), Entry(0)), Win, u"dff:: - incorrect number of files (1000) ()"},
        {"huge count", Header(0x7FFFFFFF), Win, u"dff:: - incorrect number of files (2147483647) ()"},
        {"negative child count", Concat(Header(1), Entry(-5)), Win, u"dff:: - incorrect number of files (-5) ()"},
        {"nested too deep", deep, Win, u"dff:: - incorrect number of files (1) ()"},
        {"second entry missing", Concat(Header(2), Entry(0)), Win, u"dff:: - incorrect number of files (2) ()"},
        {"cut size", Concat(Header(1), test::Bytes({0x85, 'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0, 1, 0})), Stream, u"fStreamException: endOfFile"},
        {"cut child count", Concat(Header(1), test::Bytes({0x85, 'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0})), Stream, u"fStreamException: endOfFile"},
        {"cut version", test::Bytes({'D', 'F', 'F'}), Stream, u"fStreamException: endOfFile"},
        {"empty file", {}, Stream, u"fStreamException: endOfFile"},
        {"name longer than the archive", Concat(Header(1), test::Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0})), Stream, u"fStreamException: readError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("bad.dff", c.bytes);
        // The plain header errors include this full path, so their expected text is put together
        // at run time.
        const std::u16string name = dir.Path(u"bad.dff");
        try {
            x::DFFPack pack(name);
            ADD_FAILURE() << "opened";
        } catch (const x::Exception& e) {
            switch (c.kind) {
            case Plain:
                // The handler also catches derived types, so typeid is needed to tell a plain
                // exception from a WinException or a stream exception.
                EXPECT_EQ(typeid(e), typeid(x::Exception));
                EXPECT_EQ(e.GetText(), u"dff::" + name + c.text);
                break;
            case Win:
                EXPECT_EQ(typeid(e), typeid(x::WinException));
                EXPECT_EQ(e.GetText(), c.text);
                break;
            case Stream:
                EXPECT_EQ(typeid(e), typeid(x::fStreamException));
                EXPECT_EQ(e.GetText(), c.text);
                break;
            }
        }
    }
    // With no file to open, the failure is the open error, not one of the header errors above.
    EXPECT_THROW(x::DFFPack(dir.Path(u"missing.dff")), x::LightException);
}

TEST(DFFPack, IndexKeysAreLowerCaseWithStemsAndFolders)
{
    test::TempFolder dir;
    const auto pack = Open(dir, DffBuilder()
                                    .File(u"data\\a.txt", "hello")
                                    .File(u"data\\b.bin", "xy")
                                    .File(u"Textures\\Wood.DDS", "dds")
                                    .File(u"README", "r"));
    // A file is found by its full path and by its stem, the path with the extension replaced by
    // ".*". Folders have keys as well, and the upper-case query shows that the name asked for is
    // folded too.
    for (const char16_t* key : {u"data", u"data\\a.txt", u"data\\a.*", u"data\\b.bin", u"data\\b.*",
                                u"textures\\wood.dds", u"textures\\wood.*", u"TEXTURES\\WOOD.*", u"readme"}) {
        SCOPED_TRACE(pf::Utf16ToUtf8(key));
        EXPECT_NE(pack->Lookup(key, nullptr), nullptr);
    }
    EXPECT_EQ(pack->Lookup(u"data\\c.txt", nullptr), nullptr);
    EXPECT_EQ(pack->Lookup(u"readme.*", nullptr), nullptr);   // no dot, no stem

    const x::H<x::fStream> a = pack->OpenFile(u"DATA\\A.TXT", nullptr);
    ASSERT_TRUE(a);
    EXPECT_EQ(test::ReadAll(*a), "hello");
    EXPECT_EQ(a->GetFileName(), u"data\\a.txt");
    const x::H<x::fStream> wood = pack->OpenFile(u"textures\\wood.dds", nullptr);
    ASSERT_TRUE(wood);
    EXPECT_EQ(wood->GetFileName(), u"Textures\\Wood.DDS");   // the path as stored

    // Lookup finds the folder, but opening it or asking for it as a file does not.
    EXPECT_FALSE(pack->OpenFile(u"data", nullptr));   // a folder
    EXPECT_FALSE(pack->HasFile(u"data"));
    EXPECT_TRUE(pack->HasFile(u"data\\a.*"));
    EXPECT_TRUE(pack->HasFile(u"Data\\B.bin"));
    // A path without its extension is no key; the stem needs the ".*".
    EXPECT_FALSE(pack->HasFile(u"data\\a"));
}

TEST(DFFPack, StemsTakeTheFirstArchivedFileTheSettingsAccept)
{
    test::TempFolder dir;
    const auto pack = Open(dir, DffBuilder()
                                    .File(u"tex\\wood.tga", "tga")
                                    .File(u"tex\\wood.dds", "dds")
                                    .File(u"x\\y.d\\inner", "i")   // a folder of the stem x\y.*
                                    .File(u"x\\y.txt", "txt"));
    // An empty settings object accepts any file, just like a null pointer, but it does not skip a
    // folder that shares the stem.
    x::ResourceTypeSettings none, dds, png, txt;
    // Given in upper case although the archived file ends in .dds: extensions match regardless of
    // case.
    dds.AddExtension(u"DDS");
    png.AddExtension(u"png");
    txt.AddExtension(u"txt");
    // wood.tga is archived before wood.dds, so the stem yields "tga" until the settings demand
    // dds. For x\y.* the folder y.d comes first: no extensions gives nothing, while txt passes
    // over the folder and reaches y.txt.
    struct Case {
        const char16_t* name;
        const x::ResourceTypeSettings* settings;
        const char* contents;
    } cases[] = {
        {u"tex\\wood.*", nullptr, "tga"},
        {u"tex\\wood.*", &none, "tga"},
        {u"tex\\wood.*", &dds, "dds"},
        {u"tex\\wood.*", &png, "(none)"},
        {u"tex\\wood.dds", &png, "(none)"},   // exact names are checked too
        {u"x\\y.*", &none, "(none)"},         // the folder comes first
        {u"x\\y.*", &txt, "txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.name));
        EXPECT_EQ(test::Opened(*pack, c.name, c.settings), c.contents);
    }
}

TEST(DFFPack, FindersListOneFolderByMask)
{
    test::TempFolder dir;
    const auto pack = Open(dir, DffBuilder()
                                    .File(u"data\\a.txt", "a")
                                    .File(u"data\\b.bin", "b")
                                    .File(u"data\\sub\\c.txt", "c")
                                    .File(u"top.TXT", "t"));
    // Joins the names into one string, with a slash after folders, so that order and kind are
    // checked together.
    auto list = [&](const std::u16string& mask) {
        const x::H<x::FileFinder> finder = pack->CreateFinder(mask);
        std::string out;
        while (finder->Next())
            out += pf::Utf16ToUtf8(finder->GetName()) + (finder->GetAttributes() & x::FileFinder::kFolder ? "/ " : " ");
        EXPECT_FALSE(finder->Next());   // stays at the end
        EXPECT_EQ(finder->GetName(), u"");
        return out;
    };
    EXPECT_EQ(list(u"data\\*.txt"), "a.txt ");
    EXPECT_EQ(list(u"DATA\\*"), "a.txt b.bin sub/ ");
    EXPECT_EQ(list(u"nothing\\*.txt"), "");
    // "*.*" also matches data, which has no dot, and the listing stays in the top folder.
    EXPECT_EQ(list(u"*.*"), "data/ top.TXT ");
    EXPECT_EQ(list(u"*.txt"), "top.TXT ");
    // The ".." step is resolved before the lookup, so this lists data and not sub.
    EXPECT_EQ(list(u"data\\sub\\..\\*.bin"), "b.bin ");
    EXPECT_EQ(list(u"data\\a.txt\\*"), "");   // a file lists nothing

    x::DFFFileFinder finder(pack, u"data\\*");
    ASSERT_TRUE(finder.Next());
    // Beginning again in mid-listing drops the old position and folder: the next name comes from
    // sub.
    finder.Begin(u"data\\sub\\*");
    ASSERT_TRUE(finder.Next());
    EXPECT_EQ(finder.GetName(), u"c.txt");
    EXPECT_EQ(finder.GetAttributes(), 0u);
}

} // namespace
