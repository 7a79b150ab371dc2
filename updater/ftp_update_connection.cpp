/*
 * Brings the installation in the current folder into line with a list kept on an FTP server.
 * Connect has to succeed first; FetchList then enters the update folder and stores the list
 * locally, ReadList picks out the entries whose local files differ, and DownloadAll enters the
 * data folder and passes the entries to DownloadFile. These steps share one connection and its
 * current server folder, so their order matters. ReadList also sets the total that DownloadFile
 * divides by for progress. List and files alike are written through InstallFile, so an abandoned
 * transfer leaves the old copy in place.
 */
#include "updater/ftp_update_connection.h"

#include "base/xCRC.h"
#include "base/xException.h"
#include "base/xFile.h"
#include "base/xFileStream.h"
#include "base/xFormat.h"
#include "base/xLogOutput.h"
#include "base/xPath.h"
#include "base/xStr.h"
#include "platform/os/pfFiles.h"
#include "platform/os/pfUtf8.h"
#include "updater/install_file.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace updater {

namespace {

// Blocks as the server hands them out; each one moves the progress bar.
constexpr uint32_t kBlockSize = 1024;
// The list comes in larger pieces: nothing waits on its progress.
constexpr uint32_t kListBlockSize = 1 << 16;

std::u16string Wide(const std::string& text) { return pf::Utf8ToUtf16(text); }

} // namespace

FtpUpdateConnection::FtpUpdateConnection(ProgressFunc progress, const std::u16string& ownName,
                                         const std::u16string& address, const std::u16string& login,
                                         const std::u16string& password, const std::u16string& folder,
                                         pf::FtpOptions options, const std::atomic<bool>* cancel)
    : progress_(std::move(progress)),
      ownName_(x::ToLower(ownName)),
      ownNameAsIs_(ownName),
      host_(address),
      login_(login),
      password_(password),
      folder_(folder),
      options_(std::move(options)),
      cancel_(cancel)
{
    // A cancel flag already set in the options is kept for the FTP layer; the loops in this class
    // poll cancel_ in either case.
    if (!options_.cancel)
        options_.cancel = cancel;
    const size_t prefix = host_.find(u"ftp://");
    if (prefix != std::u16string::npos)
        host_ = host_.substr(prefix + 6);
    address_ = host_;
    // "host:port" names a server on another port than 21.
    const size_t colon = host_.find(u':');
    // Only a single colon followed by one to five characters can introduce a port. A text with two
    // or more colons, such as an IPv6 address, stays whole, and five digits cannot overflow the
    // 32-bit sum.
    if (colon != std::u16string::npos && host_.find(u':', colon + 1) == std::u16string::npos &&
        colon + 1 < host_.size() && colon + 6 >= host_.size()) {
        uint32_t port = 0;
        bool digits = true;
        for (size_t i = colon + 1; i < host_.size(); ++i) {
            digits = digits && host_[i] >= u'0' && host_[i] <= u'9';
            port = port * 10 + (host_[i] - u'0');
        }
        // Anything but a number from 1 to 65535 leaves both the host and the port from the options
        // as they were.
        if (digits && port > 0 && port < 65536) {
            options_.port = static_cast<uint16_t>(port);
            host_.resize(colon);
        }
    }
}

bool FtpUpdateConnection::Connect()
{
    std::string error;
    connection_ = pf::FtpConnect(host_, login_, password_, options_, error);
    if (!connection_) {
        x::LogOutput(u"^1Cannot connect to the update server '" + address_ + u"': " + Wide(error));
        return false;
    }
    return true;
}

