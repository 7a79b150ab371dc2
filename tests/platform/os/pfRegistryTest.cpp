/*
 * Checks the text form of the registry: parsing one key out of a text, reading it from a file, and
 * where the files lie by default. Lines that cannot be read are skipped one by one without failing
 * the key, while a key that is not there fails as a whole.
 */
#include "platform/os/pfRegistry.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(RegistryStore, ParsesValuesAndSkipsWhatItCannotRead)
{
    // The two section headers differ just in case, so they are one key and their values are
    // gathered together.
    const std::string text =
        "[Software\\A]\r\n"
        "  \"Plain\" = \"a\\\\b\"  \r\n"
        "\"Unclosed\"=\"x\n"
        "\"BadNumber\"=dword:xyz\n"
        "\"TooLong\"=dword:123456789\n"
        "\"Trailing\"=\"x\" y\n"
        "no equals sign\n"
        "# comment\n"
        "\"Number\"=dword:FFFFFFFF\n"
        "\"\xC3\x89t\xC3\xA9\"=\"\xE2\x82\xAC\"\n"
        "[software\\a]\n"
        "\"Second\"=expand:\"%X%\"\n";
    pf::RegistryValues values;
    ASSERT_TRUE(pf::ParseRegistryKey(text, u"SOFTWARE\\a", values));
    // Plain, Number, Second and the accented name survive; the open quote, the bad digits, the
    // nine-digit number and the text after a closing quote do not.
    EXPECT_EQ(values.size(), 4u);
    // Names are stored in ASCII lower case, and the file's doubled backslash stands for one.
    EXPECT_EQ(values[u"plain"].text, u"a\\b");
    EXPECT_EQ(values[u"number"].type, pf::RegistryType::Number);
    EXPECT_EQ(values[u"number"].number, 0xFFFFFFFFu);
    EXPECT_EQ(values[u"second"].type, pf::RegistryType::ExpandString);
    ASSERT_NE(pf::FindRegistryValue(values, u"\xC9t\xE9"), nullptr);   // only ASCII folds
    EXPECT_EQ(pf::FindRegistryValue(values, u"\xC9t\xE9")->text, u"\x20AC");
    EXPECT_EQ(pf::FindRegistryValue(values, u"\xE9t\xE9"), nullptr);
    EXPECT_NE(pf::FindRegistryValue(values, u"PLAIN"), nullptr);
    // Asking for the parent key finds nothing and also empties what the earlier call filled in.
    EXPECT_FALSE(pf::ParseRegistryKey(text, u"Software", values));
    EXPECT_TRUE(values.empty());
}

TEST(RegistryStore, FilesTooLargeOrMissing)
{
    test::TempFolder dir;
    // The file setting is shared by the process, so it is kept here and put back at the end.
    const pf::RegistryFile saved = pf::GetRegistryFile(pf::RegistryRoot::CurrentUser);
    pf::SetRegistryFile(pf::RegistryRoot::CurrentUser, {dir.Native("user"), false});
    pf::RegistryValues values;
    EXPECT_EQ(pf::ReadRegistryKey(pf::RegistryRoot::CurrentUser, u"K", values), ENOENT);
    // A little over 1 MiB: the file is refused although the key stands at its start.
    dir.Write("user", "[K]\n\"v\"=\"1\"\n" + std::string(1 << 20, ';'));
    EXPECT_EQ(pf::ReadRegistryKey(pf::RegistryRoot::CurrentUser, u"K", values), EFBIG);
    dir.Write("user", std::string("[K]\n\"v\"=\"1\"\n"));
    EXPECT_EQ(pf::ReadRegistryKey(pf::RegistryRoot::CurrentUser, u"K", values), 0);
    EXPECT_EQ(values[u"v"].text, u"1");
    pf::SetRegistryFile(pf::RegistryRoot::CurrentUser, saved);
}

TEST(RegistryStore, DefaultFilesLieWhereTheSystemKeepsThem)
{
    EXPECT_EQ(pf::GetRegistryFile(pf::RegistryRoot::LocalMachine).path, "/etc/velkin/registry");
    EXPECT_TRUE(pf::GetRegistryFile(pf::RegistryRoot::LocalMachine).rootOwned);
    const std::string user = pf::GetRegistryFile(pf::RegistryRoot::CurrentUser).path;
    // 16 is the length of "/velkin/registry"; the part before it depends on the user.
    EXPECT_EQ(user.substr(user.size() - 16), "/velkin/registry");
}

} // namespace
