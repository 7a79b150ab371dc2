// Season and day-part textures: the category folders, the levels of the variants, the
// lookup hook with its switching textures, the process-wide index and the dump.
#include "tests/engine/devices/TextureFixture.h"

#include "base/xObjectXml.h"
#include "base/xml/xXmlDocument.h"
#include "engine/devices/zoSeasonAndDayTextureManager.h"

using test::TextureFixture;

namespace {

// Builds a season and day-part manager from an XML object file, lets it scan texture folders and
// checks which file each variant gets. Scan sorts the files into groups, one entry for each pair
// of season and day part, and a loaded group becomes a single texture whose switcher picks the
// entry at the process-wide index. The manager sets that index when its season or day part
// changes. Because the index outlives a test, it is zeroed on both sides of each one.
class SeasonTextureTest : public TextureFixture {
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        zo::SetTextureIndex(0);
    }
    void TearDown() override
    {
        // The manager is released before the base fixture is torn down, and its hook on texture
        // lookups goes with it.
        manager.Reset();
        zo::SetTextureIndex(0);
        TextureFixture::TearDown();
    }
    // A manager read from its object file, as the game makes it.
    void Make(const std::string& attributes)
    {
        // Seasons and DayParts hold quoted names, each followed by a space, inside a double-quoted
        // attribute. The quotes around DefaultFolder's value are only the XML attribute's own.
        folder.Write("manager.xml", "<SeasonAndDayTextureManager " + attributes + "/>");
        x::H<x::ManipulatedObject> object = x::LoadObject(u"manager.xml");
        // The cast gives null if the file produced another type, and the ASSERT then ends Make but
        // not the test that called it.
        manager = dynamic_cast<zo::SeasonAndDayTextureManager*>(object.GetPtr());
        ASSERT_TRUE(manager);
    }
    void MakeWinterSummer() { Make("Seasons=\"'winter' 'summer' \" DayParts=\"'day' 'night' \" DefaultFolder='default'"); }
    // The file of each entry of a group, season by season.
    std::vector<std::u16string> Files(const std::u16string& group)
    {
        std::vector<std::u16string> files;
        // An unknown group gives an empty list, which a comparison reports as a plain mismatch.
        auto found = manager->GetGroups().find(group);
        if (found != manager->GetGroups().end())
            for (const auto& entry : found->second->entries)
                files.push_back(entry.fileName);
        return files;
    }

    x::H<zo::SeasonAndDayTextureManager> manager;
};

TEST_F(SeasonTextureTest, PropertiesBuildTheFolderMapAndTheIndex)
{
    Make("Seasons=\"'winter' 'summer' \" DayParts=\"'day' 'night' \" DefaultFolder='default' CurSeason='summer' CurDayPart='night'");
    std::vector<std::u16string> folders;
    for (const auto& [name, category] : manager->GetFolderMap())
        folders.push_back(name);
    // The nine folders are the default, the two seasons, the two day parts and their four
    // combinations, walked in alphabetical order.
    EXPECT_EQ(folders, (std::vector<std::u16string>{u"day", u"default", u"night", u"summer", u"summer-day",
                                                     u"summer-night", u"winter", u"winter-day", u"winter-night"}));
    // The index is the season's position times the number of day parts plus the day part's
    // position: summer and night give 1 * 2 + 1 = 3, winter and night give 0 * 2 + 1 = 1.
    EXPECT_EQ(zo::GetTextureIndex(), 3);
    EXPECT_EQ(manager->GetSeason(), u"summer");
    manager->SetSeason(u"autumn");   // not in the list: nothing changes
    EXPECT_EQ(zo::GetTextureIndex(), 3);
    manager->SetSeason(u"winter");
    EXPECT_EQ(zo::GetTextureIndex(), 1);
    manager->SetDayPart(u"day");
    EXPECT_EQ(zo::GetTextureIndex(), 0);
    EXPECT_EQ(manager->GetDayPart(), u"day");
}

TEST_F(SeasonTextureTest, VariantsTakeTheBestMatchingFolder)
{
    MakeWinterSummer();
    folder.MakeFolder("textures/default");
    folder.MakeFolder("textures/Winter");   // capitals on disk are found
    folder.MakeFolder("textures/summer-night");
    folder.MakeFolder("textures/props/winter");   // below a folder of no category
    folder.Write("textures/default/wood.dds", "x");
    folder.Write("textures/Winter/wood.dds", "x");
    folder.Write("textures/summer-night/wood.dds", "x");
    folder.Write("textures/props/winter/crate.dds", "x");
    // The dump is compared line for line with the whole log, so earlier output has to go before
    // Scan writes it.
    program->lines.clear();
    manager->Scan(u"textures\\");
    // Entries run winter-day, winter-night, summer-day, summer-night. Only the last has a combined
    // folder; both winter entries use the season's folder, and summer-day, with neither, falls
    // back to the default one. The group's name is the path with the category folder taken out.
    EXPECT_EQ(Files(u"textures\\wood.dds"),
              (std::vector<std::u16string>{u"textures\\winter\\wood.dds", u"textures\\winter\\wood.dds",
                                           u"textures\\default\\wood.dds", u"textures\\summer-night\\wood.dds"}));
    // There is no default folder beneath props, so the summer entries stay empty instead of
    // borrowing a file from a higher level.
    EXPECT_EQ(Files(u"textures\\props\\crate.dds"),
              (std::vector<std::u16string>{u"textures\\props\\winter\\crate.dds",
                                           u"textures\\props\\winter\\crate.dds", u"", u""}));
    const std::vector<std::u16string> dump(program->lines.begin(), program->lines.end());
    EXPECT_EQ(dump, (std::vector<std::u16string>{
                        u"SeasonAndDayTextureManager Dump:\n",
                        u"    Group textures\\props\\crate.dds\n",
                        u"        winter-day: textures\\props\\winter\\crate.dds\n",
                        u"        winter-night: textures\\props\\winter\\crate.dds\n",
                        u"        summer-day: \n",
                        u"        summer-night: \n",
                        u"    Group textures\\wood.dds\n",
                        u"        winter-day: textures\\winter\\wood.dds\n",
                        u"        winter-night: textures\\winter\\wood.dds\n",
                        u"        summer-day: textures\\default\\wood.dds\n",
                        u"        summer-night: textures\\summer-night\\wood.dds\n",
                    }));
}