// Leaves the connection in the update folder, or in the server's first folder when that one cannot
// be entered; DownloadAll enters "data" from there.
bool FtpUpdateConnection::FetchList()
{
    if (!connection_)
        return false;
    std::u16string current;
    if (connection_->GetCurrentDirectory(current))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!folder_.empty() && !connection_->SetCurrentDirectory(folder_)) {
        x::LogOutput(u"^3The update folder '" + folder_ + u"' cannot be entered (" + Wide(connection_->GetLastError()) +
                     u"); looking for the list in the server's first folder");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::unique_ptr<pf::FtpFile> file = connection_->OpenFile(kListFileName);
    if (!file) {
        x::LogOutput(u"^1The update server has no list.dat: " + Wide(connection_->GetLastError()));
        return false;
    }
    // A list larger than any installation needs is refused before a byte of it is stored.
    uint64_t size = 0;
    // A server that tells no size is not refused here, since the count kept in the loop below
    // enforces the same limit.
    if (file->GetSize(size) && size > kMaxListBytes) {
        x::LogOutput(x::FormatString(u"^1list.dat: %llu bytes, more than the limit of %llu", size, kMaxListBytes));
        return false;
    }
    InstallFile local(kListFileName);
    if (!local.IsOpen()) {
        x::LogOutput(u"^1" + Wide(local.Error()));
        return false;
    }
    // Streamed through the open file, so that a server that said less than it sends is
    // held to the limit too.
    std::vector<uint8_t> block(kListBlockSize);
    uint64_t received = 0;
    for (;;) {
        if (Cancelled())
            return false;
        uint32_t count = 0;
        if (!file->Read(block.data(), kListBlockSize, count)) {
            x::LogOutput(u"^1The transfer of list.dat failed: " + Wide(connection_->GetLastError()));
            return false;
        }
        if (count == 0)
            break;
        received += count;
        if (received > kMaxListBytes) {
            x::LogOutput(x::FormatString(u"^1list.dat: more than the limit of %llu bytes", kMaxListBytes));
            return false;
        }
        if (!local.Write(block.data(), count)) {
            x::LogOutput(u"^1" + Wide(local.Error()));
            return false;
        }
    }
    file.reset();
    // Reached only after a read of zero bytes marks the end. Each earlier return destroys the
    // uncommitted file, and the previous list.dat stays.
    if (!local.Commit()) {
        x::LogOutput(u"^1" + Wide(local.Error()));
        return false;
    }
    return true;
}

// Works on the local list.dat alone and needs no connection. After a false return the entries must
// not be used: a cancel leaves those gathered so far in the vector, while a refused or unreadable
// list clears them.
bool FtpUpdateConnection::ReadList(std::vector<UpdateListEntry>& entries)
{
    entries.clear();
    x::fStream list;
    if (!list.TryOpen(kListFileName, "rb")) {
        x::LogOutput(u"^1list.dat cannot be read");
        return false;
    }
    // One record at a time: the list itself is never held whole.
    UpdateListReader reader([&list](uint8_t* to, size_t n) {
        // Gathers short reads until the n bytes asked for are there; the end of the file is no
        // error but a smaller count, which the reader has to judge.
        size_t got = 0;
        try {
            while (got < n)
                got += static_cast<size_t>(list.Read(to + got, static_cast<uint32_t>(n - got)));
        } catch (const x::fStreamException& error) {
            if (error.GetKind() != x::fStreamException::endOfFile)
                throw;
        }
        return got;
    });
    std::vector<uint8_t> work;
    uint32_t total = 0;
    try {
        for (;;) {
            if (Cancelled())
                return false;
            UpdateListEntry record;
            std::u16string error;
            const UpdateListReader::Step step = reader.Next(record, error);
            if (step == UpdateListReader::Step::End)
                break;
            if (step == UpdateListReader::Step::Refused) {
                entries.clear();
                x::LogOutput(u"^1" + error);
                return false;
            }
            const FileCrc local = ComputeFileCrc(record.path, work);
            // A local file that yields no bytes is listed whatever its CRC. The path is the one in
            // the list, so the updater's own entry is checked against its present file and not the
            // "_new" copy.
            if (local.bytes == 0 || local.crc != record.crc) {
                total += record.size;   // wraps, as the record sizes are only for the bar
                entries.push_back(std::move(record));
            }
        }
    } catch (const x::Exception&) {
        entries.clear();
        x::LogOutput(u"^1list.dat cannot be read");
        return false;
    }
    // DownloadFile divides by this total, so zero is replaced by the largest value.
    totalSize_ = total == 0 ? 0xFFFFFFFF : total;
    return true;
}

