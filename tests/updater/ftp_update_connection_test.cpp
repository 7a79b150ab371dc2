/*
 * Checks the updater's FTP connection in three settings: address parsing without a network, a
 * local list.dat compared with the files beside it, and sessions with a test server on the
 * loopback address. A session runs Connect, FetchList, ReadList and DownloadAll in that order: the
 * fetched list.dat is read back, and the entries it yields are what gets downloaded. Files are
 * found relative to the current folder, so these tests first enter a temporary one. For the
 * connect time-out a listener with a full queue takes over the port of the stopped server.
 */
#include "updater/ftp_update_connection.h"

#include "base/xStr.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/FtpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UpdaterInstall.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace updater;

// Only the address varies. The tests that use this helper never call Connect, so the account is a
// placeholder.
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
        const char16_t* shown;   // in error texts
    } cases[] = {
        {u"ftp://updates.example", u"updates.example", 21, u"updates.example"},
        {u"updates.example", u"updates.example", 21, u"updates.example"},
        {u"ftp://127.0.0.1:2121", u"127.0.0.1", 2121, u"127.0.0.1:2121"},
        {u"see ftp://mirror.example", u"mirror.example", 21, u"mirror.example"},
        {u"host:99999", u"host:99999", 21, u"host:99999"},
        {u"host:ab", u"host:ab", 21, u"host:ab"},
        {u"host:", u"host:", 21, u"host:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host, c.host + std::char_traits<char16_t>::length(c.host)));
        FtpUpdateConnection connection = Connection(c.address);
        EXPECT_EQ(connection.GetHost(), c.host);
        EXPECT_EQ(connection.GetPort(), c.port);
        EXPECT_EQ(connection.GetAddress(), c.shown);
        // The total before any list has been read; it is not 0.
        EXPECT_EQ(connection.GetTotalSize(), 0xFFFFFFFFu);
    }
}

class ReadListTest : public ::testing::Test {
protected:
    // The order of these members matters: the folder must exist before inside_ enters it, and
    // members are destroyed in reverse, so inside_ goes first.
    test::TempFolder folder_;
    test::CurrentFolder inside_{folder_.Native()};
    test::LogCapture log_;
};

TEST_F(ReadListTest, OnlyMissingEmptyOrChangedFilesAreListed)
{
    test::WriteBytes("same.txt", "same");
    test::WriteBytes("changed.txt", "old");
    // This file matches its list entry exactly, with no bytes on either side, and is still listed:
    // an empty local file counts as one to fetch.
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
    // The total covers just the three listed entries, without the 4 bytes of same.txt: 4 + 0 +
    // 0xFFFFFFF0 = 0xFFFFFFF4.
    EXPECT_EQ(connection.GetTotalSize(), 4u + 0u + 0xFFFFFFF0u) << "the sum wraps";
}

TEST_F(ReadListTest, EmptyListMeansNothingToDo)
{
    test::WriteBytes("list.dat", "");
    FtpUpdateConnection connection = Connection(u"127.0.0.1");
    std::vector<UpdateListEntry> entries;
    ASSERT_TRUE(connection.ReadList(entries));
    EXPECT_TRUE(entries.empty());
    // An empty list is a success but leaves the total at its starting value, so a caller has to
    // look at the entries before using the size.
    EXPECT_EQ(connection.GetTotalSize(), 0xFFFFFFFFu);

    // Without a connection nothing is fetched.
    EXPECT_FALSE(connection.FetchList());
    // The missing connection is reported even though there is no entry to download.
    EXPECT_FALSE(connection.DownloadAll(entries));
    EXPECT_EQ(connection.DownloadFile(u"a.txt", UpdateListEntry{}), -1);
}

// A loopback listener whose queue is full: the kernel drops every further connection
// attempt, so a client waits until its connect time-out, as towards a silent host.
class FullListener {
public:
    // If bind or listen fails, the constructor returns early with ready_ still false; a caller
    // must check Ready() before relying on the silence.
    explicit FullListener(uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        // The port has just been used by the test server, and its closed connections may linger in
        // TIME_WAIT, which could make bind fail without this option.
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 0) != 0)
            return;
        // A backlog of 0 still queues one connection: these take its place.
        for (int& filler : fillers_) {
            // Non-blocking, because a connect that finds the queue full would otherwise hold up
            // the constructor itself.
            filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        // A tenth of a second for the loopback handshakes to settle, so that the queue is full
        // before the client tries.
        usleep(100000);
        ready_ = true;
    }
    ~FullListener()
    {
        // After an early return the fillers are still -1, and close then merely fails with EBADF.
        for (int filler : fillers_)
            close(filler);
        close(listener_);
    }
    bool Ready() const { return ready_; }

