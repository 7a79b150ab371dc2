#include "base/xDFFPack.h"

#include "base/xDFFFile.h"
#include "base/xDFFFileFinder.h"
#include "base/xException.h"
#include "base/xFind.h"
#include "base/xPackManager.h"
#include "base/xStr.h"

#include <algorithm>
#include <cstdio>

namespace x {

namespace {

constexpr uint8_t kVersion = 3;
// The smallest entry: a one-byte name length, size, offset and child count.
constexpr uint64_t kMinEntryBytes = 1 + 4 + 4 + 4;
// Deeper than any data tree goes, shallow enough that a crafted archive can neither
// run the reader off the stack nor make its paths grow without end.
constexpr int kMaxDepth = 64;

std::u16string IncorrectCount(int32_t count)
{
    return u"dff:: - incorrect number of files (" + IntToStr(count) + u")";
}

} // namespace

// The archive's stream, whose file the archived files share.
class DFFPack::Archive : public fStream {
public:
    // Others move the file from here on, so this stream no longer knows where it stands.
    std::FILE* Shared()
    {
        readSize_ = position_ = -1;
        return file_;
    }
};

// Reads the entry table straight from the shared file. Every claim of the table is
// measured against the bytes the archive still holds, and a cut table fails at once.
class DFFPack::TableReader : public Stream {
public:
    explicit TableReader(std::FILE* file) : file_(file)
    {
        const off_t here = ::ftello(file);
        if (here >= 0 && ::fseeko(file, 0, SEEK_END) == 0) {
            const off_t end = ::ftello(file);
            size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
            ::fseeko(file, here, SEEK_SET);
        }
    }

    int32_t Read(void* destination, uint32_t n) override
    {
        const size_t count = std::fread(destination, 1, n, file_);
        if (count < n)
            throw fStreamException(std::ferror(file_) ? fStreamException::readError : fStreamException::endOfFile);
        return static_cast<int32_t>(count);
    }
    int32_t Write(const void*, uint32_t) override { throw fStreamException(fStreamException::invalidCall); }
    uint64_t Remaining() override
    {
        const off_t here = ::ftello(file_);
        return here >= 0 && static_cast<uint64_t>(here) < size_ ? size_ - static_cast<uint64_t>(here) : 0;
    }

private:
    std::FILE* file_;
    uint64_t size_ = 0;
};

DFFPack::DFFPack(const std::u16string& archiveName)
    : archive_(new Archive), archiveName_(archiveName)
{
    archive_->Open(archiveName, "rb");
    char magic[3] = {};
    archive_->Read(magic, sizeof magic);
    if (magic[0] != 'D' || magic[1] != 'F' || magic[2] != 'F')
        throw Exception(u"dff::" + archiveName + u" - bad header");

    TableReader table(archive_->Shared());
    uint8_t version = 0;
    table >> version;
    if (version != kVersion)
        throw Exception(u"dff::" + archiveName + u" - bad version (" + IntToStr(version) + u")");
    ReadEntries(table, root_, std::u16string(), 0);
}

DFFPack::~DFFPack() = default;

std::FILE* DFFPack::SharedFile() const
{
    return archive_->Shared();
}

void DFFPack::ReadEntries(TableReader& table, Entry& folder, const std::u16string& prefix, int depth)
{
    int32_t count = 0;
    table >> count;
    if (count < 0 || uint64_t(count) * kMinEntryBytes > table.Remaining() || (count > 0 && depth >= kMaxDepth))
        throw WinException(IncorrectCount(count), 0);
    folder.children.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        Entry& entry = entries_.emplace_back();
        table >> entry.name >> entry.size >> entry.offset;
        entry.parent = &folder;
        entry.path = prefix + entry.name;
        folder.children.push_back(&entry);
        FileEntry(entry);
        ReadEntries(table, entry, entry.path + u'\\', depth + 1);
    }
}

void DFFPack::FileEntry(const Entry& entry)
{
    const std::u16string& path = entry.path;
    const size_t dot = path.rfind(u'.');
    const size_t slash = path.rfind(u'\\');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
        index_[ToLower(std::u16string_view(path).substr(0, dot)) + u".*"].push_back(&entry);
    // Lookups are lower case, so the keys are too: entries stored with capitals are
    // found like any other.
    index_[ToLower(path)].push_back(&entry);
}

const DFFPack::Entry* DFFPack::Lookup(const std::u16string& name, const ResourceTypeSettings* settings) const
{
    const auto it = index_.find(ToLower(name));
    if (it == index_.end())
        return nullptr;
    if (!settings)
        return it->second.front();
    for (const Entry* entry : it->second)
        if (settings->AcceptsExtension(entry->name))
            return entry;
    return nullptr;
}

H<fStream> DFFPack::OpenFile(const std::u16string& name, const ResourceTypeSettings* settings)
{
    const Entry* entry = Lookup(name, settings);
    if (!entry || entry->IsFolder())
        return nullptr;
    try {
        H<DFFFile> file(new DFFFile(H<DFFPack>(this), *entry));
        file->Activate();
        return file;
    } catch (const Exception&) {
        return nullptr;
    }
}

bool DFFPack::HasFile(const std::u16string& name)
{
    const Entry* entry = Lookup(name, nullptr);
    return entry && !entry->IsFolder();
}

H<FileFinder> DFFPack::CreateFinder(const std::u16string& mask)
{
    return H<FileFinder>(new DFFFileFinder(H<DFFPack>(this), mask));
}

void LoadDffPacks(PackManager* manager)
{
    if (!manager)
        return;
    std::vector<std::u16string> names;
    file::Find find;
    find.Begin(u"*.dff");
    while (find.Next())
        if (!find.IsFolder())
            names.push_back(find.GetName());
    std::sort(names.begin(), names.end());
    for (const std::u16string& name : names)
        manager->AddPack(H<Pack>(new DFFPack(name)));
}

} // namespace x
