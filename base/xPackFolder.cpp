#include "base/xPackFolder.h"

#include "base/xException.h"
#include "base/xFile.h"
#include "base/xPath.h"
#include "base/xStr.h"

#include <algorithm>
#include <cerrno>

namespace x {

namespace {

// Deeper than any data tree; also the end of a folder that links back to its parent.
constexpr int kMaxDepth = 32;

H<fStream> TryOpen(const std::u16string& name)
{
    H<fStream> stream(new fStream);
    return stream->TryOpen(name, "rb") ? stream : nullptr;
}

// Names that would leave the program's folder are refused (and logged); an empty name
// simply finds nothing.
bool Inside(const std::u16string& name)
{
    return name.empty() || file::CheckDataName(name);
}

} // namespace

Win32FileFinder::Win32FileFinder(const std::u16string& mask) : mask_(mask) {}

Win32FileFinder::~Win32FileFinder()
{
    try {
        Close();
    } catch (const Exception&) {
    }
}

void Win32FileFinder::Close()
{
    try {
        find_.Close();
    } catch (const WinException&) {
        throw WinException(u"Win32FileFinder::Close() - ", errno);
    }
}

void Win32FileFinder::Begin(const std::u16string& mask)
{
    Close();
    first_ = true;
    mask_ = mask;
}

bool Win32FileFinder::Next()
{
    if (mask_.empty())
        return false;
    if (first_) {
        first_ = false;
        find_.Begin(mask_);
    }
    return find_.Next();
}

std::u16string Win32FileFinder::GetName()
{
    return find_.GetName();
}

uint32_t Win32FileFinder::GetAttributes()
{
    return find_.IsFolder() ? kFolder : 0;
}

Win32Pack::Win32Pack()
{
    Scan(std::u16string(), 0, true);
}

void Win32Pack::Reload()
{
    index_.clear();
    files_.clear();
    watch_.Restart();
    Scan(std::u16string(), 0, true);
}

void Win32Pack::ScanFiles()
{
    files_.clear();
    watch_.Restart();
    Scan(std::u16string(), 0, false);
}

// Each folder's entries are taken in the order of their lower-case names, so a stem
// with several files resolves the same way on every file system. The folder is watched
// before it is read, so that nothing made meanwhile goes unseen.
void Win32Pack::Scan(const std::u16string& folder, int depth, bool stems)
{
    watch_.Add(file::NativePath(folder));
    struct Found {
        std::u16string name;
        bool folder;
    };
    std::vector<Found> found;
    Win32FileFinder finder(folder + u"*");
    while (finder.Next())
        found.push_back({ToLower(finder.GetName()), (finder.GetAttributes() & FileFinder::kFolder) != 0});
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
    for (const Found& entry : found) {
        if (entry.folder) {
            if (depth < kMaxDepth)
                Scan(folder + entry.name + u"\\", depth + 1, stems);
            continue;
        }
        files_.insert(folder + entry.name);
        const size_t dot = entry.name.rfind(u'.');
        if (stems && dot != std::u16string::npos)
            index_[folder + entry.name.substr(0, dot) + u".*"].push_back(folder + entry.name);
    }
}

Win32Pack::Known Win32Pack::Holds(const std::u16string& name)
{
    if (!watch_.IsActive())
        return Known::ask;
    // The index's form of the name: lower case, '\\' between the parts. A name with an
    // empty or "." part is left to the disk.
    std::u16string key = ToLower(name);
    size_t partStart = 0;
    for (size_t i = 0; i <= key.size(); ++i) {
        if (i < key.size() && key[i] != u'\\' && key[i] != u'/')
            continue;
        const size_t length = i - partStart;
        if (length == 0 || (length == 1 && key[partStart] == u'.'))
            return Known::ask;
        if (i < key.size())
            key[i] = u'\\';
        partStart = i + 1;
    }
    if (watch_.TakeChanges())
        ScanFiles();
    if (!watch_.IsActive())
        return Known::ask;
    return files_.count(key) != 0 ? Known::yes : Known::no;
}

H<fStream> Win32Pack::OpenFile(const std::u16string& name, const ResourceTypeSettings* settings)
{
    if (!Inside(name))
        return nullptr;
    try {
        if (!file::IsStemMask(name))
            return Holds(name) == Known::no ? nullptr : TryOpen(name);
        const auto it = index_.find(ToLower(name));
        if (it == index_.end())
            return nullptr;
        for (const std::u16string& path : it->second)
            if (!settings || settings->AcceptsExtension(path))
                if (H<fStream> stream = TryOpen(path))
                    return stream;
    } catch (const std::exception&) {
    }
    return nullptr;
}

bool Win32Pack::HasFile(const std::u16string& name)
{
    if (!Inside(name))
        return false;
    if (file::IsStemMask(name))
        return index_.count(ToLower(name)) != 0;
    switch (Holds(name)) {
    case Known::yes: return true;
    case Known::no: return false;
    case Known::ask: break;
    }
    return file::ExistsOnDisk(name);
}

H<FileFinder> Win32Pack::CreateFinder(const std::u16string& mask)
{
    return H<FileFinder>(new Win32FileFinder(Inside(mask) ? mask : std::u16string()));
}

} // namespace x
