/*
 * Resolves names against an ordered list of packs: each lookup walks packs_ from the front and
 * stops at the first pack that answers, so the order of the AddPack calls decides which copy of a
 * file wins. OpenFile and Find widen a miss by trying again under the folders of current_, while
 * HasFile and OpenFromPacks keep to the name as given. A PackManagerFileFinder holds a handle to
 * the manager and goes through the same list, asking one pack at a time for a finder.
 */
#include "base/xPackManager.h"

#include "base/xFile.h"
#include "base/xPackFile.h"

namespace x {

H<PackManager> g_PackManager;

// default_ is copied from current_, so current_ has to stay declared ahead of it in the class.
PackManager::PackManager(bool logLoading)
    : current_(new ResourceTypeSettings), default_(current_), logLoading_(logLoading)
{
    file::PackHasFile = &file::ExistsInPacks;
    if (logLoading_)
        loadLog_ << u"\"\"\n";   // marks the start of a run
}

PackManager::~PackManager()
{
    loadLog_.Close();
}

void PackManager::AddPack(const H<Pack>& pack)
{
    if (pack)
        packs_.push_back(pack);
}

void PackManager::SetResourceTypeSettings(const H<ResourceTypeSettings>& settings)
{
    current_ = settings ? settings : default_;
}

H<fStream> PackManager::OpenFromPacks(const std::u16string& name)
{
    for (const H<Pack>& pack : packs_) {
        if (!pack)
            continue;
        H<fStream> stream = pack->OpenFile(name, current_.GetPtr());
        if (!stream)
            continue;
        if (logLoading_) {
            // The log takes the name the stream reports, which need not be the one asked for, as
            // with a stem name.
            std::u16string line(1, u'"');
            line += stream->GetFileName();
            line += u"\"\n";
            loadLog_ << line;
        }
        return stream;
    }
    return nullptr;
}

H<fStream> PackManager::OpenFile(const std::u16string& name)
{
    H<fStream> stream = OpenFromPacks(name);
    const std::vector<std::u16string>& folders = current_->GetFolders();
    for (size_t i = 0; !stream && i < folders.size(); ++i)
        stream = OpenFromPacks(current_->MakePath(i, name));
    fileOpened.Fire(name);
    return stream;
}

bool PackManager::HasFile(const std::u16string& name)
{
    for (const H<Pack>& pack : packs_)
        if (pack && pack->HasFile(name))
            return true;
    return false;
}

bool PackManager::Find(const std::u16string& name, PackFileRef& found)
{
    // Writes to found only on a hit; a miss leaves the caller's value as it was.
    auto findIn = [&](const std::u16string& candidate) {
        for (const H<Pack>& pack : packs_) {
            if (pack && pack->HasFile(candidate)) {
                found.pack = pack.GetPtr();
                found.fileName = candidate;
                return true;
            }
        }
        return false;
    };
    if (findIn(name))
        return true;
    const std::vector<std::u16string>& folders = current_->GetFolders();
    for (size_t i = 0; i < folders.size(); ++i)
        if (findIn(current_->MakePath(i, name)))
            return true;
    return false;
}

H<FileFinder> PackManager::CreateFinder(const std::u16string& mask)
{
    return H<FileFinder>(new PackManagerFileFinder(H<PackManager>(this), mask));
}

PackManagerFileFinder::PackManagerFileFinder(const H<PackManager>& manager, const std::u16string& mask)
    : manager_(manager), mask_(mask)
{
}

void PackManagerFileFinder::Begin(const std::u16string& mask)
{
    mask_ = mask;
    pack_ = -1;
    finder_.Reset();
}

bool PackManagerFileFinder::Next()
{
    const std::vector<H<Pack>>& packs = manager_->GetPacks();
    // pack_ starts at -1 and is raised before use, so the first call opens pack 0. A null pack, or
    // one with no more matches, sends the loop on to the next.
    for (;;) {
        if (finder_ && finder_->Next())
            return true;
        if (++pack_ >= static_cast<int32_t>(packs.size())) {
            // Pinned at the pack count, so repeated calls after the end do not raise the index
            // further.
            pack_ = static_cast<int32_t>(packs.size());
            finder_.Reset();
            return false;
        }
        const H<Pack>& pack = packs[pack_];
        finder_ = pack ? pack->CreateFinder(mask_) : nullptr;
    }
}

std::u16string PackManagerFileFinder::GetName()
{
    return finder_ ? finder_->GetName() : std::u16string();
}

uint32_t PackManagerFileFinder::GetAttributes()
{
    return finder_ ? finder_->GetAttributes() : 0;
}

} // namespace x
