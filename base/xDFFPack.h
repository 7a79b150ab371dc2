#pragma once
#include "base/xFileStream.h"
#include "base/xPack.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace x {

class DFFFile;
class PackManager;

// A DFF archive: one file holding a tree of folders and files, opened once and kept
// open for the pack's life. Every file opened from it reads through that one shared
// file, so the archive costs one open however many files are read from it.
//
// Layout, little-endian: "DFF", the version byte 3, the count of top-level entries
// (int32), then the entries depth first, each a stream string name, the size and the
// offset of its contents (uint32 each, from the start of the archive) and the count of
// its children (int32), its children following at once. An entry with children is a
// folder.
class DFFPack : public Pack {
public:
    struct Entry {
        std::vector<const Entry*> children;
        const Entry* parent = nullptr;
        std::u16string name;   // without folders
        std::u16string path;   // folders and name joined by '\'
        uint32_t size = 0;
        uint32_t offset = 0;
        bool IsFolder() const { return !children.empty(); }
    };

    // Throws x::LightException for a missing archive, x::Exception or x::WinException
    // ("dff::" ...) for a bad header, version or count, x::fStreamException endOfFile
    // for a cut table.
    explicit DFFPack(const std::u16string& archiveName);
    ~DFFPack() override;

    H<fStream> OpenFile(const std::u16string& name, const ResourceTypeSettings* settings) override;
    H<FileFinder> CreateFinder(const std::u16string& mask) override;
    bool HasFile(const std::u16string& name) override;

    // The entry filed under the name, lower-cased; with settings the first of the list
    // whose extension they accept, so a stem (data\a.*) takes the first archived file of
    // that stem. Null when nothing fits.
    const Entry* Lookup(const std::u16string& name, const ResourceTypeSettings* settings) const;
    const Entry& GetRoot() const { return root_; }
    const std::u16string& GetArchiveName() const { return archiveName_; }

private:
    friend class DFFFile;
    class Archive;
    class TableReader;

    std::FILE* SharedFile() const;
    void ReadEntries(TableReader& table, Entry& folder, const std::u16string& prefix, int depth);
    void FileEntry(const Entry& entry);

    DFFFile* active_ = nullptr;   // the file the shared file is positioned for
    H<Archive> archive_;
    std::u16string archiveName_;
    Entry root_;
    std::deque<Entry> entries_;   // stable addresses for the tree and the index
    std::map<std::u16string, std::vector<const Entry*>> index_;
};

// Adds every "*.dff" of the current folder to the manager, in ascending order of the
// names' UTF-16 units, so "B.dff" comes before "a.dff". An archive that cannot be read
// throws out of here. Nothing happens without a manager.
void LoadDffPacks(PackManager* manager);

} // namespace x
