#include "updater/ftp_update_connection.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UpdaterInstall.h"

#include <gtest/gtest.h>

namespace {

FtpUpdateConnection Connection(const std::u16string& address)
{
    return FtpUpdateConnection({}, u"quenlo", address, u"player", u"secret", u"");
}

TEST(FtpUpdateConnection, ServerAddresses)
{
    struct Case {
        const char16_t* address;
        const char16_t* host;
        uint16_t port;
    } cases[] = {
        {u"ftp://updates.example", u"updates.example", 21},
        {u"updates.example", u"updates.example", 21},
        {u"ftp://127.0.0.1:2121", u"127.0.0.1", 2121},
        {u"see ftp://mirror.example", u"mirror.example", 21},
        {u"host:99999", u"host:99999", 21},
        {u"host:ab", u"host:ab", 21},
        {u"host:", u"host:", 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host, c.host + std::char_traits<char16_t>::length(c.host)));
        FtpUpdateConnection connection = Connection(c.address);
        EXPECT_EQ(connection.GetHost(), c.host);
        EXPECT_EQ(connection.GetPort(), c.port);
        EXPECT_EQ(connection.GetTotalSize(), 0xFFFFFFFFu);
    }
}

class ReadListTest : public ::testing::Test {
protected:
    test::TempFolder folder_;
    test::CurrentFolder inside_{folder_.Native()};
    test::LogCapture log_;
};

TEST_F(ReadListTest, OnlyMissingEmptyOrChangedFilesAreListed)
{
    test::WriteBytes("same.txt", "same");
    test::WriteBytes("changed.txt", "old");
    test::WriteBytes("empty.txt", "");
    test::WriteBytes("list.dat", test::UpdateListBuilder()
                                     .Add(u"same.txt", "same")
                                     .Add(u"changed.txt", "new!")
                                     .Add(u"empty.txt", "")
                                     .Add(u"sub\\missing.txt", test::ZlibCrc("x"), 0xFFFFFFF0u)
                                     .Bytes());
    FtpUpdateConnection connection = Connection(u"127.0.0.1");
    std::vector<UpdateListEntry> entries;
    ASSERT_TRUE(connection.ReadList(entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, u"changed.txt");
    EXPECT_EQ(entries[1].path, u"empty.txt");
    EXPECT_EQ(entries[2].path, u"sub\\missing.txt");
    EXPECT_EQ(connection.GetTotalSize(), 4u + 0u + 0xFFFFFFF0u) << "the sum wraps";
}

TEST_F(ReadListTest, EmptyListMeansNothingToDo)
{
    test::WriteBytes("list.dat", "");
    FtpUpdateConnection connection = Connection(u"127.0.0.1");
    std::vector<UpdateListEntry> entries;
    ASSERT_TRUE(connection.ReadList(entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(connection.GetTotalSize(), 0xFFFFFFFFu);

    // Without a connection nothing is fetched.
    EXPECT_FALSE(connection.FetchList());
    EXPECT_FALSE(connection.DownloadAll(entries));
    EXPECT_EQ(connection.DownloadFile(u"a.txt", UpdateListEntry{}), -1);
}

} // namespace
