#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace updater {

// One record of "list.dat": a file of the installation with the CRC-32 and size of its
// current version.
struct UpdateListEntry {
    std::u16string path;   // relative to the installation, folders separated by '\'
    uint32_t crc = 0;
    uint32_t size = 0;
};

// The longest path field a record may carry, in bytes.
constexpr uint32_t kMaxListPathBytes = 8192;
// The most levels a listed path may have: the data's deepest paths have a handful, and
// a walk of the thousands of folders the path field could name costs minutes.
constexpr size_t kMaxListPathLevels = 32;
// The most records of a list: several times the files an installation holds.
constexpr uint32_t kMaxListRecords = 100000;
// The largest list: that many records, each with a path of 260 UTF-16 units (the longest
// path of the system the data is made on). A longer one is refused before it is fetched.
constexpr uint64_t kMaxListBytes = uint64_t(kMaxListRecords) * (4 + 2 * 260 + 8);

// The records of a list, one at a time, from a source of bytes (the list as it is read
// from its file), so that no more than one record is held at once.
class UpdateListReader {
public:
    // Fills up to n bytes and answers how many arrived: fewer only at the end of the list.
    // A source that cannot read throws.
    using ReadFunc = std::function<size_t(uint8_t* to, size_t n)>;
    explicit UpdateListReader(ReadFunc read) : read_(std::move(read)) {}

    enum class Step { Record, End, Refused };
    // The next record; Refused, with the reason, when the list cannot be trusted: a record
    // cut short, more records than the limit, a path longer than the limits, or a path
    // that is empty or could leave the installation.
    Step Next(UpdateListEntry& entry, std::u16string& error);

private:
    ReadFunc read_;
    size_t records_ = 0;
    std::vector<uint8_t> path_;
};

// The records of a "list.dat" image, in file order, as the reader gives them; false with
// the reader's reason.
bool ParseUpdateList(const std::vector<uint8_t>& bytes, std::vector<UpdateListEntry>& entries, std::u16string& error);

// Whether a path from the list stays inside the installation: relative, no drive or
// ':' anywhere, no ".." component, no NUL, not empty.
bool IsSafeInstallPath(const std::u16string& path);
// The levels of a path: its components, empty ones included.
size_t PathLevels(const std::u16string& path);

// The CRC-32 of a local file and the number of bytes read; 0 bytes when the file is
// missing, empty or unreadable. `work` is the read buffer, reused from call to call.
struct FileCrc {
    uint32_t crc = 0;
    uint32_t bytes = 0;
};
FileCrc ComputeFileCrc(const std::u16string& path, std::vector<uint8_t>& work);

// A file from start to end through `buffer` (sized here once), each piece handed to
// `piece`. False when the file cannot be opened or read.
bool ReadFilePieces(const std::u16string& path, std::vector<uint8_t>& buffer,
                    const std::function<void(const uint8_t*, size_t)>& piece);

// The server's form of a list path: every backslash a slash.
std::u16string ToRemotePath(const std::u16string& path);

} // namespace updater
