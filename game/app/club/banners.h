#pragma once
#include "base/xSmartPtr.h"
#include "engine/devices/zoSeasonAndDayTextureManager.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoResourceControl.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace g {

// The room's advertising banners, one set a club. Every texture the room names as a
// banner ("...banner....*") becomes one switchable texture: slot 0 shows the file the
// scene names, slot n the file of the same name in the n-th club folder found below
// "scene\room\banners". Entering a club selects its folder's slot.
class BannersManager {
public:
    static constexpr char16_t kFolder[] = u"scene\\room\\banners";
    // More club folders than this are no banner set: each costs every banner a texture.
    static constexpr size_t kMaxFolders = 1024;

    using Banner = std::pair<x::H<zo::Texture>, x::H<zo::FTextureSwitcher>>;

    // Catches the banner textures from here until Load.
    BannersManager();
    virtual ~BannersManager();
    BannersManager(const BannersManager&) = delete;
    BannersManager& operator=(const BannersManager&) = delete;

    // The club folders below path, and every banner's version in each of them.
    void Load(const std::u16string& path);
    // The club's folder's slot, 0 (the scene's own banners) for a club without one.
    void Select(const std::u16string& clubName);

    // By lower-case name: the folders' slots, the banners' shared textures.
    const std::map<std::u16string, int32_t>& GetFolders() const { return folders_; }
    const std::map<std::u16string, Banner>& GetBanners() const { return banners_; }

private:
    void OnFindTexture(const zo::ResourceControl::Lookup& lookup);
    void ScanFolders(const std::u16string& path);
    void Disconnect();

    std::map<std::u16string, int32_t> folders_;
    std::map<std::u16string, Banner> banners_;
    zo::ResourceControl* control_ = nullptr;
};

} // namespace g