private:
    int listener_ = -1;
    int fillers_[2] = {-1, -1};
    bool ready_ = false;
};

TEST(FtpUpdateConnectionServer, AConnectTimeOutNamesNoEarlierReply)
{
    test::TempFolder root;
    // The server keeps list.dat at its root and the files it lists under data.
    test::WriteBytes(std::filesystem::path(root.Native()) / "data" / "a.txt", "fresh");
    test::WriteBytes(std::filesystem::path(root.Native()) / "list.dat",
                     test::UpdateListBuilder().Add(u"a.txt", "fresh").Bytes());
    test::TempFolder install;
    test::CurrentFolder inside(install.Native());
    // Held by pointer so that the server can be destroyed in the middle of the test, while the
    // connection lives on.
    auto server = std::make_unique<test::FtpServer>(std::filesystem::path(root.Native()));
    ASSERT_TRUE(server->Running()) << server->Error();
    const uint16_t port = server->Port();
    pf::FtpOptions options;
    // One second keeps the test short, as the later download has to wait this time out in full.
    options.connectTimeoutSeconds = 1;
    options.stallTimeoutSeconds = 5;
    FtpUpdateConnection connection({}, u"quenlo", u"127.0.0.1:" + pf::Utf8ToUtf16(std::to_string(port)),
                                   pf::Utf8ToUtf16(server->Options().user),
                                   pf::Utf8ToUtf16(server->Options().password), u"", options);
    std::vector<UpdateListEntry> entries;
    // A complete first exchange is needed: it gives the connection server replies that the later
    // error text could wrongly repeat.
    ASSERT_TRUE(connection.Connect() && connection.FetchList() && connection.ReadList(entries));
    ASSERT_EQ(entries.size(), 1u);

    // The server goes; what answers at its port now never accepts.
    server.reset();
    // Takes the same port, so the server must be gone by now or bind would fail.
    FullListener silent(port);
    ASSERT_TRUE(silent.Ready());
    // Capture starts here, so the text holds messages of the failed download and none from the
    // first session.
    test::LogCapture log;
    EXPECT_FALSE(connection.DownloadAll(entries));
    EXPECT_NE(log.Text().find("Cannot fetch 'a.txt': "), std::string::npos) << log.Text();
    EXPECT_NE(x::ToLower(pf::Utf8ToUtf16(log.Text())).find(u"timeout"), std::u16string::npos) << log.Text();
    EXPECT_EQ(log.Text().find("(server:"), std::string::npos) << "a reply of the earlier transfers: " << log.Text();
    EXPECT_FALSE(std::filesystem::exists("a.txt"));
}

TEST(FtpUpdateConnectionServer, AListLargerThanTheLimitIsRefusedBeforeAByteIsStored)
{
    test::TempFolder root;
    // A hole in the file system, not bytes on the disk: the server reports its size.
    test::WriteBytes(std::filesystem::path(root.Native()) / "list.dat",
                     test::UpdateListBuilder().Add(u"a.txt", "fresh").Bytes());
    // One byte over the limit, 53200000 + 1 = 53200001, is the smallest size that must be refused.
    // Growing the file keeps the valid list at its start, so the size is the reason for the
    // refusal.
    std::filesystem::resize_file(std::filesystem::path(root.Native()) / "list.dat", kMaxListBytes + 1);
    test::TempFolder install;
    test::CurrentFolder inside(install.Native());
    test::FtpServer server(std::filesystem::path(root.Native()));
    ASSERT_TRUE(server.Running()) << server.Error();
    FtpUpdateConnection connection({}, u"quenlo", u"127.0.0.1:" + pf::Utf8ToUtf16(std::to_string(server.Port())),
                                   pf::Utf8ToUtf16(server.Options().user),
                                   pf::Utf8ToUtf16(server.Options().password), u"");
    ASSERT_TRUE(connection.Connect());
    test::LogCapture log;
    EXPECT_FALSE(connection.FetchList());
    EXPECT_NE(log.Text().find("list.dat: 53200001 bytes, more than the limit of 53200000"), std::string::npos)
        << log.Text();
    EXPECT_FALSE(std::filesystem::exists("list.dat"));
    // Neither the final name nor a ".part-" file may be left behind by the refused transfer.
    EXPECT_TRUE(test::FilesNamedLike(install.Native(), ".part-").empty());
}

} // namespace
