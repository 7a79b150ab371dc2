// The room's banners: the texture hook on the registry's look-up, one switchable texture
// a banner name whatever its letter case, the club folders' slots in the order the
// finder gives them, and the slot a club's name selects.
#include "tests/engine/devices/TextureFixture.h"

#include "base/xFileFinder.h"
#include "base/xPack.h"
#include "base/xStr.h"
#include "engine/devices/zoSeasonAndDayTextureManager.h"
#include "engine/render/zoEffectTextureParam.h"
#include "game/app/club/banners.h"
#include "platform/fx/pfImage.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Entries a folder search yields, in the order given, whatever lies on the disk.
class ScriptedFinder : public x::FileFinder {
public:
    using Entry = std::pair<std::u16string, uint32_t>;
    explicit ScriptedFinder(std::vector<Entry> entries) : entries_(std::move(entries)) {}
    void Begin(const std::u16string&) override { next_ = 0; }
    bool Next() override { return ++next_ <= entries_.size(); }
    std::u16string GetName() override { return entries_[next_ - 1].first; }
    uint32_t GetAttributes() override { return entries_[next_ - 1].second; }

private:
    std::vector<Entry> entries_;
    size_t next_ = 0;
};

// A pack that holds no file and answers one folder search with scripted entries.
class ScriptedFolders : public x::Pack {
public:
    ScriptedFolders(std::u16string mask, std::vector<ScriptedFinder::Entry> entries)
        : mask_(std::move(mask)), entries_(std::move(entries))
    {
    }
    x::H<x::fStream> OpenFile(const std::u16string&, const x::ResourceTypeSettings*) override { return nullptr; }
    bool HasFile(const std::u16string&) override { return false; }
    x::H<x::FileFinder> CreateFinder(const std::u16string& mask) override
    {
        return x::H<x::FileFinder>(new ScriptedFinder(x::ToLower(mask) == mask_ ? entries_ : std::vector<ScriptedFinder::Entry>{}));
    }

private:
    std::u16string mask_;
    std::vector<ScriptedFinder::Entry> entries_;
};

constexpr uint32_t kFile = 0, kFolder = x::FileFinder::kFolder;

class BannersTest : public test::TextureFixture {
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        zo::SetTextureIndex(0);
    }
    void TearDown() override
    {
        manager.reset();
        zo::SetTextureIndex(0);
        TextureFixture::TearDown();
    }
    void WriteImage(const std::string& name)
    {
        pf::IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(Device().GetInterface()->CreateOffscreenPlainSurface(4, 4, pf::D3DFMT_X8R8G8B8, pf::D3DPOOL_SYSTEMMEM,
                                                                       &surface, nullptr),
                  pf::D3D_OK);
        std::vector<uint8_t> file;
        EXPECT_EQ(pf::SaveSurfaceToFileInMemory(&file, pf::D3DXIFF_PNG, surface, nullptr, nullptr), pf::D3D_OK);
        surface->Release();
        folder.MakeFolder(name.substr(0, name.rfind('/')));
        folder.Write(name, file);
    }
    // The packs read anew over what the test wrote, the scripted one first.
    void Packs(x::H<x::Pack> front = nullptr)
    {
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(front);
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    }
    // What the room's scene gets for a texture name.
    static zo::Resource* Found(const std::u16string& name) { return zo::ResourceControl::Instance()->Find(name); }
    zo::FTextureSwitcher& Switcher(const std::u16string& key)
    {
        return *manager->GetBanners().at(key).second;
    }
    std::u16string ShownName(const std::u16string& key)
    {
        zo::Texture* shown = Switcher(key).GetCurrent();
        return shown ? shown->GetName() : u"(none)";
    }

    std::unique_ptr<g::BannersManager> manager;
};