// One failed file does not stop the rest: the loop goes on and the result turns false at the end.
// Only a cancel ends it early.
bool FtpUpdateConnection::DownloadAll(const std::vector<UpdateListEntry>& entries)
{
    if (!connection_)
        return false;
    if (!connection_->SetCurrentDirectory(kServerDataFolder))
        x::LogOutput(u"^3The server folder 'data' cannot be entered: " + Wide(connection_->GetLastError()));
    bool complete = true;
    for (const UpdateListEntry& entry : entries) {
        if (Cancelled())
            return false;
        // The folder comes from the same target path that DownloadFile will write to, and must
        // exist first because the temporary file is created beside the target.
        const std::u16string folder = x::file::ExtractPath(TargetOf(entry.path));
        if (!folder.empty() && !pf::GetFileInfo(x::file::NativePath(folder)).isFolder)
            x::file::CreateDir(folder, true, cancel_);
        // CreateDir was given the cancel flag too, so it is looked at again before a transfer is
        // opened.
        if (Cancelled())
            return false;
        if (DownloadFile(ToRemotePath(entry.path), entry) < 0)
            complete = false;
    }
    return complete && !Cancelled();
}

// The running updater cannot be replaced under its own feet: its new copy goes beside it.
std::u16string FtpUpdateConnection::TargetOf(const std::u16string& path) const
{
    // The comparison ignores case but the new name keeps the updater's own spelling: with "quenlo"
    // running, an entry "Quenlo" is written as "quenlo_new".
    if (!ownName_.empty() && x::ToLower(x::file::GetFileName(path)) == ownName_)
        return x::file::ExtractPath(path) + ownNameAsIs_ + u"_new";
    return path;
}

int64_t FtpUpdateConnection::DownloadFile(const std::u16string& remotePath, const UpdateListEntry& entry)
{
    if (!connection_)
        return -1;
    std::unique_ptr<pf::FtpFile> file = connection_->OpenFile(remotePath);
    if (!file) {
        x::LogOutput(u"^1Cannot fetch '" + remotePath + u"': " + Wide(connection_->GetLastError()));
        return -1;
    }
    uint64_t size = 0;
    // Unlike the list, a file without a reported size is refused, as the length checks below
    // depend on it.
    if (!file->GetSize(size)) {
        x::LogOutput(u"^1The server tells no size for '" + remotePath + u"'");
        return -1;
    }
    const std::u16string target = TargetOf(entry.path);
    InstallFile local(target);
    if (!local.IsOpen()) {
        x::LogOutput(u"^1" + Wide(local.Error()));
        return -1;
    }

    // The file streams through one block into the file beside its target; only the whole
    // file, exactly as long as the server said and with the list's CRC, replaces it.
    uint8_t block[kBlockSize];
    uint64_t received = 0;
    uint32_t crc = 0;
    for (;;) {
        if (Cancelled())
            return -1;
        uint32_t count = 0;
        if (!file->Read(block, kBlockSize, count)) {
            x::LogOutput(u"^1The transfer of '" + remotePath + u"' failed: " + Wide(connection_->GetLastError()));
            return -1;
        }
        if (count == 0)
            break;
        // Since received never exceeds size, the subtraction cannot wrap. With size 1500 and 1024
        // bytes received, a block of up to 476 passes and one of 477 ends the download before it
        // is written.
        if (count > size - received) {
            x::LogOutput(x::FormatString(u"^1'%s' is longer than the %llu bytes the server reported", remotePath, size));
            return -1;
        }
        if (!local.Write(block, count)) {
            x::LogOutput(u"^1" + Wide(local.Error()));
            return -1;
        }
        // A program keeps working after the update: the system runs no file without the right.
        if (received == 0 && count >= 4 && (std::memcmp(block, "\x7F" "ELF", 4) == 0 || std::memcmp(block, "#!", 2) == 0))
            local.MarkExecutable();
        // The CRC runs over the blocks in order, each result seeding the next, so the file is
        // never held whole or read back.
        crc = x::Crc32(crc, block, static_cast<int32_t>(count));
        received += count;
        // Reports this block's share, not the sum so far: 1024 bytes of a total of 4096 give 0.25.
        // The receiver has to add the shares up.
        if (progress_)
            progress_(static_cast<double>(count) / static_cast<double>(totalSize_));
    }
    if (received != size) {
        x::LogOutput(x::FormatString(u"^1'%s' ended after %llu of %llu bytes", remotePath, received, size));
        return -1;
    }
    if (crc != entry.crc) {
        x::LogOutput(u"^1'" + remotePath + u"' does not match its CRC in list.dat");
        return -1;
    }
    if (!local.Commit()) {
        x::LogOutput(u"^1" + Wide(local.Error()));
        return -1;
    }
    // Zero is a success, for an empty file whose listed CRC is 0; DownloadAll therefore takes only
    // negative results as failures.
    return static_cast<int64_t>(received);
}

} // namespace updater
