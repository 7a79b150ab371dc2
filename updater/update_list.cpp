/*
 * Reads the binary update list and computes checksums of local files. UpdateListReader pulls bytes
 * through a callback and hands on a record only after its length, path and depth have passed the
 * checks. ParseUpdateList runs that reader over an image in memory. ComputeFileCrc gets a file's
 * bytes from ReadFilePieces and folds them into one running CRC.
 */
#include "updater/update_list.h"

#include "base/xCRC.h"
#include "base/xException.h"
#include "base/xFileStream.h"
#include "base/xFormat.h"
#include "platform/os/pfLittleEndian.h"

#include <algorithm>
#include <string>

namespace updater {

bool IsSafeInstallPath(const std::u16string& path)
{
    if (path.empty() || path[0] == u'\\' || path[0] == u'/')
        return false;
    // The explicit count of 2 puts the NUL into the searched set; without it the literal would end
    // at the colon.
    if (path.find_first_of(u":\0", 0, 2) != std::u16string::npos)
        return false;
    size_t start = 0;
    // Whole components are compared, so "a..b" passes while "a\.." fails at its second component,
    // start 2 and end 4. The last component sets start to size + 1, which ends the loop.
    while (start <= path.size()) {
        size_t end = path.find_first_of(u"\\/", start);
        if (end == std::u16string::npos)
            end = path.size();
        if (path.compare(start, end - start, u"..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

size_t PathLevels(const std::u16string& path)
{
    size_t levels = 1;
    for (char16_t c : path)
        if (c == u'\\' || c == u'/')
            ++levels;
    return levels;
}

UpdateListReader::Step UpdateListReader::Next(UpdateListEntry& entry, std::u16string& error)
{
    const size_t record = records_ + 1;
    uint8_t head[4];
    const size_t got = read_(head, sizeof head);
    // Only an end exactly between two records is a proper end; one to three bytes of a length
    // field are a cut record.
    if (got == 0)
        return Step::End;
    if (got < sizeof head) {
        error = x::FormatString(u"list.dat: record %zu is cut short", record);
        return Step::Refused;
    }
    // Checked after the end test, so a list of exactly kMaxListRecords records is still accepted.
    if (records_ >= kMaxListRecords) {
        error = x::FormatString(u"list.dat: more than %u records", kMaxListRecords);
        return Step::Refused;
    }
    const uint32_t length = pf::ReadLe32(head);
    if (length > kMaxListPathBytes) {
        error = x::FormatString(u"list.dat: record %zu has a path of %u bytes, more than the limit of %u", record,
                                length, kMaxListPathBytes);
        return Step::Refused;
    }
    // The length is already limited here, so the sum cannot wrap and the buffer stays small. With
    // length 6, the path takes bytes 0 to 5, the CRC starts at 6 and the size at 10.
    path_.resize(length + 8);
    if (read_(path_.data(), path_.size()) != path_.size()) {
        error = x::FormatString(u"list.dat: record %zu is cut short", record);
        return Step::Refused;
    }
    entry = UpdateListEntry{};
    for (uint32_t i = 0; i + 1 < length; i += 2)   // an odd last byte is no unit
        entry.path += static_cast<char16_t>(path_[i] | (path_[i + 1] << 8));
    entry.crc = pf::ReadLe32(path_.data() + length);
    entry.size = pf::ReadLe32(path_.data() + length + 4);
    if (!IsSafeInstallPath(entry.path)) {
        error = x::FormatString(u"list.dat: record %zu has an unsafe path '%s'", record, entry.path);
        return Step::Refused;
    }
    if (const size_t levels = PathLevels(entry.path); levels > kMaxListPathLevels) {
        error = x::FormatString(u"list.dat: record %zu has a path of %zu levels, more than the limit of %zu", record,
                                levels, kMaxListPathLevels);
        return Step::Refused;
    }
    ++records_;
    return Step::Record;
}

bool ParseUpdateList(const std::vector<uint8_t>& bytes, std::vector<UpdateListEntry>& entries, std::u16string& error)
{
    // After a refusal the entries still hold the records accepted before it, so callers must heed
    // the result.
    entries.clear();
    size_t at = 0;
    UpdateListReader reader([&](uint8_t* to, size_t n) {
        const size_t count = std::min(n, bytes.size() - at);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), count, to);
        at += count;
        return count;
    });
    for (;;) {
        UpdateListEntry entry;
        switch (reader.Next(entry, error)) {
        case UpdateListReader::Step::Record: entries.push_back(std::move(entry)); break;
        case UpdateListReader::Step::End: return true;
        case UpdateListReader::Step::Refused: return false;
        }
    }
}

bool ReadFilePieces(const std::u16string& path, std::vector<uint8_t>& buffer,
                    const std::function<void(const uint8_t*, size_t)>& piece)
{
    x::fStream file;
    if (path.empty() || !file.TryOpen(path, "rb"))
        return false;
    if (buffer.size() < (1u << 20))
        buffer.resize(1u << 20);
    try {
        // Read ends this loop by throwing: the end-of-file kind means success, any other kind
        // failure. The buffer is reused, so a piece is valid only during its call.
        for (;;) {
            const int32_t read = file.Read(buffer.data(), static_cast<uint32_t>(buffer.size()));
            piece(buffer.data(), static_cast<size_t>(read));
        }
    } catch (const x::fStreamException& error) {
        return error.GetKind() == x::fStreamException::endOfFile;
    }
}

FileCrc ComputeFileCrc(const std::u16string& path, std::vector<uint8_t>& work)
{
    FileCrc result;
    // Read in pieces, so a large local file costs no more memory than a small one.
    uint32_t crc = 0;
    // Counted in 64 bits so that a file too large for the 32-bit field is noticed; it then yields
    // 0 bytes, like an unreadable one.
    uint64_t total = 0;
    const bool ok = ReadFilePieces(path, work, [&](const uint8_t* data, size_t size) {
        crc = x::Crc32(crc, data, static_cast<int32_t>(size));
        total += size;
    });
    if (!ok || total == 0 || total > UINT32_MAX)
        return result;
    result.crc = crc;
    result.bytes = static_cast<uint32_t>(total);
    return result;
}

std::u16string ToRemotePath(const std::u16string& path)
{
    std::u16string remote = path;
    for (char16_t& c : remote)
        if (c == u'\\')
            c = u'/';
    return remote;
}

} // namespace updater
