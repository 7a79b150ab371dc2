/*
 * Checks the file and folder calls against a real temporary folder. The changing calls return 0 or
 * an errno value, and each step builds on the files the steps before it left, so their order
 * matters.
 */
#include "platform/os/pfFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(Files, InfoCopyRenameAndDelete)
{
    test::TempFolder dir;
    dir.Write("a", std::string("12345"));
    dir.SetTime("a", 1234567890);
    pf::FileInfo info = pf::GetFileInfo(dir.Native("a"));
    EXPECT_TRUE(info.exists);
    EXPECT_FALSE(info.isFolder);
    EXPECT_EQ(info.size, 5u);
    // The time is in nanoseconds since the Unix epoch: 1234567890 seconds become
    // 1234567890000000000. The cast comes first because the product does not fit in 32 bits.
    EXPECT_EQ(info.lastWrite, int64_t(1234567890) * 1000000000);
    EXPECT_FALSE(pf::GetFileInfo(dir.Native("none")).exists);
    EXPECT_TRUE(pf::GetFileInfo(dir.Native("")).isFolder);

    // With true as the last argument an existing target is refused: the first copy creates b, the
    // second gets EEXIST.
    EXPECT_EQ(pf::CopyFile(dir.Native("a"), dir.Native("b"), true), 0);
    EXPECT_EQ(pf::GetFileInfo(dir.Native("b")).lastWrite, info.lastWrite);
    EXPECT_EQ(pf::CopyFile(dir.Native("a"), dir.Native("b"), true), EEXIST);
    EXPECT_EQ(pf::CopyFile(dir.Native("none"), dir.Native("c"), false), ENOENT);
    EXPECT_EQ(pf::CopyFile(dir.Native(""), dir.Native("c"), false), EISDIR);

    // Unlike that copy, a rename replaces the file already at the target.
    EXPECT_EQ(pf::RenameFile(dir.Native("b"), dir.Native("a")), 0);
    EXPECT_FALSE(dir.Exists("b"));
    EXPECT_EQ(pf::DeleteFile(dir.Native("a")), 0);
    EXPECT_EQ(pf::DeleteFile(dir.Native("a")), ENOENT);
    dir.MakeFolder("f");
    EXPECT_EQ(pf::DeleteFile(dir.Native("f")), EISDIR);
}

TEST(Files, FoldersAndTheCurrentFolder)
{
    test::TempFolder dir;
    EXPECT_EQ(pf::CreateFolder(dir.Native("n")), 0);
    EXPECT_EQ(pf::CreateFolder(dir.Native("n")), EEXIST);
    EXPECT_EQ(pf::CreateFolder(dir.Native("x/y")), ENOENT);
    std::string previous;
    ASSERT_EQ(pf::GetCurrentFolder(previous), 0);
    ASSERT_EQ(pf::SetCurrentFolder(dir.Native("n")), 0);
    std::string now;
    EXPECT_EQ(pf::GetCurrentFolder(now), 0);
    // Just the end is compared, since the system may report the path with symbolic links resolved.
    EXPECT_EQ(now.substr(now.size() - 2), "/n");
    EXPECT_EQ(pf::SetCurrentFolder(dir.Native("none")), ENOENT);
    // The current folder belongs to the whole process, so it is put back before the temporary
    // folder goes.
    ASSERT_EQ(pf::SetCurrentFolder(previous), 0);
}

} // namespace
