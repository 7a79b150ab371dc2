#pragma once
#include "base/xEvent.h"
#include "base/xFileFinder.h"
#include "base/xFileStream.h"
#include "base/xLog.h"
#include "base/xPack.h"
#include "base/xPackSettings.h"
#include "base/xSmartPtr.h"

#include <string>
#include <vector>

namespace x {

// Where PackManager::Find met a file: the pack and the name it answered to.
struct PackFileRef {
    WH<Pack> pack;
    std::u16string fileName;
    const std::u16string& GetFileName() const { return fileName; }
};

// The file system as the program sees it: an ordered list of packs, the folder on disk
// first, then the archives. A name is tried in every pack in turn, then, under the
// current resource settings, again under each of their search folders. Names that are
// absolute or climb out of the packs with ".." are refused and logged.
class PackManager : public RefCount {
public:
    // With logLoading every file opened is written to "load.log".
    explicit PackManager(bool logLoading = false);
    ~PackManager() override;

    // The name as given in every pack, then each search folder followed by the name's
    // file part. The event fires with the name whether anything was found or not.
    virtual H<fStream> OpenFile(const std::u16string& name);
    virtual H<FileFinder> CreateFinder(const std::u16string& mask);
    virtual bool HasFile(const std::u16string& name);   // the name as given only
    // The name as given, in pack order; the first pack to answer wins.
    virtual H<fStream> OpenFromPacks(const std::u16string& name);

    bool Find(const std::u16string& name, PackFileRef& found);

    void AddPack(const H<Pack>& pack);   // null is ignored
    const std::vector<H<Pack>>& GetPacks() const { return packs_; }

    // Null puts the default settings back: no folders, every extension.
    void SetResourceTypeSettings(const H<ResourceTypeSettings>& settings);
    const H<ResourceTypeSettings>& GetResourceTypeSettings() const { return current_; }

    // Fired with every name given to OpenFile; the splash screen counts them.
    Event<const std::u16string&> fileOpened;

private:
    H<ResourceTypeSettings> current_;
    H<ResourceTypeSettings> default_;
    std::vector<H<Pack>> packs_;
    file::Log loadLog_{u"load.log"};
    bool logLoading_ = false;
};

// Every pack's matches of the mask, pack after pack; a file in two packs comes twice.
class PackManagerFileFinder : public FileFinder {
public:
    PackManagerFileFinder(const H<PackManager>& manager, const std::u16string& mask);

    void Begin(const std::u16string& mask) override;
    bool Next() override;
    std::u16string GetName() override;
    uint32_t GetAttributes() override;

private:
    int32_t pack_ = -1;
    H<FileFinder> finder_;
    H<PackManager> manager_;
    std::u16string mask_;
};

// The one manager of the run: null until the start-up makes it; the file functions go
// to the disk while it is null.
extern H<PackManager> g_PackManager;

} // namespace x
