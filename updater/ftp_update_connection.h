#pragma once
#include "platform/ftp/pfFtp.h"
#include "updater/update_list.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace updater {

// The updater's whole conversation with the update server: log in, fetch "list.dat",
// tell from it which local files are missing or out of date, and fetch those from the
// server folder "data". The installation is the current folder.
class FtpUpdateConnection {
public:
    using ProgressFunc = std::function<void(double fraction)>;

    // `ownName` is the updater's file name: the list may name it, and then its new copy
    // goes beside it with "_new" appended. `cancel`, when given, stops whatever the
    // connection waits for within a tenth of a second, and a download at its next block.
    FtpUpdateConnection(ProgressFunc progress, const std::u16string& ownName, const std::u16string& address,
                        const std::u16string& login, const std::u16string& password, const std::u16string& folder,
                        pf::FtpOptions options = {}, const std::atomic<bool>* cancel = nullptr);

    bool Connect();
    // The server's "list.dat" into the current folder; false when there is none or its
    // transfer failed (an older local list is not taken for the current one).
    bool FetchList();
    // The entries whose local copy must be replaced, in file order; false when the list
    // cannot be trusted.
    bool ReadList(std::vector<UpdateListEntry>& entries);
    // True only when every entry was fetched, verified and put in place.
    bool DownloadAll(const std::vector<UpdateListEntry>& entries);
    // The bytes of one verified file put in place, or -1.
    int64_t DownloadFile(const std::u16string& remotePath, const UpdateListEntry& entry);

    uint32_t GetTotalSize() const { return totalSize_; }
    const std::u16string& GetHost() const { return host_; }
    // The server as the settings named it, without "ftp://": host, and port when one was given.
    const std::u16string& GetAddress() const { return address_; }
    uint16_t GetPort() const { return options_.port; }

private:
    bool Cancelled() const { return cancel_ && cancel_->load(); }
    std::u16string TargetOf(const std::u16string& path) const;

    ProgressFunc progress_;
    uint32_t totalSize_ = 0xFFFFFFFF;
    std::u16string ownName_;   // lower case: the name is compared without regard to case
    std::u16string ownNameAsIs_;
    std::u16string address_;
    std::u16string host_;
    std::u16string login_;
    std::u16string password_;
    std::u16string folder_;
    pf::FtpOptions options_;
    const std::atomic<bool>* cancel_;
    std::unique_ptr<pf::FtpConnection> connection_;
};

inline constexpr char16_t kListFileName[] = u"list.dat";
inline constexpr char16_t kServerDataFolder[] = u"data";

} // namespace updater
