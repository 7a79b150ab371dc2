#pragma once
#include "base/xClassBuilder.h"
#include "base/xSmartPtr.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoResourceControl.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zo {

// The one index every switcher reads: the current season and day part, or the banner
// the game shows.
int32_t GetTextureIndex();
void SetTextureIndex(int32_t index);

// A frame source that shows the texture at the process-wide index (none beyond its list).
class FTextureSwitcher : public FBaseAnim<Texture> {
public:
    void Restart() override {}
    Texture* GetCurrent() override;
    x::H<FBaseAnim<Texture>> Clone() const override;

    void SetTextureCount(size_t count) { textures_.resize(count); }
    void SetTexture(size_t index, Texture* texture);   // an index beyond the list is ignored
    const std::vector<x::H<Texture>>& GetTextures() const { return textures_; }

private:
    std::vector<x::H<Texture>> textures_;
};

// The position of the texture among the season and day-part groups of a live manager
// (in the groups' name order): -1 when no manager hands it out.
int32_t FindSeasonTextureIndex(const BaseTexture* texture);

class ISeasonAndDayTextureManager : public x::ImplementType<ISeasonAndDayTextureManager> {
public:
    static void DescribeClass(x::StdClass& cls);

    virtual void Scan(const std::u16string& folder) = 0;
    virtual void SetSeason(const std::u16string& name) = 0;
    virtual std::u16string GetSeason() const = 0;
    virtual void SetDayPart(const std::u16string& name) = 0;
    virtual std::u16string GetDayPart() const = 0;
    virtual const std::vector<std::u16string>& GetSeasons() const = 0;
    virtual const std::vector<std::u16string>& GetDayParts() const = 0;
};

// Lets one texture name stand for a variant per season and day part: texture files in
// category folders (a season, a day part, "season-daypart" or the default folder) that
// differ only in that folder form a group, and a request for any of them yields the
// group's switching texture.
class SeasonAndDayTextureManager
    : public x::ImplementType<SeasonAndDayTextureManager, ISeasonAndDayTextureManager> {
public:
    static void DescribeClass(x::StdClass& cls);

    // A variant of a group: the better the category matches, the higher the level.
    struct Entry {
        int32_t level = 0;
        std::u16string fileName;
    };
    class TextureGroup : public x::RefCount {
    public:
        x::H<Texture> texture;   // the switching texture, made at the first request
        std::vector<Entry> entries;   // season s, day part d at s * day parts + d
    };

    SeasonAndDayTextureManager();
    ~SeasonAndDayTextureManager() override;

    // The folder ends in '\' and is written the way the texture loader resolves names.
    void Scan(const std::u16string& folder) override;
    void SetSeason(const std::u16string& name) override;
    std::u16string GetSeason() const override;
    void SetDayPart(const std::u16string& name) override;
    std::u16string GetDayPart() const override;
    const std::vector<std::u16string>& GetSeasons() const override { return seasons_; }
    const std::vector<std::u16string>& GetDayParts() const override { return dayParts_; }
    void OnLoaded() override;

    void Dump();
    // The group whose switching texture this is, by position; -1 for none.
    int32_t IndexOfTexture(const BaseTexture* texture) const;

    const std::map<std::u16string, x::H<TextureGroup>>& GetGroups() const { return groups_; }
    const std::map<std::u16string, std::pair<int32_t, int32_t>>& GetFolderMap() const { return folders_; }

private:
    // Folders below folders: deeper trees are not searched (a linked folder may loop).
    static constexpr int32_t kMaxScanDepth = 32;

    void BuildFolderMap();
    void UpdateTextureIndex();
    void ScanFolder(const std::u16string& folder, int32_t depth);
    void Collect(const std::u16string& path, std::pair<int32_t, int32_t> category, const std::u16string& part,
                 int32_t depth);
    void Offer(TextureGroup& group, std::pair<int32_t, int32_t> category, const std::u16string& fileName);
    void OnLookup(const ResourceControl::Lookup& lookup);
    void BuildSwitchingTexture(TextureGroup& group);

    std::u16string GetSeasonProperty() const { return GetSeason(); }
    void SetSeasonProperty(std::u16string name) { SetSeason(name); }
    std::u16string GetDayPartProperty() const { return GetDayPart(); }
    void SetDayPartProperty(std::u16string name) { SetDayPart(name); }

    std::vector<std::u16string> seasons_;
    std::vector<std::u16string> dayParts_;
    std::u16string defaultFolder_;
    int32_t season_ = 0;
    int32_t dayPart_ = 0;
    std::map<std::u16string, std::pair<int32_t, int32_t>> folders_;
    std::map<std::u16string, x::H<TextureGroup>> files_;
    std::map<std::u16string, x::H<TextureGroup>> groups_;
    ResourceControl* control_ = nullptr;
};

} // namespace zo
