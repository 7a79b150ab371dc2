/*
 * Tests how the pack manager turns a requested name into a file. It tries the name as given in its
 * packs, in the order they were added, and then the bare file name under the search folders of the
 * current resource settings. The fixture gives a disk folder and an archive partly equal names but
 * different contents, so the text read back tells which pack answered. Separate tests cover the
 * settings on their own and the order in which archives are loaded.
 */
#include "base/xDFFPack.h"
#include "base/xException.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "tests/base/xPackTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

using test::DffBuilder;

TEST(ResourceTypeSettings, FoldersExtensionsAndPaths)
{
    x::ResourceTypeSettings settings;
    settings.AddFolder(u"effects\\pipeline\\");
    settings.AddFolder(u"effects");
    settings.AddExtension(u"FX");
    settings.AddExtension(u"fxh");
    EXPECT_EQ(settings.GetFolders(), (std::vector<std::u16string>{u"effects\\pipeline\\", u"effects\\"}));
    // Only the last part of the name is kept: lines.fx goes behind folder 1, effects\, and
    // some\where is lost.
    EXPECT_EQ(settings.MakePath(1, u"some\\where\\lines.fx"), u"effects\\lines.fx");
    try {
        // Two folders were added, so index 2 is the first one out of range.
        settings.MakePath(2, u"lines.fx");
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
    // The extension is what follows the last dot of the file name itself, compared without case.
    // So fx alone has none, and the dot in a.fx\b belongs to a folder.
    struct Case { const char16_t* name; bool accepted; } cases[] = {
        {u"a.fx", true}, {u"a.FXH", true}, {u"a.dds", false}, {u"fx", false}, {u"a.fx\\b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.name));
        EXPECT_EQ(settings.AcceptsExtension(c.name), c.accepted);
    }
    // An empty list of extensions means no filter, not that nothing is accepted.
    EXPECT_TRUE(x::ResourceTypeSettings().AcceptsExtension(u"anything"));
}

// The program's folder holds wood.tga under textures and both.txt; the archive holds
// wood.dds under textures, both.txt and other.txt.
struct PackManagerTest : ::testing::Test {
    // The files are written before the packs are made, because the folder pack indexes its stems
    // on creation.
    void SetUp() override
    {
        dir.MakeFolder("textures");
        dir.Write("textures/wood.tga", std::string("disk tga"));
        dir.Write("both.txt", std::string("disk both"));
        dir.Write("a.dff", DffBuilder()
                               .File(u"textures\\wood.dds", "archive dds")
                               .File(u"both.txt", "archive both")
                               .File(u"other.txt", "archive other")
                               .Build());
        folder = new x::Win32Pack;
        archive = new x::DFFPack(u"a.dff");
        manager = new x::PackManager;
        manager->AddPack(folder);
        // A null pack must be ignored; the tests count two packs afterwards, not three.
        manager->AddPack(nullptr);
        manager->AddPack(archive);
        textures = new x::ResourceTypeSettings;
        textures->AddFolder(u"textures");
        for (const char16_t* e : {u"bmp", u"jpg", u"tga", u"png", u"dds", u"ppm", u"dib", u"hdr", u"pfm", u"xml"})
            textures->AddExtension(e);
        // Differs from textures in its extensions, so that wood.* passes over the disk's wood.tga
        // and reaches the archive's wood.dds.
        ddsOnly = new x::ResourceTypeSettings;
        ddsOnly->AddFolder(u"textures\\");
        ddsOnly->AddExtension(u"dds");
    }

    std::string Open(const std::u16string& name)
    {
        const x::H<x::fStream> stream = manager->OpenFile(name);
        return stream ? test::ReadAll(*stream) : "(none)";   // as test::Opened does for a pack
    }

    void Requested(const std::u16string& name) { requested.push_back(name); }

    test::InTempFolder dir;
    x::H<x::Pack> folder, archive;
    x::H<x::PackManager> manager;
    x::H<x::ResourceTypeSettings> textures, ddsOnly;
    std::vector<std::u16string> requested;
};

TEST_F(PackManagerTest, NamesAreTriedInEveryPackThenUnderEachSearchFolder)
{
    EXPECT_EQ(manager->GetPacks().size(), 2u);
    EXPECT_EQ(Open(u"both.txt"), "disk both");   // the disk comes first
    EXPECT_EQ(Open(u"other.txt"), "archive other");
    EXPECT_EQ(Open(u"wood.*"), "(none)");         // no folders by default

    manager->SetResourceTypeSettings(textures);
    // Nothing matches wood.* at the top level, so textures\wood.* is tried next, and the folder
    // pack, which comes first, has wood.tga.
    EXPECT_EQ(Open(u"wood.*"), "disk tga");
    EXPECT_EQ(Open(u"elsewhere\\wood.dds"), "archive dds");   // the name's own folders go
    manager->SetResourceTypeSettings(ddsOnly);
    EXPECT_EQ(Open(u"wood.*"), "archive dds");
    EXPECT_EQ(manager->GetResourceTypeSettings(), ddsOnly);
    manager->SetResourceTypeSettings(nullptr);
    // Setting null brings back default settings rather than leaving none, so the getter still
    // returns an object.
    EXPECT_TRUE(manager->GetResourceTypeSettings());
    EXPECT_EQ(Open(u"wood.*"), "(none)");
}

TEST_F(PackManagerTest, FindNamesThePackAndTheNameFound)
{
    x::PackFileRef found;
    ASSERT_TRUE(manager->Find(u"other.txt", found));
    EXPECT_EQ(found.pack.Get(), archive.GetPtr());
    EXPECT_EQ(found.GetFileName(), u"other.txt");

    EXPECT_FALSE(manager->HasFile(u"wood.dds"));
    manager->SetResourceTypeSettings(ddsOnly);
    EXPECT_FALSE(manager->HasFile(u"wood.dds"));   // no search folders for HasFile
    // Find does use the search folders and reports the full name that matched, textures\wood.dds,
    // not the shorter one asked for.
    ASSERT_TRUE(manager->Find(u"wood.dds", found));
    EXPECT_EQ(found.pack.Get(), archive.GetPtr());
    EXPECT_EQ(found.GetFileName(), u"textures\\wood.dds");
    ASSERT_TRUE(manager->Find(u"both.txt", found));
    EXPECT_EQ(found.pack.Get(), folder.GetPtr());
    EXPECT_FALSE(manager->Find(u"missing.txt", found));
    EXPECT_TRUE(manager->HasFile(u"textures\\wood.*"));
}

TEST_F(PackManagerTest, EveryOpenFiresTheRequestedEventOnce)
{
    // Inside a TEST_F body, this points to a class derived from the fixture. The cast makes the
    // object's type match the class of the method pointer.
    manager->fileOpened.Connect(static_cast<PackManagerTest*>(this), &PackManagerTest::Requested);
    manager->SetResourceTypeSettings(textures);
    EXPECT_EQ(Open(u"missing.txt"), "(none)");
    EXPECT_EQ(Open(u"wood.*"), "disk tga");
    // The event carries the name as requested and comes once per open, whether or not the file is
    // found and however many folders and packs are tried.
    EXPECT_EQ(requested, (std::vector<std::u16string>{u"missing.txt", u"wood.*"}));
}

TEST_F(PackManagerTest, FinderYieldsEveryPacksMatchesInPackOrder)
{
    const x::H<x::FileFinder> finder = manager->CreateFinder(u"*.txt");
    std::vector<std::string> names;
    while (finder->Next())
        names.push_back(pf::Utf16ToUtf8(finder->GetName()));
    EXPECT_FALSE(finder->Next());
    // After the last match the finder holds no entry, so name and attributes read as empty rather
    // than keeping those of other.txt.
    EXPECT_EQ(finder->GetName(), u"");
    EXPECT_EQ(finder->GetAttributes(), 0u);
    ASSERT_EQ(names.size(), 3u);
    // A name held by two packs is listed twice, since the finder does not merge duplicates.
    EXPECT_EQ(names[0], "both.txt");   // the folder's one match, then the archive's in order
    EXPECT_EQ(names[1], "both.txt");
    EXPECT_EQ(names[2], "other.txt");

    // Begin restarts the same finder over all the packs. Sets are compared because the order
    // within a folder is not the point here.
    finder->Begin(u"textures\\*");
    std::set<std::pair<std::string, uint32_t>> entries;
    while (finder->Next())
        entries.insert({pf::Utf16ToUtf8(finder->GetName()), finder->GetAttributes()});
    EXPECT_EQ(entries, (std::set<std::pair<std::string, uint32_t>>{{"wood.tga", 0}, {"wood.dds", 0}}));
    finder->Begin(u"*");
    bool sawFolder = false;
    while (finder->Next())
        sawFolder |= finder->GetName() == u"textures" && finder->GetAttributes() == x::FileFinder::kFolder;
    EXPECT_TRUE(sawFolder);
}

TEST_F(PackManagerTest, LoadLogListsEveryFileOpened)
{
    {
        // The argument turns the load log on. The block ends this manager's life before load.log
        // is read back, while the packs live on in the fixture's handles.
        const x::H<x::PackManager> logging(new x::PackManager(true));
        logging->AddPack(folder);
        logging->AddPack(archive);
        logging->SetResourceTypeSettings(textures);
        EXPECT_TRUE(logging->OpenFile(u"wood.*"));
        logging->SetResourceTypeSettings(nullptr);
        EXPECT_TRUE(logging->OpenFile(u"OTHER.TXT"));
        EXPECT_FALSE(logging->OpenFile(u"missing"));
    }
    const std::vector<uint8_t> bytes = dir.Read("load.log");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    std::u16string text;
    // Skips the two bytes of the mark and joins each pair with the low byte first, so 22 00
    // becomes 0x0022, a quotation mark.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    // The log opens with an empty entry. After it come the names under which files were found, so
    // OTHER.TXT shows as other.txt, and the failed open of missing leaves no line.
    EXPECT_EQ(text, u"\"\"\r\n\"textures\\wood.tga\"\r\n\"other.txt\"\r\n");

    EXPECT_TRUE(manager->OpenFile(u"both.txt"));   // a manager without logging adds nothing
    EXPECT_EQ(dir.Read("load.log"), bytes);
}

TEST(LoadDffPacks, ArchivesComeInTheOrderOfTheirNames)
{
    test::InTempFolder dir;
    dir.Write("a.dff", DffBuilder().File(u"same.txt", "from a").File(u"only-a", "a").Build());
    dir.Write("B.dff", DffBuilder().File(u"same.txt", "from B").Build());
    dir.Write("c.DFF", DffBuilder().File(u"same.txt", "from c").Build());
    // Matches the pattern by name but is a folder, so it must not be loaded as an archive.
    dir.MakeFolder("folder.dff");
    const x::H<x::PackManager> manager(new x::PackManager);
    x::LoadDffPacks(manager.GetPtr());
    x::LoadDffPacks(nullptr);
    std::vector<std::u16string> order;
    // The downcast is valid because LoadDffPacks is the only source of packs for this manager.
    for (const x::H<x::Pack>& pack : manager->GetPacks())
        order.push_back(static_cast<x::DFFPack*>(pack.GetPtr())->GetArchiveName());
    // Names are compared by character code: B is 0x42, a is 0x61 and c is 0x63, so the capital
    // comes first. The first archive wins for same.txt.
    EXPECT_EQ(order, (std::vector<std::u16string>{u"B.dff", u"a.dff", u"c.DFF"}));
    const x::H<x::fStream> same = manager->OpenFile(u"same.txt");
    ASSERT_TRUE(same);
    EXPECT_EQ(test::ReadAll(*same), "from B");
    EXPECT_TRUE(manager->OpenFile(u"only-a"));

    // Four bytes are enough, the letters DFF and a version byte of 2. The error leaves
    // LoadDffPacks instead of the archive being skipped.
    dir.Write("d.dff", std::string("DFF\x02"));
    const x::H<x::PackManager> other(new x::PackManager);
    try {
        x::LoadDffPacks(other.GetPtr());
        FAIL();
    } catch (const x::Exception& e) {
        EXPECT_EQ(e.GetText(), u"dff::d.dff - bad version (2)");
    }
}

} // namespace
