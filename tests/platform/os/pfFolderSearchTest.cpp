/*
 * Checks that a folder search yields each entry, the dot entries included, and then keeps
 * reporting the end.
 */
#include "platform/os/pfFolderSearch.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

namespace {

TEST(FolderSearch, ListsEveryEntryThenStops)
{
    test::TempFolder dir;
    dir.Write("a", std::string("1"));
    dir.MakeFolder("b");
    pf::FolderSearch search;
    ASSERT_EQ(search.Open(dir.Native()), 0);
    // A set, because the system lists entries in no fixed order.
    std::set<std::string> names;
    std::string name;
    while (search.Next(name))
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "a", "b"}));
    EXPECT_FALSE(search.Next(name));
    EXPECT_EQ(search.Close(), 0);
    // Closing twice is no error.
    EXPECT_EQ(search.Close(), 0);
    EXPECT_EQ(search.Open(dir.Native("none")), ENOENT);
    EXPECT_FALSE(search.IsOpen());
}

} // namespace
