/*
 * Answers lookups of banner textures with shared switchable ones and later gives each a version
 * per club folder. From construction on, the lookup hook collects the requested banners in
 * banners_ by lower-case name. Load ends that phase by disconnecting, scans the folders and fills
 * one slot per folder in each banner collected, so the banners have to be requested before it.
 * Select then makes one call with the folder's slot, without going through the banners.
 */
#include "game/app/club/banners.h"

#include "base/xException.h"
#include "base/xFileFinder.h"
#include "base/xPackManager.h"
#include "base/xPath.h"
#include "base/xScopeExit.h"
#include "base/xStr.h"
#include "engine/frame/zoProgram.h"

namespace g {

namespace {

// Clear while the hook runs: the loads it makes itself are ordinary ones.
bool bannerHookEnabled = true;

bool IsBannerName(const std::u16string& name)
{
    // The extension has to be a bare asterisk: "Banner1.*" matches in either case, "banner1.dds"
    // does not.
    const std::u16string file = x::ToLower(x::file::GetFileName(name));
    return file.find(u"banner") != std::u16string::npos && x::file::GetExtension(file) == u"*";
}

} // namespace

BannersManager::BannersManager()
{
    control_ = zo::ResourceControl::Instance();
    if (control_)
        control_->OnLookup.Connect(this, &BannersManager::OnFindTexture);
}

BannersManager::~BannersManager() { Disconnect(); }

void BannersManager::Disconnect()
{
    // The registry may already be gone at exit.
    if (control_ && zo::ResourceControl::Instance() == control_)
        control_->OnLookup.Disconnect(this, &BannersManager::OnFindTexture);
    // Makes a second call harmless: the destructor disconnects again after Load has done so.
    control_ = nullptr;
}

void BannersManager::OnFindTexture(const zo::ResourceControl::Lookup& lookup)
{
    if (!bannerHookEnabled || !lookup.name || !lookup.result || !IsBannerName(*lookup.name))
        return;
    bannerHookEnabled = false;
    // Turns the hook back on however the function is left, also by an exception the catch below
    // does not take.
    x::ScopeExit enable([] { bannerHookEnabled = true; });
    const std::u16string key = x::ToLower(*lookup.name);
    auto found = banners_.find(key);
    if (found == banners_.end()) {
        x::H<zo::Texture> texture(new zo::Texture);
        x::H<zo::FTextureSwitcher> switcher(new zo::FTextureSwitcher);
        x::H<zo::Texture> scenes;
        try {
            zo::LoadTexture(scenes, key, false, true);
        } catch (const x::Exception& e) {
            // The slot stays empty: the banner shows nothing where the scene's file is bad.
            zo::ProgramLog(u"^1" + key + u": " + e.GetText() + u"\n", false);
            scenes.Reset();
        }
        switcher->SetTextureCount(1);
        switcher->SetTexture(0, scenes.GetPtr());
        // The switcher goes in as an animation of the shared texture. The map keeps handles to
        // both, so Load can still add slots to a texture that was handed out long before.
        zo::FAnimControl<zo::Texture>& frames = texture->GetAnimControl();
        frames.GetAnims().emplace_back(switcher.GetPtr());
        frames.SetActive(0);
        found = banners_.emplace(key, Banner{texture, switcher}).first;
    }
    *lookup.result = found->second.first.GetPtr();
}

void BannersManager::ScanFolders(const std::u16string& path)
{
    folders_.clear();
    if (!x::g_PackManager)
        return;
    x::H<x::FileFinder> finder = x::g_PackManager->CreateFinder(path + u"\\*.*");
    while (finder && finder->Next()) {
        const std::u16string name = x::ToLower(finder->GetName());
        if (!(finder->GetAttributes() & x::FileFinder::kFolder) || name == u"." || name == u".." ||
            folders_.count(name))
            continue;
        if (folders_.size() >= kMaxFolders) {
            zo::ProgramLog(u"^1" + path + u": more than " + x::IntToStr(int32_t(kMaxFolders)) +
                               u" banner folders; the rest are left out\n",
                           false);
            return;
        }
        // Slots count from 1 because 0 holds the scene's own file: the first two folders found get
        // 1 and 2. The numbers follow the finder's order, not the map's sorted one, so they are
        // stored with the names.
        const int32_t slot = int32_t(folders_.size()) + 1;
        folders_.emplace(name, slot);
    }
}

void BannersManager::Load(const std::u16string& path)
{
    // From here on a texture requested is never a banner.
    Disconnect();
    ScanFolders(path);
    for (const auto& [folder, slot] : folders_) {
        for (auto& [key, banner] : banners_) {
            zo::FTextureSwitcher& switcher = *banner.second;
            // One more than the folders, for slot 0: three folders need four slots.
            switcher.SetTextureCount(folders_.size() + 1);
            x::H<zo::Texture> club;
            try {
                zo::LoadTexture(club, path + u"\\" + folder + u"\\" + x::file::GetFileName(key), false, false);
            } catch (const x::Exception&) {
                club.Reset();
            }
            // A club without its own file shows the scene's.
            if (!club)
                club = switcher.GetTextures().empty() ? nullptr : switcher.GetTextures()[0];
            switcher.SetTexture(size_t(slot), club.GetPtr());
        }
    }
}

void BannersManager::Select(const std::u16string& clubName)
{
    // The folder names were stored in lower case, so the club's name is lowered to match.
    const auto found = folders_.find(x::ToLower(clubName));
    zo::SetTextureIndex(found == folders_.end() ? 0 : found->second);
}

} // namespace g
