/*
 * Tests the pack that serves loose files from the current folder, and the finder that lists a
 * single folder. Each pack test makes a temporary folder current, fills it and only then creates
 * the pack, because names ending in .* are answered from an index taken at that moment and renewed
 * by Reload. Full names follow the folders as they change. Names that lead out of the folder are
 * refused, and each refusal is logged.
 */
#include "base/xPackFolder.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

using Index = std::map<std::u16string, std::vector<std::u16string>>;

TEST(Win32Pack, IndexHoldsEveryStemInLowerCaseAndNameOrder)
{
    // Comes before the pack, which is given no path and works on the current folder. Being
    // declared first it is also destroyed last, after the pack has gone.
    test::InTempFolder dir;
    dir.MakeFolder("Textures/Sub");
    dir.Write("Textures/Wood.TGA", std::string("tga"));
    dir.Write("Textures/wood.dds", std::string("dds"));
    dir.Write("Textures/Sub/x.txt", std::string("x"));
    dir.Write("a.b.c", std::string("abc"));
    dir.Write("noext", std::string("n"));
    const x::H<x::Win32Pack> pack(new x::Win32Pack);
    // The stem ends at the last dot, so a.b.c is kept under a.b.*, and noext has no dot and no
    // entry. Wood.TGA and wood.dds share one lower-case key, with dds sorted before tga.
    const Index expected = {
        {u"a.b.*", {u"a.b.c"}},
        {u"textures\\sub\\x.*", {u"textures\\sub\\x.txt"}},
        {u"textures\\wood.*", {u"textures\\wood.dds", u"textures\\wood.tga"}},
    };
    EXPECT_EQ(pack->GetIndex(), expected);
}

TEST(Win32Pack, StemsFollowTheSettingsAndNamesIgnoreCase)
{
    test::InTempFolder dir;
    dir.MakeFolder("Textures");
    dir.Write("Textures/Wood.TGA", std::string("tga"));
    dir.Write("Textures/wood.dds", std::string("dds"));
    const x::H<x::Win32Pack> pack(new x::Win32Pack);
    // Written after the pack was made, so the index of stems does not hold it.
    dir.Write("Textures/later.png", std::string("png"));

    x::ResourceTypeSettings none, tga, png;
    tga.AddExtension(u"tga");
    png.AddExtension(u"png");
    // For wood.* the candidates are wood.dds and then wood.tga. Without settings, or with settings
    // that list no extension, the first wins; the tga settings pass over dds, and the png settings
    // accept neither.
    struct Case {
        const char16_t* name;
        const x::ResourceTypeSettings* settings;
        const char* contents;
    } cases[] = {
        {u"TEXTURES\\WOOD.*", nullptr, "dds"},
        {u"textures\\wood.*", &none, "dds"},
        {u"textures\\wood.*", &tga, "tga"},
        {u"textures\\wood.*", &png, "(none)"},
        {u"textures\\WOOD.tga", &png, "tga"},      // a full name is taken as it is
        {u"textures\\later.png", nullptr, "png"},  // made after the scan: by full name only
        {u"textures\\later.*", nullptr, "(none)"},
        {u"textures\\missing.tga", nullptr, "(none)"},
        {u"textures", nullptr, "(none)"},            // a folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.name));
        EXPECT_EQ(test::Opened(*pack, c.name, c.settings), c.contents);
        // HasFile takes no settings, so it can only be compared where none are given: with png,
        // wood.* opens nothing although files with that stem exist.
        if (!c.settings) {
            EXPECT_EQ(pack->HasFile(c.name), std::string(c.contents) != "(none)");
        }
    }
}

