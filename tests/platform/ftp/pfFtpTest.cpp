/*
 * Runs the FTP client against a loopback server over a temporary folder and compares what arrives
 * with what was written there. SetUp writes the tree before a test starts its server. Connect then
 * takes the port and login from that server, so the server has to be running first. File contents
 * come back through ReadAll in blocks of a chosen size. A connection carries one transfer at a
 * time, so a test drops its open file before it asks for the next.
 */
#include "platform/ftp/pfFtp.h"

#include "platform/os/pfUtf8.h"
#include "tests/support/FtpServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The first term alone repeats after 256 bytes, which would make all 1024-byte blocks equal and
// hide a swapped or repeated block. The second term adds one after every 977 bytes: byte 0 is 0,
// byte 1 is 131, and byte 1024 is 1 instead of 0.
std::string Pattern(size_t size)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    return text;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    // An ofstream creates no folders, and its failure to open would go unnoticed here.
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file and an empty one both give an empty string, so compare with non-empty contents to
// prove that a file exists.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FtpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(std::filesystem::path(root_.Native()) / "top.txt", "top level\n");
        WriteFile(std::filesystem::path(root_.Native()) / "updates" / "data" / "big.bin", Pattern(300000));
        WriteFile(std::filesystem::path(root_.Native()) / "updates" / "data" / "empty.bin", "");
        // In a URL a raw blank is not allowed and '#' starts a fragment, so this name only works
        // when it is escaped.
        WriteFile(std::filesystem::path(root_.Native()) / "updates" / "data" / "sub dir" / "name #1.txt", "odd name");
    }

    std::unique_ptr<pf::FtpConnection> Connect(const test::FtpServer& server, std::string& error,
                                               const std::string& caFile = {})
    {
        pf::FtpOptions options;
        options.port = server.Port();
        options.caFile = caFile;
        options.connectTimeoutSeconds = 5;
        options.stallTimeoutSeconds = 5;
        return pf::FtpConnect(u"127.0.0.1", pf::Utf8ToUtf16(server.Options().user),
                              pf::Utf8ToUtf16(server.Options().password), options, error);
    }

    // The loop ends on a failed read or on a successful one of zero bytes, and `ok` tells the two
    // apart. After a failure the bytes received so far are still returned.
    std::string ReadAll(pf::FtpFile& file, uint32_t block, bool& ok)
    {
        std::string bytes;
        std::vector<char> buffer(block);
        uint32_t received = 0;
        while ((ok = file.Read(buffer.data(), block, received)) && received > 0)
            bytes.append(buffer.data(), received);
        return bytes;
    }

    // The served tree; local_ takes the downloads, so a copy cannot land among its sources.
    test::TempFolder root_;
    test::TempFolder local_;
};

TEST_F(FtpTest, FoldersFilesAndBlocks)
{
    test::FtpServer server(std::filesystem::path(root_.Native()));
    ASSERT_TRUE(server.Running()) << server.Error();
    std::string error;
    auto ftp = Connect(server, error);
    ASSERT_TRUE(ftp) << error;

    std::u16string folder;
    ASSERT_TRUE(ftp->GetCurrentDirectory(folder));
    EXPECT_EQ(folder, u"/");

    // The relative change to "updates" that follows also shows that a refused change leaves the
    // current folder alone.
    EXPECT_FALSE(ftp->SetCurrentDirectory(u"missing"));
    EXPECT_NE(ftp->GetLastError().find("550"), std::string::npos) << ftp->GetLastError();
    ASSERT_TRUE(ftp->SetCurrentDirectory(u"updates"));
    ASSERT_TRUE(ftp->SetCurrentDirectory(u"data"));
    ASSERT_TRUE(ftp->GetCurrentDirectory(folder));
    EXPECT_EQ(folder, u"/updates/data");

    auto file = ftp->OpenFile(u"big.bin");
    ASSERT_TRUE(file) << ftp->GetLastError();
    uint64_t size = 0;
    ASSERT_TRUE(file->GetSize(size));
    EXPECT_EQ(size, 300000u);
    // The full read below then proves that the refused second open did not disturb the first
    // transfer.
    EXPECT_FALSE(ftp->OpenFile(u"empty.bin")) << "one transfer at a time";
    bool ok = false;
    // 300000 bytes are 292 full blocks of 1024 and a last one of 992, so a short final block is
    // covered.
    EXPECT_EQ(ReadAll(*file, 1024, ok), Pattern(300000));
    EXPECT_TRUE(ok);
    file.reset();

    // Names with blanks and '#' travel escaped; a path from the root ignores the folder.
    file = ftp->OpenFile(u"sub dir/name #1.txt");
    ASSERT_TRUE(file) << ftp->GetLastError();
    // Eight bytes through a three-byte buffer need at least three reads.
    EXPECT_EQ(ReadAll(*file, 3, ok), "odd name");
    file.reset();
    file = ftp->OpenFile(u"/top.txt");
    ASSERT_TRUE(file) << ftp->GetLastError();
    EXPECT_EQ(ReadAll(*file, 1024, ok), "top level\n");
    file.reset();

    file = ftp->OpenFile(u"empty.bin");
    ASSERT_TRUE(file) << ftp->GetLastError();
    // `size` still holds 300000 from big.bin, so a call that succeeded without writing it would
    // fail the next check.
    ASSERT_TRUE(file->GetSize(size));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(ReadAll(*file, 1024, ok), "");
    EXPECT_TRUE(ok);
    file.reset();

    EXPECT_FALSE(ftp->OpenFile(u"nothing.bin"));
    EXPECT_FALSE(ftp->GetLastError().empty());

    const fs::path local = std::filesystem::path(local_.Native()) / "copy.bin";
    ASSERT_TRUE(ftp->GetFile(u"big.bin", local.u16string())) << ftp->GetLastError();
    EXPECT_EQ(ReadFile(local), Pattern(300000));
    EXPECT_FALSE(ftp->GetFile(u"nothing.bin", local.u16string()));
}

