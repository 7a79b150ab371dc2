/*
 * Runs masked file searches over folders built in a TempFolder. Begin takes a mask, each
 * successful Next moves to a match that the getters then describe, and a false Next ends the
 * search, which is what the loop in Names relies on. The masks use backslashes and often another
 * letter case than the folders created, so both have to be resolved by the search.
 */
#include "base/xFind.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::set<std::u16string> Names(x::file::Find& find)
{
    std::set<std::u16string> names;
    while (find.Next())
        names.insert(find.GetName());
    return names;
}

TEST(Find, MatchesTheLastComponentAndSkipsTheDotEntries)
{
    test::TempFolder dir;
    dir.MakeFolder("Logs/sub.html");
    dir.Write("Logs/a.html", std::string("x"));
    dir.Write("Logs/B.HTML", std::string("x"));
    dir.Write("Logs/c.txt", std::string("x"));
    dir.SetTime("Logs/a.html", 1500000000);

    x::file::Find find;
    find.Begin(dir.Path(u"logs\\*.html"));
    // A set, because the order of matches is not part of what is tested.
    EXPECT_EQ(Names(find), (std::set<std::u16string>{u"a.html", u"B.HTML", u"sub.html"}));
    find.Begin(dir.Path(u"logs\\*"));
    // The four are a.html, B.HTML, c.txt and the folder sub.html.
    EXPECT_EQ(Names(find).size(), 4u);   // never "." or ".."
    find.Begin(dir.Path(u"LOGS\\a.html"));
    ASSERT_TRUE(find.Next());
    EXPECT_FALSE(find.IsFolder());
    // SetTime was given seconds, while the search reports nanoseconds, hence the factor.
    EXPECT_EQ(find.GetLastWriteTime(), int64_t(1500000000) * 1000000000);
    EXPECT_EQ(find.GetSize(), 1u);
    EXPECT_FALSE(find.Next());
    find.Begin(dir.Path(u"logs\\sub.*"));
    ASSERT_TRUE(find.Next());
    EXPECT_TRUE(find.IsFolder());
}

TEST(Find, NothingToFindIsNoError)
{
    test::TempFolder dir;
    x::file::Find find;
    EXPECT_FALSE(find.Next());               // no mask yet
    find.Begin(dir.Path(u"*.none"));
    EXPECT_FALSE(find.Next());
    EXPECT_FALSE(find.Next());
    find.Close();
    find.Close();
    find.Begin(dir.Path(u"missing\\*"));      // the search cannot start
    EXPECT_FALSE(find.Next());
    find.Begin(dir.Path(u"*"));              // twice without Next: nothing to close
    find.Begin(dir.Path(u"*"));
    // The empty mask replaces the search begun just before, so Next finds nothing although the
    // folder is searchable.
    find.Begin(u"");
    EXPECT_FALSE(find.Next());
}

TEST(Find, RelativeMasksSearchTheCurrentFolder)
{
    x::file::Find find;
    find.Begin(u"*");
    EXPECT_TRUE(find.Next());   // the test's working folder is never empty
}

} // namespace
