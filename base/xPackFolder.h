#pragma once
#include "base/xFileFinder.h"
#include "base/xFind.h"
#include "base/xPack.h"
#include "platform/os/pfFolderWatch.h"

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace x {

// The entries of one folder on disk that match a mask; "." and ".." never appear. The
// search starts at the first Next and stays open after the end until Begin or
// destruction.
class Win32FileFinder : public FileFinder {
public:
    explicit Win32FileFinder(const std::u16string& mask);
    ~Win32FileFinder() override;

    void Begin(const std::u16string& mask) override;
    bool Next() override;   // an empty mask finds nothing
    std::u16string GetName() override;
    uint32_t GetAttributes() override;

private:
    void Close();   // "Win32FileFinder::Close() - "

    bool first_ = true;
    std::u16string mask_;
    file::Find find_;
};

// The program's folder on disk. Names are found without regard to case, as the file
// layer finds every component; names that are absolute or climb out with ".." are
// refused and logged. Stem names ("textures\wood.*") are answered from an index built
// once at construction, so files made later open only by their full name. Full names
// are answered from a second index of every file, which follows the folders as files
// are made, removed or renamed in them: a name the folder does not hold costs no look
// at the disk, which matters since every archive file is asked here first.
class Win32Pack : public Pack {
public:
    Win32Pack();   // scans the current folder

    H<fStream> OpenFile(const std::u16string& name, const ResourceTypeSettings* settings) override;
    H<FileFinder> CreateFinder(const std::u16string& mask) override;
    bool HasFile(const std::u16string& name) override;

    // Scans the folder anew, both indexes.
    void Reload();

    // Lower-case stem keys (textures\wood.*) to the lower-case paths of their files.
    const std::map<std::u16string, std::vector<std::u16string>>& GetIndex() const { return index_; }

private:
    enum class Known { yes, no, ask };   // ask: a name the index cannot answer for

    void Scan(const std::u16string& folder, int depth, bool stems);
    void ScanFiles();
    Known Holds(const std::u16string& name);

    std::map<std::u16string, std::vector<std::u16string>> index_;
    std::unordered_set<std::u16string> files_;   // lower-case paths (textures\wood.tga)
    pf::FolderWatch watch_;
};

} // namespace x
