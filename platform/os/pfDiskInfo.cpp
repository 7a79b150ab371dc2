/*
 * Gathers what sysfs tells of each disk by reading small text files under a block folder.
 * ListDisks collects and sorts the entry names, keeps those with a device entry and fills a
 * DiskInfo, mostly through ReadText, which reads up to a bound and trims the end. A file that
 * cannot be opened yields an empty text, and an empty text is what moves the serial and the
 * revision on to their next source.
 */
#include "platform/os/pfDiskInfo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pf {

namespace {

// sysfs texts report no size; the few this needs are short, so a bound does.
constexpr size_t kMaxRead = 4096;

bool ReadBytes(const std::string& path, std::string& bytes)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[kMaxRead];
    size_t total = 0;
    // A read may give fewer bytes than asked, so it goes on until the end, an error or a full
    // buffer. An error midway keeps the bytes read so far and still counts as success.
    while (total < kMaxRead) {
        const ssize_t n = ::read(fd, buffer + total, kMaxRead - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.assign(buffer, total);
    return true;
}

std::string TrimEnd(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                             text.back() == '\t' || text.back() == '\0'))
        text.pop_back();
    if (text.size() > kMaxDiskText)
        text.resize(kMaxDiskText);
    return text;
}

std::string ReadText(const std::string& path)
{
    std::string bytes;
    ReadBytes(path, bytes);
    return TrimEnd(std::move(bytes));
}

// The unit serial number page: four header bytes, the fourth its length, then the text.
std::string ReadSerialPage(const std::string& path)
{
    std::string page;
    if (!ReadBytes(path, page) || page.size() < 4)
        return {};
    // The length byte passes through uint8_t because char may be signed, and it is limited to what
    // was read: a page of 10 bytes that claims 20 gives the 6 after the header.
    const size_t length = std::min<size_t>(static_cast<uint8_t>(page[3]), page.size() - 4);
    return TrimEnd(page.substr(4, length));
}

bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Stops at the first character that is no digit: "12a" gives 12, an empty text 0.
uint64_t ParseUnsigned(const std::string& text)
{
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

} // namespace

std::vector<DiskInfo> ListDisks(const std::string& blockFolder)
{
    std::vector<std::string> names;
    if (DIR* folder = ::opendir(blockFolder.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(folder);
    }
    std::sort(names.begin(), names.end());

    std::vector<DiskInfo> disks;
    for (const std::string& name : names) {
        const std::string disk = blockFolder + "/" + name;
        const std::string device = disk + "/device";
        if (!Exists(device))
            continue;
        DiskInfo info;
        info.name = name;
        info.serial = ReadText(device + "/serial");
        if (info.serial.empty())
            info.serial = ReadText(disk + "/serial");
        if (info.serial.empty())
            info.serial = ReadSerialPage(device + "/vpd_pg80");
        info.model = ReadText(device + "/model");
        info.revision = ReadText(device + "/rev");
        if (info.revision.empty())
            info.revision = ReadText(device + "/firmware_rev");
        info.removable = ReadText(disk + "/removable") == "1";
        // sysfs counts the size in units of 512 bytes whatever the disk's own sector size: "2048"
        // becomes 1048576 bytes.
        info.sizeBytes = ParseUnsigned(ReadText(disk + "/size")) * 512;
        disks.push_back(std::move(info));
    }
    return disks;
}

std::string ReadMachineIdText(const std::string& path)
{
    // ReadText trims only the end of the whole text, so further lines may remain; after the cut
    // the first line needs a trim of its own.
    std::string text = ReadText(path);
    const size_t end = text.find('\n');
    if (end != std::string::npos)
        text.resize(end);
    return TrimEnd(std::move(text));
}

} // namespace pf
