/*
 * Opens data files for reading, from the packs first and the disk second, and turns whole files or
 * their ends into UTF-16 text. ReadText and ReadTextTail both go through OpenRead and tell the
 * encoding by the first two bytes. Relative names are checked before anything is opened; absolute
 * ones skip both the check and the packs.
 */
#include "base/xPackFile.h"

#include "base/xException.h"
#include "base/xFile.h"
#include "base/xLogOutput.h"
#include "base/xPackManager.h"
#include "base/xPath.h"
#include "base/xStr.h"
#include "platform/os/pfUtf8.h"

#include <algorithm>
#include <vector>

namespace x::file {

namespace {

bool IsAbsolute(const std::u16string& name)
{
    // A colon in second place is enough, so a drive with a relative path, such as C:data.xml,
    // counts as absolute too.
    return !name.empty() && (name[0] == u'\\' || name[0] == u'/' || (name.size() > 1 && name[1] == u':'));
}

} // namespace

H<fStream> OpenRead(const std::u16string& name)
{
    const std::u16string normalized = NormalizePath(name.c_str());
    const bool absolute = IsAbsolute(normalized);
    if (!normalized.empty() && !absolute && !CheckDataName(normalized))
        throw LightException(u"Failed to open file " + normalized);
    if (g_PackManager && !absolute) {
        try {
            if (H<fStream> stream = g_PackManager->OpenFile(normalized))
                return stream;
        } catch (const Exception& e) {
            LogOutput(e.GetText() + u"\n");
        } catch (const std::exception& e) {
            LogOutput(pf::Utf8ToUtf16(e.what()) + u"\n");
        } catch (...) {
            LogOutput(u"unknown exception\n");
        }
    }
    H<fStream> stream(new fStream);
    stream->Open(normalized, "rb");
    return stream;
}

bool ExistsInPacks(const std::u16string& name)
{
    if (!g_PackManager || IsAbsolute(name))
        return ExistsOnDisk(name);
    // Unlike OpenRead, this does not go on to the disk when the packs lack the file.
    return g_PackManager->HasFile(name);
}

// No 32-bit size exceeds UINT32_MAX, so this sets no limit.
std::u16string ReadText(const std::u16string& name) { return ReadText(name, UINT32_MAX); }

std::u16string ReadText(const std::u16string& name, uint32_t maxBytes)
{
    const H<fStream> stream = OpenRead(name);
    const uint32_t size = stream->GetSize();
    if (size > maxBytes)
        throw LightException(UIntToString(size) + u" bytes, more than the " + UIntToString(maxBytes) +
                             u" a file of its kind holds");
    unsigned char mark[2] = {};
    const int32_t got = stream->Read(mark, 2);
    if (got == 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
        // An odd last byte is read but dropped: a file of 7 bytes has 5 after the mark, which give
        // 2 units.
        std::vector<unsigned char> bytes(size > 2 ? size - 2 : 0);
        if (!bytes.empty())
            stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        std::u16string text(bytes.size() / 2, u'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        return text;
    }
    // The two bytes tested as a mark belong to the text here, so reading starts over.
    stream->Seek(0, SEEK_SET);
    std::string bytes(size, '\0');
    if (size > 0)
        stream->Read(bytes.data(), size);
    return ToWide(bytes.c_str());
}

std::u16string ReadTextTail(const std::u16string& name, uint32_t maxUnits, bool& cut)
{
    const H<fStream> stream = OpenRead(name);
    const uint32_t size = stream->GetSize();
    unsigned char mark[2] = {};
    const int32_t got = stream->Read(mark, 2);
    if (got == 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
        // Both mark bytes were read, so the size is at least 2 and the subtraction cannot wrap.
        const uint32_t units = (size - 2) / 2;
        const uint32_t take = std::min(units, maxUnits);
        cut = take < units;
        // From the end, where an odd last byte stays, as it does for ReadText.
        std::vector<unsigned char> bytes(size_t(take) * 2);
        if (!bytes.empty()) {
            // With 11 bytes and maxUnits 3, 9 bytes follow the mark and hold 4 units. The last 3
            // take 6 bytes, plus 1 for the odd byte, so the seek goes back 7 to offset 4, just
            // past the first unit.
            stream->Seek(-static_cast<int32_t>(bytes.size() + (size - 2) % 2), SEEK_END);
            stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        std::u16string text(take, u'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        return text;
    }
    // A unit is one byte here: of 100 bytes with maxUnits 30, the last 30 are read and cut is
    // true.
    const uint32_t take = std::min(size, maxUnits);
    cut = take < size;
    std::string bytes(take, '\0');
    if (take > 0) {
        // The cast comes before the minus, since negating the unsigned value itself would wrap.
        stream->Seek(-static_cast<int32_t>(take), SEEK_END);
        stream->Read(bytes.data(), take);
    }
    return ToWide(bytes.c_str());
}

} // namespace x::file