TEST_F(SeasonTextureTest, NamesWrittenWithCapitalsMatchNoFolder)
{
    Make("Seasons=\"'Winter' 'summer' \" DayParts=\"'day' 'night' \" DefaultFolder='default'");
    folder.MakeFolder("textures/winter");
    folder.Write("textures/winter/wood.dds", "x");
    manager->Scan(u"textures\\");
    // Folder names from disk are compared in lower case, but the names in the list are kept as
    // written, so 'Winter' cannot match even a folder called winter.
    EXPECT_TRUE(manager->GetGroups().empty());
}

TEST_F(SeasonTextureTest, ARequestForAnyVariantYieldsTheSwitchingTexture)
{
    MakeWinterSummer();
    folder.MakeFolder("textures/default");
    folder.MakeFolder("textures/winter");
    folder.Write("textures/default/sky.xml", "<control/>");
    folder.Write("textures/winter/sky.xml", "<control/>");
    manager->Scan(u"textures\\");

    x::H<zo::Texture> byFile, plain;
    zo::LoadTexture(byFile, u"textures\\winter\\sky.xml", false, true);
    ASSERT_TRUE(byFile);
    EXPECT_EQ(byFile->GetName(), u"");   // the switching texture, not the winter file
    // The resource is registered so that the winter path with a wildcard extension leads to the
    // switching texture too.
    zo::Resource* found = zo::ResourceControl::Instance()->Find(u"textures\\winter\\sky.*");
    EXPECT_EQ(found, static_cast<zo::Resource*>(byFile.GetPtr()));
    EXPECT_EQ(zo::FindSeasonTextureIndex(byFile.GetPtr()), 0);   // the set's first group

    auto* switcher = dynamic_cast<zo::FTextureSwitcher*>(byFile->GetAnimControl().GetActiveAnim());
    ASSERT_NE(switcher, nullptr);
    ASSERT_EQ(switcher->GetTextures().size(), 4u);
    EXPECT_EQ(switcher->GetTextures()[0]->GetName(), u"textures\\winter\\sky.xml");
    EXPECT_EQ(switcher->GetTextures()[2]->GetName(), u"textures\\default\\sky.xml");
    // The index is 0 here, winter and day; choosing summer makes it 1 * 2 + 0 = 2, the entry that
    // came from the default folder.
    EXPECT_EQ(switcher->GetCurrent(), switcher->GetTextures()[0].GetPtr());
    manager->SetSeason(u"summer");
    EXPECT_EQ(switcher->GetCurrent(), switcher->GetTextures()[2].GetPtr());
    zo::SetTextureIndex(9);   // beyond the list: no texture
    EXPECT_EQ(switcher->GetCurrent(), nullptr);

    // Once the manager is gone, names find their own files again.
    manager.Reset();
    // The switching texture is still held by its handle, but no set claims it any more, hence -1.
    EXPECT_EQ(zo::FindSeasonTextureIndex(byFile.GetPtr()), -1);
    zo::LoadTexture(plain, u"textures\\winter\\sky.xml", false, true);
    EXPECT_EQ(plain->GetName(), u"textures\\winter\\sky.xml");
}

TEST_F(SeasonTextureTest, BannerSwitcherFollowsTheIndex)
{
    zo::FTextureSwitcher switcher;
    // The count has to be set first, since SetTexture drops a position outside it, as it does
    // below with 5.
    switcher.SetTextureCount(2);
    x::H<zo::Texture> a = Made(), b = Made();
    switcher.SetTexture(0, a.GetPtr());
    switcher.SetTexture(1, b.GetPtr());
    switcher.SetTexture(5, a.GetPtr());   // ignored
    zo::SetTextureIndex(1);
    EXPECT_EQ(switcher.GetCurrent(), b.GetPtr());
    // A clone carries the textures along and reads the same process-wide index, so no manager is
    // needed for it to show the second one.
    x::H<zo::FBaseAnim<zo::Texture>> clone = switcher.Clone();
    EXPECT_EQ(clone->GetCurrent(), b.GetPtr());
}

} // namespace
