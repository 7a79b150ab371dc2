/*
 * Groups texture files that differ only in a season or day-part folder and answers a request for
 * one of them with a texture that switches between the variants. Scan walks the folders, Collect
 * puts the files into groups, and Offer fills a group's cells, one per season and day part, with
 * the closest match. The registry's lookup signal reaches OnLookup, which builds the switching
 * texture on demand. Changing the season or day part only moves one process-wide index, which the
 * switchers read when asked for their texture. The season and day-part lists must be filled before
 * Scan, since they fix the cell count.
 */
#include "engine/devices/zoSeasonAndDayTextureManager.h"

#include "base/xPackManager.h"
#include "base/xPath.h"
#include "base/xScopeExit.h"
#include "base/xStr.h"
#include "engine/frame/zoProgram.h"

namespace zo {

namespace {

int32_t gTextureIndex = 0;
// Clear while the hook runs, so that the loads it makes find the ordinary resources.
bool gHookEnabled = true;

// A -1 stands for "not tied to one": {2, -1} is season 2 at any day part, {-1, 1} is day part 1 in
// any season, and this pair fits all cells.
constexpr std::pair<int32_t, int32_t> kDefaultCategory{-1, -1};

// The managers alive, oldest first: their textures form the season and day-part set.
std::vector<const SeasonAndDayTextureManager*>& LiveManagers()
{
    // Built at the first call, so a manager created during static initialization still finds a
    // constructed list.
    static std::vector<const SeasonAndDayTextureManager*> managers;
    return managers;
}

void Log(const std::u16string& line)
{
    if (Program* program = GetProgram())
        program->Log(line.c_str(), false);
}

} // namespace

int32_t GetTextureIndex() { return gTextureIndex; }
// The index is stored unchecked; FTextureSwitcher::GetCurrent tests it against its own list.
void SetTextureIndex(int32_t index) { gTextureIndex = index; }

// The position counts within the one manager that owns the texture, so textures of two managers
// can yield the same number.
int32_t FindSeasonTextureIndex(const BaseTexture* texture)
{
    if (!texture)
        return -1;
    for (const SeasonAndDayTextureManager* manager : LiveManagers())
        if (const int32_t index = manager->IndexOfTexture(texture); index >= 0)
            return index;
    return -1;
}

Texture* FTextureSwitcher::GetCurrent()
{
    const int32_t index = GetTextureIndex();
    // The sign is tested before the cast, because a negative index would become a huge size_t. A
    // slot without a variant also yields null.
    return index >= 0 && size_t(index) < textures_.size() ? textures_[size_t(index)].GetPtr() : nullptr;
}

// The copy has its own list but shares the texture objects, and it follows the same process-wide
// index as the source.
x::H<FBaseAnim<Texture>> FTextureSwitcher::Clone() const
{
    auto* copy = new FTextureSwitcher;
    copy->textures_ = textures_;
    return x::H<FBaseAnim<Texture>>(copy);
}

void FTextureSwitcher::SetTexture(size_t index, Texture* texture)
{
    if (index < textures_.size())
        textures_[index] = texture;
}

void ISeasonAndDayTextureManager::DescribeClass(x::StdClass& cls)
{
    cls.RegisterAbstract(u"ISeasonAndDayTextureManager");
}

void SeasonAndDayTextureManager::DescribeClass(x::StdClass& cls)
{
    using M = SeasonAndDayTextureManager;
    cls.Register(u"SeasonAndDayTextureManager", &x::NewObject<M>);
    cls.AddPublicPropertyList(u"Seasons", &M::seasons_);
    cls.AddPublicPropertyList(u"DayParts", &M::dayParts_);
    cls.AddPublicProperty(u"DefaultFolder", &M::defaultFolder_);
    // Both current values go through the setters, which look the name up in the lists, so a name
    // set before its list is filled has no effect.
    cls.AddProtectedProperty(u"CurSeason", &M::GetSeasonProperty, &M::SetSeasonProperty);
    cls.AddProtectedProperty(u"CurDayPart", &M::GetDayPartProperty, &M::SetDayPartProperty);
}

SeasonAndDayTextureManager::SeasonAndDayTextureManager()
{
    SetTextureIndex(0);
    LiveManagers().push_back(this);
    // The lists are still empty here, so the map holds just the default folder until OnLoaded
    // builds it again.
    BuildFolderMap();
    control_ = ResourceControl::Instance();
    if (control_)
        control_->OnLookup.Connect(this, &SeasonAndDayTextureManager::OnLookup);
}

SeasonAndDayTextureManager::~SeasonAndDayTextureManager()
{
    std::erase(LiveManagers(), this);
    // The registry may already be gone at exit.
    if (control_ && ResourceControl::Instance() == control_)
        control_->OnLookup.Disconnect(this, &SeasonAndDayTextureManager::OnLookup);
}

void SeasonAndDayTextureManager::OnLoaded()
{
    BuildFolderMap();
    UpdateTextureIndex();
}

// Uses the same layout as the group cells: with 4 day parts, season 2 and day part 1 give 2 * 4 +
// 1 = 9. A change in the number of day parts therefore shifts the index of all seasons but the
// first.
void SeasonAndDayTextureManager::UpdateTextureIndex()
{
    SetTextureIndex(season_ * int32_t(dayParts_.size()) + dayPart_);
}

// Maps folder names to categories. The scan looks up lower-case names, so the lists and the
// default folder must be in lower case to match. For seasons "summer", "winter" and day parts
// "day", "night", "winter" maps to {1, -1}, "night" to {-1, 1} and "winter-night" to {1, 1}.
void SeasonAndDayTextureManager::BuildFolderMap()
{
    folders_.clear();
    for (size_t i = 0; i < seasons_.size(); ++i)
        for (size_t j = 0; j < dayParts_.size(); ++j) {
            if (j == 0)
                folders_[seasons_[i]] = {int32_t(i), -1};
            if (i == 0)
                folders_[dayParts_[j]] = {-1, int32_t(j)};
            folders_[seasons_[i] + u"-" + dayParts_[j]] = {int32_t(i), int32_t(j)};
        }
    // Written last, so a default folder that shares its name with a category takes that name over.
    folders_[defaultFolder_] = kDefaultCategory;
}

// An unknown name leaves the season and the index as they were. With duplicate names the last one
// wins, as it does in the folder map.
void SeasonAndDayTextureManager::SetSeason(const std::u16string& name)
{
    bool found = false;
    for (size_t i = 0; i < seasons_.size(); ++i)
        if (seasons_[i] == name) {
            season_ = int32_t(i);
            found = true;
        }
    if (found)
        UpdateTextureIndex();
}

std::u16string SeasonAndDayTextureManager::GetSeason() const
{
    return season_ >= 0 && size_t(season_) < seasons_.size() ? seasons_[size_t(season_)] : std::u16string();
}

void SeasonAndDayTextureManager::SetDayPart(const std::u16string& name)
{
    bool found = false;
    for (size_t j = 0; j < dayParts_.size(); ++j)
        if (dayParts_[j] == name) {
            dayPart_ = int32_t(j);
            found = true;
        }
    if (found)
        UpdateTextureIndex();
}

std::u16string SeasonAndDayTextureManager::GetDayPart() const
{
    return dayPart_ >= 0 && size_t(dayPart_) < dayParts_.size() ? dayParts_[size_t(dayPart_)] : std::u16string();
}

// Adds to the groups already there, so several folders can be scanned one after another.
void SeasonAndDayTextureManager::Scan(const std::u16string& folder)
{
    ScanFolder(folder, 0);
    Dump();
}

// Looks only for category folders; files lying directly in the folders it passes through join no
// group. Once a category folder is found, Collect takes its whole subtree, so a "night" folder
// inside "winter" is an ordinary part of the path.
void SeasonAndDayTextureManager::ScanFolder(const std::u16string& folder, int32_t depth)
{
    if (!x::g_PackManager || depth > kMaxScanDepth)
        return;
    x::H<x::FileFinder> finder = x::g_PackManager->CreateFinder(folder + u"*.*");
    // The finder is walked to its end before anything below is searched.
    std::vector<std::u16string> subfolders;
    while (finder && finder->Next()) {
        const std::u16string name = finder->GetName();
        if ((finder->GetAttributes() & x::FileFinder::kFolder) && name != u"." && name != u"..")
            subfolders.push_back(x::ToLower(name));
    }
    for (const std::u16string& name : subfolders) {
        auto category = folders_.find(name);
        if (category == folders_.end())
            ScanFolder(folder + name + u"\\", depth + 1);
        else
            Collect(folder + name + u"\\", category->second, name + u"\\", depth + 1);
    }
}

// Files at any level below the category folder keep that folder's category and part. The
// subfolders come first, which matters where two files compete for a cell at the same level.
void SeasonAndDayTextureManager::Collect(const std::u16string& path, std::pair<int32_t, int32_t> category,
                                         const std::u16string& part, int32_t depth)
{
    if (!x::g_PackManager || depth > kMaxScanDepth)
        return;
    x::H<x::FileFinder> finder = x::g_PackManager->CreateFinder(path + u"*.*");
    std::vector<std::u16string> subfolders;
    std::vector<std::u16string> files;
    while (finder && finder->Next()) {
        const std::u16string name = finder->GetName();
        if (finder->GetAttributes() & x::FileFinder::kFolder) {
            if (name != u"." && name != u"..")
                subfolders.push_back(x::ToLower(name));
        } else {
            files.push_back(x::ToLower(name));
        }
    }
    for (const std::u16string& name : subfolders)
        Collect(path + name + u"\\", category, part, depth + 1);

    const size_t cells = seasons_.size() * dayParts_.size();
    for (const std::u16string& name : files) {
        const std::u16string fileName = path + name;
        // The name without its category folder is the group's key: "tex\winter\tree.tga" with the
        // part "winter\" becomes "tex\tree.tga", the same key that "tex\summer\tree.tga" gets.
        std::u16string groupName = fileName;
        if (const size_t at = groupName.find(part); at != std::u16string::npos)
            groupName.erase(at, part.size());
        x::H<TextureGroup>& group = groups_[groupName];
        if (!group) {
            group = new TextureGroup;
            // The size is fixed when the group is made, and new entries start at level 0, which
            // marks an empty cell.
            group->entries.resize(cells);
        }
        files_[fileName] = group;
        const size_t slash = fileName.rfind(u'\\');
        const size_t dot = fileName.rfind(u'.');
        // The second key answers a request that leaves the extension open, such as
        // "tex\winter\tree.*". A dot before the last backslash belongs to a folder name and is no
        // extension. Where two files differ only in extension, the later one takes this key.
        if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
            files_[fileName.substr(0, dot) + u".*"] = group;
        Offer(*group, category, fileName);
    }
}

// Level 1 is the default folder, 2 a season or a day part alone, and 3 the exact pair. With 2
// seasons and 4 day parts, season 1 is offered to cells 4 to 7, day part 2 to cells 2 and 6, and
// the pair to cell 6.
void SeasonAndDayTextureManager::Offer(TextureGroup& group, std::pair<int32_t, int32_t> category,
                                       const std::u16string& fileName)
{
    const size_t parts = dayParts_.size();
    auto offer = [&](size_t s, size_t d, int32_t level) {
        const size_t index = s * parts + d;
        // The strict comparison keeps the first file among equals, so a season file and a day-part
        // file meeting in one cell are decided by scan order.
        if (index < group.entries.size() && group.entries[index].level < level)
            group.entries[index] = Entry{level, fileName};
    };
    const auto [season, dayPart] = category;
    if (season < 0 && dayPart < 0) {
        for (Entry& entry : group.entries)
            if (entry.level == 0)
                entry = Entry{1, fileName};
    } else if (dayPart < 0) {
        for (size_t d = 0; d < parts; ++d)
            offer(size_t(season), d, 2);
    } else if (season < 0) {
        for (size_t s = 0; s < seasons_.size(); ++s)
            offer(s, size_t(dayPart), 2);
    } else {
        offer(size_t(season), size_t(dayPart), 3);
    }
}

// Leaves the result untouched for a name that no group knows. The name is compared exactly,
// without changing its case.
void SeasonAndDayTextureManager::OnLookup(const ResourceControl::Lookup& lookup)
{
    if (!gHookEnabled)
        return;
    // The variants' file names are themselves keys of files_, so with the hook still on, loading
    // one would find this group again before its texture is set. The guard turns the hook back on
    // at the early return and when a load throws.
    gHookEnabled = false;
    x::ScopeExit enable([] { gHookEnabled = true; });
    auto found = files_.find(*lookup.name);
    if (found == files_.end() || !found->second)
        return;
    TextureGroup& group = *found->second;
    // The result is a plain pointer; the group holds the reference that keeps the texture alive
    // for later requests.
    if (!group.texture)
        BuildSwitchingTexture(group);
    *lookup.result = group.texture.GetPtr();
}

int32_t SeasonAndDayTextureManager::IndexOfTexture(const BaseTexture* texture) const
{
    int32_t index = 0;
    for (const auto& [name, group] : groups_) {
        if (group && group->texture && group->texture.GetPtr() == texture)
            return index;
        // Groups whose texture is not built yet count too, so building one does not shift the
        // others. A scan that adds a group earlier in name order does.
        ++index;
    }
    return -1;
}

// Slot i of the switcher matches cell i of the group, so the process-wide index selects the same
// season and day part in both. An empty cell keeps a null slot, and the texture then has nothing
// to show for that pair.
void SeasonAndDayTextureManager::BuildSwitchingTexture(TextureGroup& group)
{
    x::H<Texture> texture(new Texture);
    x::H<FTextureSwitcher> switcher(new FTextureSwitcher);
    switcher->SetTextureCount(group.entries.size());
    for (size_t i = 0; i < group.entries.size(); ++i) {
        if (group.entries[i].fileName.empty())
            continue;
        x::H<Texture> variant;
        LoadTexture(variant, group.entries[i].fileName, false, true);
        switcher->SetTexture(i, variant.GetPtr());
    }
    FAnimControl<Texture>& control = texture->GetAnimControl();
    control.Clear();
    control.GetAnims().emplace_back(switcher.GetPtr());
    control.SetActive(0);
    // Kept only when every variant loaded: a failed build is tried again next time.
    group.texture = texture;
}

void SeasonAndDayTextureManager::Dump()
{
    Log(u"SeasonAndDayTextureManager Dump:\n");
    for (const auto& [name, group] : groups_) {
        Log(u"    Group " + name + u"\n");
        if (!group)
            continue;
        for (size_t i = 0; i < seasons_.size(); ++i)
            for (size_t j = 0; j < dayParts_.size(); ++j) {
                const size_t index = i * dayParts_.size() + j;
                // A cell beyond the group's size is logged like an empty one, so lists that grew
                // after the scan do not read past the entries.
                const std::u16string file = index < group->entries.size() ? group->entries[index].fileName : u"";
                Log(u"        " + seasons_[i] + u"-" + dayParts_[j] + u": " + file + u"\n");
            }
    }
}

} // namespace zo