TEST_F(FtpTest, FileClosedEarlyLeavesTheConnectionUsable)
{
    test::FtpServer server(std::filesystem::path(root_.Native()));
    ASSERT_TRUE(server.Running()) << server.Error();
    std::string error;
    auto ftp = Connect(server, error);
    ASSERT_TRUE(ftp) << error;
    ASSERT_TRUE(ftp->SetCurrentDirectory(u"/updates/data"));
    // Each round reads 1024 of 300000 bytes and drops the file with the rest unread. Its
    // destructor has to settle the transfer, or the next OpenFile fails.
    for (int round = 0; round < 3; ++round) {
        auto file = ftp->OpenFile(u"big.bin");
        ASSERT_TRUE(file) << ftp->GetLastError();
        char block[1024];
        uint32_t received = 0;
        ASSERT_TRUE(file->Read(block, sizeof block, received));
        EXPECT_EQ(received, 1024u);
    }
    auto file = ftp->OpenFile(u"sub dir/name #1.txt");
    ASSERT_TRUE(file) << ftp->GetLastError();
    bool ok = false;
    // Bytes left over from big.bin would show up in this short text.
    EXPECT_EQ(ReadAll(*file, 1024, ok), "odd name");
}

TEST_F(FtpTest, RefusedLoginsAndServers)
{
    test::FtpServer server(std::filesystem::path(root_.Native()));
    ASSERT_TRUE(server.Running()) << server.Error();
    // Connect would send the right password, so this test fills in the options itself.
    pf::FtpOptions options;
    options.port = server.Port();
    std::string error;
    EXPECT_FALSE(pf::FtpConnect(u"127.0.0.1", u"player", u"wrong-password", options, error));
    EXPECT_FALSE(error.empty());
    // The message may end up in a log or on screen, so it must not repeat the password.
    EXPECT_EQ(error.find("wrong-password"), std::string::npos) << error;

    options.port = test::UnusedLoopbackPort();
    error.clear();
    EXPECT_FALSE(pf::FtpConnect(u"127.0.0.1", u"player", u"s3cret pass", options, error));
    EXPECT_FALSE(error.empty());

    // A host that would smuggle a user, a port or a path into the URL is refused.
    for (const char16_t* host : {u"evil@127.0.0.1", u"127.0.0.1/x", u"", u"a b"}) {
        error.clear();
        EXPECT_FALSE(pf::FtpConnect(host, u"player", u"s3cret pass", options, error));
        EXPECT_NE(error.find("bad server name"), std::string::npos) << error;
    }
}

TEST_F(FtpTest, TlsWhenTheServerOffersIt)
{
    test::FtpServerOptions tls;
    tls.tls = true;
    tls.requireTls = true;   // a plain session would be refused, so a login proves TLS
    test::FtpServer server(std::filesystem::path(root_.Native()), tls);
    ASSERT_TRUE(server.Running()) << server.Error();

    std::string error;
    auto ftp = Connect(server, error, server.CaFile());
    ASSERT_TRUE(ftp) << error;
    EXPECT_TRUE(ftp->UsesTls());
    auto file = ftp->OpenFile(u"updates/data/big.bin");
    ASSERT_TRUE(file) << ftp->GetLastError();
    bool ok = false;
    EXPECT_EQ(ReadAll(*file, 4096, ok), Pattern(300000));
    EXPECT_TRUE(ok);

    // An unknown certificate is not trusted.
    error.clear();
    // Only the CA file is left out compared with the connection above, so the refusal comes from
    // the certificate check.
    EXPECT_FALSE(Connect(server, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(FtpTest, PlainServerStillWorks)
{
    test::FtpServer server(std::filesystem::path(root_.Native()));
    ASSERT_TRUE(server.Running()) << server.Error();
    std::string error;
    auto ftp = Connect(server, error);
    ASSERT_TRUE(ftp) << error;
    // TLS is used when offered but not demanded: the same client options log in here without it.
    EXPECT_FALSE(ftp->UsesTls());
}

} // namespace
