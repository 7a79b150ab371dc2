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

// The records of a "list.dat" image, in file order. False, with the reason, when the
// list cannot be trusted: a record cut short, a path longer than the limit, or a path
// that is empty or could leave the installation.
bool ParseUpdateList(const std::vector<uint8_t>& bytes, std::vector<UpdateListEntry>& entries, std::u16string& error);

// Whether a path from the list stays inside the installation: relative, no drive or
// ':' anywhere, no ".." component, no NUL, not empty.
bool IsSafeInstallPath(const std::u16string& path);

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
