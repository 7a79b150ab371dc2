#include "base/xException.h"
#include "base/xFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(File, ExistsOnDiskOnlyForReadableFiles)
{
    test::TempFolder dir;
    dir.Write("f.txt", std::string("x"));
    dir.MakeFolder("sub");
    EXPECT_TRUE(x::file::ExistsOnDisk(dir.Path(u"F.TXT")));
    EXPECT_FALSE(x::file::ExistsOnDisk(dir.Path(u"sub")));
    EXPECT_FALSE(x::file::ExistsOnDisk(dir.Path(u"missing")));
    EXPECT_FALSE(x::file::ExistsOnDisk(u""));
}

TEST(File, CopyKeepsContentsAndTimeAndRefusesToOverwriteUnlessAsked)
{
    test::TempFolder dir;
    dir.Write("a.bin", std::string("first"));
    dir.SetTime("a.bin", 1000000000);
    x::file::Copy(dir.Path(u"a.bin"), dir.Path(u"b.bin"), false);
    EXPECT_EQ(dir.Read("b.bin"), dir.Read("a.bin"));
    struct stat st;
    ASSERT_EQ(::stat(dir.Native("b.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);

    dir.Write("a.bin", std::string("second"));
    try {
        x::file::Copy(dir.Path(u"a.bin"), dir.Path(u"b.bin"), false);
        FAIL();
    } catch (const x::WinException& e) {
        EXPECT_EQ(e.GetText(), u"x::file::Copy() - (File exists)");
    }
    x::file::Copy(dir.Path(u"a.bin"), dir.Path(u"B.BIN"), true);   // the same file, found by case
    EXPECT_EQ(dir.Read("b.bin").size(), 6u);
    EXPECT_THROW(x::file::Copy(dir.Path(u"none"), dir.Path(u"c.bin"), true), x::WinException);
}

TEST(File, DeleteAndCurrentFolderFailuresCarryTheSystemMessage)
{
    test::TempFolder dir;
    dir.Write("d.txt", std::string("x"));
    x::file::DeleteFile(dir.Path(u"D.txt"));
    EXPECT_FALSE(dir.Exists("d.txt"));
    struct Case { std::function<void()> call; std::u16string text; } cases[] = {
        {[&] { x::file::DeleteFile(dir.Path(u"d.txt")); }, u"x::file::DeleteFile() (No such file or directory)"},
        {[&] { x::file::SetCurDir(dir.Path(u"nowhere")); }, u"x::file::SetCurDir() -  (No such file or directory)"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE();
        } catch (const x::WinException& e) {
            EXPECT_EQ(e.GetText(), c.text);
        }
    }
}

TEST(File, SetCurDirMovesTheProcess)
{
    test::TempFolder dir;
    dir.MakeFolder("Work");
    char previous[4096];
    ASSERT_TRUE(::getcwd(previous, sizeof(previous)));
    x::file::SetCurDir(dir.Path(u"work"));
    dir.Write("Work/here.txt", std::string("x"));
    EXPECT_TRUE(x::file::ExistsOnDisk(u"here.txt"));
    ASSERT_EQ(::chdir(previous), 0);
}

} // namespace
