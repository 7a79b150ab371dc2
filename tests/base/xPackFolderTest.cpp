#include "base/xPackFolder.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Index = std::map<std::u16string, std::vector<std::u16string>>;

TEST(Win32Pack, IndexHoldsEveryStemInLowerCaseAndNameOrder)
{
    test::InTempFolder dir;
    dir.MakeFolder("Textures/Sub");
    dir.Write("Textures/Wood.TGA", std::string("tga"));
    dir.Write("Textures/wood.dds", std::string("dds"));
    dir.Write("Textures/Sub/x.txt", std::string("x"));
    dir.Write("a.b.c", std::string("abc"));
    dir.Write("noext", std::string("n"));
    const x::H<x::Win32Pack> pack(new x::Win32Pack);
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
    dir.Write("Textures/later.png", std::string("png"));

    x::ResourceTypeSettings none, tga, png;
    tga.AddExtension(u"tga");
    png.AddExtension(u"png");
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
        if (!c.settings) {
            EXPECT_EQ(pack->HasFile(c.name), std::string(c.contents) != "(none)");
        }
    }
}

TEST(Win32Pack, NamesOutsideTheFolderAreRefusedAndLogged)
{
    test::InTempFolder dir("game");
    dir.Write("secret.txt", std::string("s"));
    dir.Write("game/inside.txt", std::string("i"));
    const x::H<x::Win32Pack> pack(new x::Win32Pack);
    const std::u16string absolute = dir.Path(u"secret.txt");
    for (const std::u16string& name : {std::u16string(u"..\\secret.txt"), std::u16string(u"sub\\..\\..\\secret.txt"),
                                       std::u16string(u"../secret.txt"), absolute}) {
        SCOPED_TRACE(pf::Utf16ToUtf8(name));
        test::LogCapture log;
        EXPECT_FALSE(pack->OpenFile(name, nullptr));
        EXPECT_FALSE(pack->HasFile(name));
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_EQ(log.Lines()[0], u"^1Refused file name outside the data folders: '" + name + u"'\n");
    }
    test::LogCapture log;
    EXPECT_FALSE(pack->CreateFinder(u"..\\*")->Next());
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(pack->OpenFile(u"inside.txt", nullptr));
    EXPECT_FALSE(pack->OpenFile(u"", nullptr));
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(Win32FileFinder, ListsOneFolderAndClosesItsSearchOnce)
{
    test::InTempFolder dir;
    dir.MakeFolder("data/Sub");
    dir.Write("data/a.txt", std::string("a"));
    dir.Write("data/B.TXT", std::string("b"));
    dir.Write("data/c.bin", std::string("c"));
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
