/*
 * Checks how a path with backslashes and loose case is matched to the names on disk. Matching goes
 * part by part, and the expected results need a file system that tells case apart.
 */
#include "platform/os/pfPath.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(ResolvePath, BackslashesAndAsciiCase)
{
    test::TempFolder dir;
    dir.MakeFolder("Data/Sub");
    dir.Write("Data/Sub/File.Txt", std::string("x"));
    const std::u16string root = dir.Path();
    // Dot parts and a trailing slash survive into the result; they are not collapsed.
    struct Case { std::u16string in; std::string out; } cases[] = {
        {u"Data\\Sub\\File.Txt", dir.Native("Data/Sub/File.Txt")},
        {u"data\\sub\\file.txt", dir.Native("Data/Sub/File.Txt")},
        {u"DATA/SUB/", dir.Native("Data/Sub/")},
        {u"data\\missing\\More\\x", dir.Native("Data/missing/More/x")},   // rest stays as spelled
        {u"data\\.\\sub\\..\\SUB\\file.TXT", dir.Native("Data/./Sub/../Sub/File.Txt")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pf::ResolvePath(root + c.in), c.out);
    EXPECT_EQ(pf::ResolvePath(u""), "");
}

TEST(ResolvePath, SeveralSpellingsPickTheFirstInByteOrder)
{
    test::TempFolder dir;
    dir.Write("readme", std::string("a"));
    dir.Write("README", std::string("b"));
    dir.Write("ReadMe", std::string("c"));
    // No file is spelled readMe, so byte order decides: 'R' (0x52) sorts before 'r' (0x72) and 'E'
    // before 'e', which puts README ahead of ReadMe and readme.
    EXPECT_EQ(pf::ResolvePath(dir.Path(u"readMe")), dir.Native("README"));
    EXPECT_EQ(pf::ResolvePath(dir.Path(u"readme")), dir.Native("readme"));   // as spelled first
}

TEST(ResolvePath, TheFoldFunctionDecidesBeyondAscii)
{
    test::TempFolder dir;
    dir.MakeFolder("\xC3\x89t\xC3\xA9");
    const std::u16string asked = dir.Path(u"\xE9T\xC9");
    // Without a fold that knows U+00C9 the name matches nothing and comes back as asked.
    EXPECT_EQ(pf::ResolvePath(asked), dir.Native("\xC3\xA9T\xC3\x89"));   // ASCII fold: no match
    auto fold = [](std::u16string_view s) {
        std::u16string out(s);
        for (char16_t& c : out)
            if ((c >= u'A' && c <= u'Z') || c == 0xC9)
                c = static_cast<char16_t>(c + 32);
        return out;
    };
    EXPECT_EQ(pf::ResolvePath(asked, fold), dir.Native("\xC3\x89t\xC3\xA9"));
}

} // namespace