// Full names are answered from the file index, which must follow what happens in the
// folders after the scan, in new folders too; stems change only with a reload.
TEST(Win32Pack, FullNamesFollowTheFoldersAfterTheScan)
{
    test::InTempFolder dir;
    dir.MakeFolder("Data");
    dir.Write("Data/Gone.txt", std::string("gone"));
    dir.Write("Data/old.txt", std::string("old"));
    const x::H<x::Win32Pack> pack(new x::Win32Pack);
    // From here to the Reload the folders change behind the pack's back: one file goes, one is
    // renamed, and a new folder appears with a file in it.
    std::filesystem::remove(dir.Native("Data/Gone.txt"));
    std::filesystem::rename(dir.Native("Data/old.txt"), dir.Native("Data/renamed.txt"));
    dir.MakeFolder("Data/Later");
    dir.Write("Data/Later/first.txt", std::string("first"));

    const struct {
        const char16_t* name;
        const char* contents;
    } beforeReload[] = {
        {u"data\\gone.txt", "(none)"},
        {u"data\\old.txt", "(none)"},
        {u"DATA\\RENAMED.TXT", "old"},
        {u"data\\later\\first.txt", "first"},
        {u"data/later/first.txt", "first"},    // either separator
        {u".\\data\\renamed.txt", "old"},      // a form the index does not keep
        {u"data\\later\\first.*", "(none)"},   // stems wait for the reload
    };
    for (const auto& c : beforeReload) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.name));
        EXPECT_EQ(test::Opened(*pack, c.name, nullptr), c.contents);
        EXPECT_EQ(pack->HasFile(c.name), std::string(c.contents) != "(none)");
    }
    // The folder made after the scan is watched from the first look on.
    dir.Write("Data/Later/second.txt", std::string("second"));
    EXPECT_EQ(test::Opened(*pack, u"data\\later\\second.txt", nullptr), "second");
    std::filesystem::remove(dir.Native("Data/Later/second.txt"));
    EXPECT_FALSE(pack->HasFile(u"data\\later\\second.txt"));

    // Rebuilds the stems, so first.* is found now although it was not before.
    pack->Reload();
    EXPECT_EQ(test::Opened(*pack, u"data\\later\\first.*", nullptr), "first");
    EXPECT_EQ(test::Opened(*pack, u"data\\renamed.txt", nullptr), "old");
}

TEST(Win32Pack, NamesOutsideTheFolderAreRefusedAndLogged)
{
    test::InTempFolder dir("game");
    dir.Write("secret.txt", std::string("s"));
    dir.Write("game/inside.txt", std::string("i"));
    const x::H<x::Win32Pack> pack(new x::Win32Pack);
    const std::u16string absolute = dir.Path(u"secret.txt");
    // Four ways out of game: one step up, a detour that still ends one step up, the same with a
    // forward slash, and an absolute path. The file exists each time, so a missing file cannot
    // explain the result.
    for (const std::u16string& name : {std::u16string(u"..\\secret.txt"), std::u16string(u"sub\\..\\..\\secret.txt"),
                                       std::u16string(u"../secret.txt"), absolute}) {
        SCOPED_TRACE(pf::Utf16ToUtf8(name));
        test::LogCapture log;
        EXPECT_FALSE(pack->OpenFile(name, nullptr));
        EXPECT_FALSE(pack->HasFile(name));
        // One line comes from OpenFile and one from HasFile, as each call reports its own refusal.
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_EQ(log.Lines()[0], u"^1Refused file name outside the data folders: '" + name + u"'\n");
    }
    test::LogCapture log;
    // A refused pattern still gives a finder, one that yields nothing, so the result can be used
    // without a null check.
    EXPECT_FALSE(pack->CreateFinder(u"..\\*")->Next());
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(pack->OpenFile(u"inside.txt", nullptr));
    EXPECT_FALSE(pack->OpenFile(u"", nullptr));
    // Still the one line from the finder: neither a good name nor an empty one is logged.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(Win32FileFinder, ListsOneFolderAndClosesItsSearchOnce)
{
    test::InTempFolder dir;
    dir.MakeFolder("data/Sub");
    dir.Write("data/a.txt", std::string("a"));
    dir.Write("data/B.TXT", std::string("b"));
    dir.Write("data/c.bin", std::string("c"));
    // Collects names into a set, since the order of the listing is not under test, and marks
    // folders with a slash. The extra Next checks that a finished finder stays finished.
    auto list = [](x::FileFinder& finder) {
        std::set<std::string> out;
        while (finder.Next())
            out.insert(pf::Utf16ToUtf8(finder.GetName()) + (finder.GetAttributes() & x::FileFinder::kFolder ? "/" : ""));
        EXPECT_FALSE(finder.Next());
        return out;
    };
    x::Win32FileFinder finder(u"DATA\\*.txt");
    EXPECT_EQ(list(finder), (std::set<std::string>{"a.txt", "B.TXT"}));
    finder.Begin(u"data\\*");
    finder.Begin(u"data\\*");   // twice without a Next: nothing to close
    // Sub is listed but not entered, and the entries . and .. do not appear.
    EXPECT_EQ(list(finder), (std::set<std::string>{"a.txt", "B.TXT", "c.bin", "Sub/"}));
    finder.Begin(u"");
    EXPECT_FALSE(finder.Next());
    finder.Begin(u"nowhere\\*");
    EXPECT_FALSE(finder.Next());
    {
        x::Win32FileFinder running(u"data\\*");
        EXPECT_TRUE(running.Next());   // destroyed while its search runs
    }
}

} // namespace
