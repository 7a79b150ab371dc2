/*
 * Covers the way from the bytes of an update list to the files they name: parsing the records,
 * refusing bad ones, judging paths, computing a local file's CRC and forming the server's path. A
 * record is a four-byte path length in bytes, the path as UTF-16, a CRC and a size, with the
 * numbers in little-endian order. Lists come from a builder that can also append raw bytes, which
 * is how malformed records are made.
 */
#include "updater/update_list.h"

#include "tests/support/FtpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UpdaterInstall.h"

#include <gtest/gtest.h>

namespace {

using namespace updater;

// A path of that many levels: folders "d" down to a file "f".
std::u16string PathOfLevels(size_t levels)
{
    std::u16string path;
    // Starts at 1 because the file counts as a level: three levels give "d\d\f".
    for (size_t i = 1; i < levels; ++i)
        path += u"d\\";
    return path + u"f";
}

// A list of that many records of one short path.
test::UpdateListBuilder ListOfRecords(uint32_t count)
{
    test::UpdateListBuilder list;
    for (uint32_t i = 0; i < count; ++i)
        list.Add(u"a", 1, 1);
    return list;
}

TEST(UpdateList, RecordsInFileOrder)
{
    std::u16string odd = u"x";
    test::UpdateListBuilder list;
    list.Add(u"a.txt", 0x11223344, 5).Add(u"textures\\a\\b.dds", 0xCAFEBABE, 0xFFFFFFFF);
    // An odd path length leaves its last byte out of the path.
    list.Raw({3, 0, 0, 0, 'o', 0, 'k', 1, 0, 0, 0, 2, 0, 0, 0});
    std::vector<UpdateListEntry> entries;
    std::u16string error;
    ASSERT_TRUE(ParseUpdateList(list.Bytes(), entries, error)) << std::string(error.begin(), error.end());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, u"a.txt");
    EXPECT_EQ(entries[0].crc, 0x11223344u);
    EXPECT_EQ(entries[0].size, 5u);
    EXPECT_EQ(entries[1].path, u"textures\\a\\b.dds");
    EXPECT_EQ(entries[1].size, 0xFFFFFFFFu);
    EXPECT_EQ(entries[2].path, u"o");
    EXPECT_EQ(entries[2].crc, 1u);

    // No bytes at all are a valid list without records, and parsing must clear the three entries
    // left from the call before.
    EXPECT_TRUE(ParseUpdateList({}, entries, error));
    EXPECT_TRUE(entries.empty());
}

TEST(UpdateList, ListsThatCannotBeTrusted)
{
    // The record is 4 + 10 + 4 + 4 = 22 bytes long. The cuts below leave 2 bytes, inside the
    // length; 9, inside the path; and 21, one short of the full size field.
    const std::vector<uint8_t> whole = test::UpdateListBuilder().Add(u"a.txt", 1, 2).Bytes();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char16_t* reason;
    } cases[] = {
        {"cut in the length", {whole.begin(), whole.begin() + 2}, u"cut short"},
        {"cut in the path", {whole.begin(), whole.begin() + 9}, u"cut short"},
        {"cut in the size", {whole.begin(), whole.end() - 1}, u"cut short"},
        {"second record cut", test::UpdateListBuilder().Add(u"a", 1, 1).Raw({1, 0}).Bytes(), u"record 2 is cut short"},
        {"path too long", test::UpdateListBuilder().Raw({0x02, 0x20, 0, 0}).Raw(std::vector<uint8_t>(8200, 'a')).Bytes(),
         u"8194 bytes"},
        {"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, u"more than the limit"},
        {"traversal", test::UpdateListBuilder().Add(u"..\\..\\etc\\passwd", 1, 1).Bytes(), u"unsafe path"},
        // 2,000 nested folders fit the path field; their walk took minutes and ignored a stop.
        {"deep path", test::UpdateListBuilder().Add(PathOfLevels(2000), 1, 1).Bytes(),
         u"record 1 has a path of 2000 levels, more than the limit of 32"},
        {"one level too deep", test::UpdateListBuilder().Add(PathOfLevels(33), 1, 1).Bytes(), u"33 levels"},
        {"empty levels count", test::UpdateListBuilder().Add(u"a" + std::u16string(40, u'\\') + u"f", 1, 1).Bytes(), u"41 levels"},
        {"too many records", ListOfRecords(kMaxListRecords + 1).Bytes(), u"more than 100000 records"},
    };
    // The reason is matched as well, so a list cannot pass by failing on another rule. The length
    // 0x2002 is 8194 and 8200 bytes follow it, so only the limit can refuse that record. Forty
    // backslashes between "a" and "f" separate 41 levels, the empty ones included.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<UpdateListEntry> entries;
        std::u16string error;
        EXPECT_FALSE(ParseUpdateList(c.bytes, entries, error));
        EXPECT_NE(error.find(c.reason), std::u16string::npos) << std::string(error.begin(), error.end());
    }
    // Exactly the limits are still a list.
    std::vector<UpdateListEntry> entries;
    std::u16string error;
    // 4096 UTF-16 units are 8192 bytes, the longest path accepted.
    EXPECT_TRUE(ParseUpdateList(test::UpdateListBuilder().Add(std::u16string(4096, u'a'), 1, 1).Bytes(), entries, error));
    EXPECT_TRUE(ParseUpdateList(test::UpdateListBuilder().Add(PathOfLevels(32), 1, 1).Bytes(), entries, error));
    EXPECT_TRUE(ParseUpdateList(ListOfRecords(kMaxListRecords).Bytes(), entries, error));
    EXPECT_EQ(entries.size(), kMaxListRecords);
}

