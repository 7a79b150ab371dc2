/*
 * Runs the string functions for backslash paths over tables of inputs and expected answers, then
 * tries NativePath and a file stream on a real folder. The string tests need no disk. The check of
 * names from data also writes to the log, so its test clears and counts the captured lines for
 * each case. The disk test builds its folders first, because the answers depend on which
 * components exist at the moment of the call.
 */
#include "base/xFileStream.h"
#include "base/xPath.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(Path, TakingAPathApart)
{
    // The extension comes without its dot and the folder keeps its final backslash, so folder +
    // name gives the path again in each row. In a.b\c the dot belongs to the folder and makes no
    // extension.
    struct Case { std::u16string path, name, extension, folder; } cases[] = {
        {u"a\\b\\c.txt", u"c.txt", u"txt", u"a\\b\\"},
        {u"c.txt", u"c.txt", u"txt", u""},
        {u"a\\", u"", u"", u"a\\"},
        {u"a.b\\c", u"c", u"", u"a.b\\"},
        {u"c.TXT", u"c.TXT", u"TXT", u""},
        {u"archive.tar.gz", u"archive.tar.gz", u"gz", u""},
        {u"noext", u"noext", u"", u""},
        {u"a/b.c", u"a/b.c", u"c", u""},        // '/' is an ordinary character here
        {u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(x::file::GetFileName(c.path), c.name);
        EXPECT_EQ(x::file::GetExtension(c.path), c.extension);
        EXPECT_EQ(x::file::ExtractPath(c.path), c.folder);
    }
}

TEST(Path, Normalize)
{
    // Everything up to the last ';' goes, and a '..' takes the component before it along:
    // a\b\c\..\..\d loses c, then b, and leaves a\d. A '..' with nothing left before it stays, as
    // in a\..\..\b.
    struct Case { const char16_t* in; std::u16string out; } cases[] = {
        {u"data;a\\b\\..\\c", u"a\\c"},
        {u"x;y;a\\b", u"a\\b"},
        {u"b\\..\\c", u"c"},
        {u"..\\x", u"..\\x"},
        {u"a\\..\\..\\b", u"..\\b"},
        {u"ab..\\c", u"ab..\\c"},
        {u"a\\b\\c\\..\\..\\d", u"a\\d"},
        {u"A\\.\\B//C", u"A\\.\\B//C"},          // nothing else changes
        {u"a/../b", u"a/../b"},
        {nullptr, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(x::file::NormalizePath(c.in), c.out) << (c.in ? std::string(c.out.begin(), c.out.end()) : "null");
}

TEST(Path, MatchMask)
{
    // In *x against axbx the first x is not the end of the name, so the match has to go back and
    // let '*' take more. A null mask accepts a name, but a null name fails even against '*'.
    struct Case { const char16_t* mask; const char16_t* name; bool match; } cases[] = {
        {u"*.dff", u"Pack.DFF", true},   {u"a?c", u"abc", true},     {u"a?c", u"ac", false},
        {u"*.*", u"readme", true},       {u"*x", u"axbx", true},     {u"a*", u"A", true},
        {u"*.html", u"log.htm", false},  {u"*", u"", true},          {u"?", u"", false},
        {u"*?", u"", false},             {u"a*b*c", u"aXbYbZc", true}, {u"a*b*c", u"aXbYbZ", false},
        {u"abc", u"abcd", false},        {u"abc", u"ab", false},     {u"*.TDMP", u"crash000.tdmp", true},
        {u"\xC9*", u"\xE9x", false},     // only ASCII letters fold
        {nullptr, u"anything", true},    {u"*", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mask ? std::string(c.mask, c.mask + std::char_traits<char16_t>::length(c.mask)) : "null"));
        EXPECT_EQ(x::file::MatchMask(c.mask, c.name), c.match);
    }
    EXPECT_TRUE(x::file::IsStemMask(u"ball.*"));
    EXPECT_FALSE(x::file::IsStemMask(u".*"));
    EXPECT_FALSE(x::file::IsStemMask(u"ball.x"));
}

TEST(Path, NamesFromDataStayInsideTheRoots)
{
    test::LogCapture log;
    // The depth must not drop below zero: a\..\..\x goes to 1, 0 and then above the root. Here '/'
    // separates components too. The length 3 keeps the null inside the string, where the literal
    // alone would end at it.
    struct Case { std::u16string name; bool inside; } cases[] = {
        {u"textures\\ball.dds", true},  {u"a\\..\\b", true},        {u"a\\.\\b", true},
        {u"..\\x", false},              {u"a\\..\\..\\x", false},   {u"a/../../x", false},
        {u"\\etc\\passwd", false},      {u"/etc/passwd", false},    {u"C:\\x", false},
        {u"", false},                   {u"x..\\y", true},          {std::u16string(u"a\0b", 3), false},
    };
    for (const Case& c : cases) {
        // Lines from earlier refusals would otherwise add up and break the count below.
        log.Clear();
        EXPECT_EQ(x::file::CheckDataName(c.name), c.inside) << std::string(c.name.begin(), c.name.end());
        EXPECT_EQ(log.Lines().size(), c.inside ? 0u : 1u);
    }
    x::file::CheckDataName(u"..\\evil");
    EXPECT_EQ(log.Lines().back(), u"^1Refused file name outside the data folders: '..\\evil'\n");
    // The four characters are a, null, b and a line feed; both control characters reach the log as
    // '?', so the name cannot break the line.
    x::file::CheckDataName(std::u16string(u"a\0b\n", 4));
    EXPECT_EQ(log.Lines().back(), u"^1Refused file name with a control character: 'a?b?'\n");
}

TEST(Path, PlainNamesAreTheFormTheSystemWrites)
{
    // Stricter than CheckDataName: a\..\b and a\.\b stay inside the roots and pass there, but fail
    // here.
    struct Case { std::u16string name; bool plain; } cases[] = {
        {u"textures\\ball.dds", true},  {u"sounds/hit.wav", true},    {u"x..\\y", true},
        {u"a\\..\\b", false},          {u"a\\.\\b", false},         {u"a\\\\b", false},
        {u"a//b", false},                {u"a\\", false},              {u"\\a", false},
        {u"C:\\x", false},              {u"", false},                 {std::u16string(u"a\0b", 3), false},
        {u"a\tb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        EXPECT_EQ(x::file::IsPlainDataName(c.name), c.plain);
    }
}

TEST(Path, TheDiskEdgeFindsComponentsWithoutRegardToCase)
{
    test::TempFolder dir;
    dir.MakeFolder("Effects/Pipeline");
    dir.Write("Effects/Pipeline/Pipeline.XML", std::string("<x/>"));
    const std::u16string root = dir.Path();

    EXPECT_EQ(x::file::NativePath(root + u"effects\\pipeline\\pipeline.xml"),
              dir.Native("Effects/Pipeline/Pipeline.XML"));
    // A file about to be made keeps its own name inside the folder that was found.
    EXPECT_EQ(x::file::NativePath(root + u"EFFECTS\\new.fx"), dir.Native("Effects/new.fx"));
    EXPECT_EQ(x::file::NativePath(root + u"\xC9tat\\a"), dir.Native("\xC3\x89tat/a"));

    dir.MakeFolder("\xC3\x89tat");   // the own case table folds beyond ASCII
    // The lookup has to see the folder made since the previous call, which found none and kept the
    // spelling it was given.
    EXPECT_EQ(x::file::NativePath(root + u"\xE9TAT\\a"), dir.Native("\xC3\x89tat/a"));

    x::fStream f(root + u"EFFECTS\\PIPELINE\\pipeline.xml", "rb");
    EXPECT_EQ(f.GetSize(), 4u);
}

} // namespace