TEST_F(BannersTest, EveryBannerNameWhateverItsCaseSharesOneSwitchableTextureOverTheScenesFile)
{
    WriteImage("scene/room/banner_left.png");
    WriteImage("scene/room/wall.png");
    Packs();
    manager = std::make_unique<g::BannersManager>();
    struct Case {
        const char16_t* name;
        bool banner;
    } cases[] = {
        {u"scene\\room\\Banner_Left.*", true},
        {u"SCENE\\ROOM\\BANNER_LEFT.*", true},      // the same banner
        {u"scene\\room\\banner_left.png", false},   // a real image's extension
        {u"scene\\room\\wall.*", false},            // no "banner" in the file's name
        {u"scene\\banners\\room.*", false},         // only in the folder's
    };
    zo::Resource* first = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.name));
        zo::Resource* found = Found(c.name);
        EXPECT_EQ(found != nullptr && found == first, c.banner && first);
        if (c.banner && !first)
            first = found;
    }
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(manager->GetBanners().size(), 1u);
    const auto& [key, banner] = *manager->GetBanners().begin();
    EXPECT_EQ(key, u"scene\\room\\banner_left.*");
    EXPECT_EQ(static_cast<zo::Resource*>(banner.first.GetPtr()), first);
    EXPECT_EQ(banner.first->GetAnimControl().GetActiveAnim(), banner.second.GetPtr());
    ASSERT_EQ(banner.second->GetTextures().size(), 1u);
    EXPECT_EQ(ShownName(key), u"scene\\room\\banner_left.*") << "slot 0 holds the scene's file";

    // A material of the room's scene that names the banner keeps the switchable texture,
    // though no file was read into it.
    zo::EffectTextureParam param;
    param.SetTextureName(u"scene\\room\\banner_left.*");
    EXPECT_EQ(static_cast<zo::BaseTexture*>(banner.first.GetPtr()), param.GetTexture());

    // A banner the packs do not hold still gets its texture, with nothing in slot 0.
    ASSERT_NE(Found(u"scene\\room\\banner_gone.*"), nullptr);
    EXPECT_EQ(ShownName(u"scene\\room\\banner_gone.*"), u"(none)");
}

TEST_F(BannersTest, ClubFoldersTakeSlotsInTheOrderFoundAndAClubNameSelectsItsFolderOrTheScenesBanners)
{
    WriteImage("scene/room/banner_left.png");
    WriteImage("scene/room/banner_right.png");
    WriteImage("scene/room/banners/zeta/banner_left.png");
    WriteImage("scene/room/banners/zeta/banner_right.png");
    WriteImage("scene/room/banners/alpha/banner_right.png");   // alpha has no left banner
    // Zeta comes first, then a file, the folder's own entries and zeta again in capitals;
    // the disk's own entries follow the scripted ones and add nothing new.
    Packs(x::H<x::Pack>(new ScriptedFolders(u"scene\\room\\banners\\*.*", {{u"Zeta", kFolder},
                                                                           {u"readme.txt", kFile},
                                                                           {u".", kFolder},
                                                                           {u"..", kFolder},
                                                                           {u"Alpha", kFolder},
                                                                           {u"ZETA", kFolder}})));
    manager = std::make_unique<g::BannersManager>();
    ASSERT_NE(Found(u"scene\\room\\banner_left.*"), nullptr);
    ASSERT_NE(Found(u"scene\\room\\banner_right.*"), nullptr);
    manager->Load(g::BannersManager::kFolder);
    EXPECT_EQ(manager->GetFolders(), (std::map<std::u16string, int32_t>{{u"alpha", 2}, {u"zeta", 1}}));
    EXPECT_EQ(Switcher(u"scene\\room\\banner_left.*").GetTextures().size(), 3u);

    struct Case {
        const char16_t* club;
        int32_t index;
        const char16_t* left;
        const char16_t* right;
    } cases[] = {
        {u"zeta", 1, u"scene\\room\\banners\\zeta\\banner_left.*", u"scene\\room\\banners\\zeta\\banner_right.*"},
        {u"ALPHA", 2, u"scene\\room\\banner_left.*", u"scene\\room\\banners\\alpha\\banner_right.*"},
        {u"Nowhere", 0, u"scene\\room\\banner_left.*", u"scene\\room\\banner_right.*"},
        {u"", 0, u"scene\\room\\banner_left.*", u"scene\\room\\banner_right.*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.club));
        manager->Select(c.club);
        EXPECT_EQ(zo::GetTextureIndex(), c.index);
        EXPECT_EQ(ShownName(u"scene\\room\\banner_left.*"), c.left);
        EXPECT_EQ(ShownName(u"scene\\room\\banner_right.*"), c.right);
    }

    // The set is fixed once loaded: a banner name asked for later is an ordinary texture.
    EXPECT_EQ(Found(u"scene\\room\\banner_late.*"), nullptr);
    EXPECT_EQ(manager->GetBanners().size(), 2u);
}

} // namespace
