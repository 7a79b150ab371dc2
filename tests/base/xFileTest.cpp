/*
 * Tests the file helpers against a real temporary folder: existence, copying, deleting, creating
 * folders, changing the current folder and comparing ages. Paths are looked up without regard to
 * case, which the tests show by asking for names in another case than the one on disk. Failures
 * are expected as exceptions whose text ends with the system's message in parentheses. Two pieces
 * of state belong to the whole process, the current folder and the pack lookup hook, and the tests
 * that change them put them back.
 */
#include "base/xException.h"
#include "base/xFile.h"
#include "platform/os/pfFiles.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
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
    // A fixed time in the past, so that a copy stamped with the present time would be noticed.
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
    // "second" has 6 bytes and "first" 5. Had the copy gone to a separate B.BIN, this file would
    // still have 5.
    EXPECT_EQ(dir.Read("b.bin").size(), 6u);
    EXPECT_THROW(x::file::Copy(dir.Path(u"none"), dir.Path(u"c.bin"), true), x::WinException);
}

TEST(File, DeleteAndCurrentFolderFailuresCarryTheSystemMessage)
{
    test::TempFolder dir;
    dir.Write("d.txt", std::string("x"));
    // The upper-case name removes d.txt. That also sets up the first case below, where the file is
    // already gone.
    x::file::DeleteFile(dir.Path(u"D.txt"));
    EXPECT_FALSE(dir.Exists("d.txt"));
    struct Case { std::function<void()> call; std::u16string text; } cases[] = {
        {[&] { x::file::DeleteFile(dir.Path(u"d.txt")); }, u"x::file::DeleteFile() (No such file or directory)"},
        {[&] { x::file::SetCurDir(dir.Path(u"nowhere")); }, u"x::file::SetCurDir() -  (No such file or directory)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::ErrorText(c.call), c.text);
}

TEST(File, SetCurDirMovesTheProcess)
{
    test::TempFolder dir;
    dir.MakeFolder("Work");
    // The current folder belongs to the process, so it is saved here and restored at the end,
    // before dir is destroyed and other tests run.
    char previous[4096];
    ASSERT_TRUE(::getcwd(previous, sizeof(previous)));
    x::file::SetCurDir(dir.Path(u"work"));
    dir.Write("Work/here.txt", std::string("x"));
    // The relative name resolves only if the process really moved into Work.
    EXPECT_TRUE(x::file::ExistsOnDisk(u"here.txt"));
    ASSERT_EQ(::chdir(previous), 0);
}

} // namespace

namespace {

TEST(File, CreateDirMakesEveryLevelAndChecksTheResult)
{
    test::TempFolder dir;
    const std::u16string root = dir.Path();
    x::file::CreateDir(root + u"a\\b/c\\", true);   // mixed separators, a closing '\'
    EXPECT_TRUE(pf::GetFileInfo(dir.Native("a/b/c")).isFolder);
    x::file::CreateDir(root + u"A\\B\\c", true);     // all there already, found by case
    x::file::CreateDir(root + u"a", false);           // exists: no failure
    // An empty path asks for nothing and is no failure.
    x::file::CreateDir(u"", true);

    try {
        // Without the flag just the last level is attempted, and its parent x does not exist.
        x::file::CreateDir(root + u"x\\y", false);
        FAIL();
    } catch (const x::WinException& e) {
        EXPECT_EQ(e.GetText(), u"x::file::CreateDir() -  (No such file or directory)");
    }
    // A file in the way: the last attempt only says "exists", yet no folder is there.
    dir.Write("a/file", std::string("x"));
    EXPECT_THROW(x::file::CreateDir(root + u"a\\file", true), x::WinException);
    // One level further down, the path has to pass through the file, which fails as well.
    EXPECT_THROW(x::file::CreateDir(root + u"a\\file\\deeper", true), x::WinException);
}

TEST(File, CreateDirStopsOnACancelWithoutAnError)
{
    test::TempFolder dir;
    const std::u16string root = dir.Path();
    // A walk the updater was asked to stop: no level more is made, and nothing throws.
    std::atomic<bool> cancel{true};
    // The flag is set before the first level, so not even a is made, and the missing folder is not
    // reported as an error.
    x::file::CreateDir(root + u"a\\b\\c", true, &cancel);
    EXPECT_FALSE(pf::GetFileInfo(dir.Native("a")).exists);
    cancel = false;
    // The same call with the flag cleared makes the three levels.
    x::file::CreateDir(root + u"a\\b\\c", true, &cancel);
    EXPECT_TRUE(pf::GetFileInfo(dir.Native("a/b/c")).isFolder);
}

TEST(File, CurrentFolderExistsAndAge)
{
    const std::u16string here = x::file::GetCurDir();
    ASSERT_FALSE(here.empty());
    EXPECT_EQ(here[0], u'/');

    test::TempFolder dir;
    dir.Write("old", std::string("x"));
    dir.Write("new", std::string("x"));
    dir.Write("same", std::string("x"));
    // Explicit times keep the comparison independent of how fast the files were written.
    dir.SetTime("old", 1000);
    dir.SetTime("new", 2000);
    dir.SetTime("same", 2000);
    // Equal times are not older. A missing first file counts as older, even when both are missing,
    // while a missing second file never makes the first one older.
    struct Case { const char16_t* first; const char16_t* second; bool older; } cases[] = {
        {u"old", u"new", true}, {u"new", u"old", false}, {u"new", u"same", false},
        {u"missing", u"new", true}, {u"new", u"missing", false}, {u"missing", u"missing", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(x::file::IsOlder(dir.Path(c.first), dir.Path(c.second)), c.older)
            << std::u16string_view(c.first).size() << std::u16string_view(c.second).size();

    EXPECT_TRUE(x::file::Exists(dir.Path(u"OLD")));
    EXPECT_FALSE(x::file::Exists(dir.Path(u"pack-only")));
    // Once this hook is set, Exists asks it instead of the disk, so a file that is really there is
    // no longer found.
    x::file::PackHasFile = [](const std::u16string& name) { return name == u"pack-only"; };
    EXPECT_TRUE(x::file::Exists(u"pack-only"));
    EXPECT_FALSE(x::file::Exists(dir.Path(u"old")));   // the packs answer alone
    // The hook is global; left in place, it would answer for the tests that follow.
    x::file::PackHasFile = nullptr;
}

} // namespace