TEST(UpdateList, PathsThatStayInside)
{
    struct Case {
        const char16_t* path;
        bool safe;
    } cases[] = {
        {u"a.txt", true},          {u"textures\\a\\b.dds", true}, {u"a..b.txt", true},
        {u"...", true},            {u"", false},                  {u"\\etc\\passwd", false},
        {u"/etc/passwd", false},   {u"..", false},                {u"..\\a", false},
        {u"a\\..\\..\\b", false},  {u"a/../b", false},            {u"a\\..", false},
        {u"C:\\Windows\\x", false}, {u"c:x", false},              {u"a:b", false},
    };
    // ".." is refused only as a whole component, with either separator, so "a..b.txt" and "..."
    // pass. A leading separator or a colon anywhere is refused too, which rules out absolute paths
    // and drive letters.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        EXPECT_EQ(IsSafeInstallPath(c.path), c.safe);
    }
    // The length is given explicitly because a string made from the bare literal would end at the
    // null character.
    EXPECT_FALSE(IsSafeInstallPath(std::u16string(u"a\0b", 3)));
}

TEST(UpdateList, LocalCrcAgreesWithZlib)
{
    test::TempFolder folder;
    test::CurrentFolder inside(std::filesystem::path(folder.Native()));
    std::string big(3u << 20, '\0');
    // i * 7 alone would repeat every 256 bytes. The shifted term changes every 2048 bytes, so
    // neighbouring blocks differ and reading them in the wrong order would change the CRC.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + (i >> 11));
    test::WriteBytes(std::filesystem::path(folder.Native()) / "big.bin", big);
    test::WriteBytes(std::filesystem::path(folder.Native()) / "sub" / "Small.txt", "small");
    test::WriteBytes(std::filesystem::path(folder.Native()) / "empty.txt", "");

    std::vector<uint8_t> work;
    FileCrc crc = ComputeFileCrc(u"big.bin", work);
    EXPECT_EQ(crc.bytes, big.size());
    EXPECT_EQ(crc.crc, test::ZlibCrc(big));
    // The work buffer belongs to the caller and is reused: reading a smaller file afterwards must
    // leave its size as it is.
    const size_t grown = work.size();
    crc = ComputeFileCrc(u"SUB\\small.TXT", work);   // components are found without regard to case
    EXPECT_EQ(crc.bytes, 5u);
    EXPECT_EQ(crc.crc, test::ZlibCrc("small"));
    EXPECT_EQ(work.size(), grown);
    // An empty file, a missing one and an empty path all report 0 bytes, so the byte count alone
    // does not tell them apart.
    EXPECT_EQ(ComputeFileCrc(u"empty.txt", work).bytes, 0u);
    EXPECT_EQ(ComputeFileCrc(u"missing.txt", work).bytes, 0u);
    EXPECT_EQ(ComputeFileCrc(u"", work).bytes, 0u);
}

TEST(UpdateList, RemotePaths)
{
    EXPECT_EQ(ToRemotePath(u"textures\\a\\b.dds"), u"textures/a/b.dds");
    EXPECT_EQ(ToRemotePath(u"plain.txt"), u"plain.txt");
}

} // namespace
