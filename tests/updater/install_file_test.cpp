/*
 * Checks how a temporary file name is built from a target name and recognised again. One table
 * sends targets through TemporaryPrefix and then, with six characters appended, through
 * IsTemporaryName, so the two must agree on the form. A second table gives IsTemporaryName names
 * of the right form and near misses.
 */
#include "updater/install_file.h"

#include <gtest/gtest.h>

namespace {

using updater::InstallFile;

TEST(InstallFile, TemporaryNamesStayWithinTheNameLimit)
{
    const std::string e = "\xC3\xA9";   // two bytes of UTF-8
    std::string accents;
    // 122 characters of two bytes make 244 bytes, one more than fits: 243 + 6 for ".part-" + 6 for
    // the ending = 255. With "x" in front, the cut at 243 falls between two characters, so nothing
    // more is lost.
    for (int i = 0; i < 122; ++i)
        accents += e;
    struct Case {
        const char* what;
        std::string target;
        std::string prefix;
    } cases[] = {
        {"short", "felt.dds", "felt.dds.part-"},
        {"fits exactly", std::string(243, 'a'), std::string(243, 'a') + ".part-"},
        {"one byte over", std::string(244, 'a'), std::string(243, 'a') + ".part-"},
        {"at the limit", std::string(255, 'a'), std::string(243, 'a') + ".part-"},
        // 244 bytes: the cut at 243 would split the last character.
        {"no character cut", accents, accents.substr(0, 242) + ".part-"},
        {"whole characters kept", "x" + accents, "x" + accents.substr(0, 242) + ".part-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string prefix = InstallFile::TemporaryPrefix(c.target);
        EXPECT_EQ(prefix, c.prefix);
        EXPECT_LE(prefix.size() + 6, 255u);
        EXPECT_TRUE(InstallFile::IsTemporaryName(prefix + "Ab3dE9"));
    }
}

TEST(InstallFile, OnlyItsOwnFormCountsAsUnfinished)
{
    struct Case {
        const char* name;
        bool temporary;
    } cases[] = {
        {"felt.dds.part-Ab12Cd", true},
        {"x.part-000000", true},
        {".part-abcdef", false},        // no target name before it
        {"felt.dds.part-Ab12C", false},  // five characters
        {"felt.dds.part-Ab12Cde", false},
        {"felt.dds.part-Ab12C!", false},
        {"felt.dds", false},
        {"felt.part", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InstallFile::IsTemporaryName(c.name), c.temporary);
    }
}

} // namespace
