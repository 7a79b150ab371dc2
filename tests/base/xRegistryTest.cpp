/*
 * Reads text values through x::RegistryKey from stores that are plain text files. A test writes a
 * store into the fixture's temporary folder, opens a key by its path and then checks the value
 * read or the whole error text. The fixture points both roots at that folder first, so the stores
 * set up before the test are not touched.
 */
#include "base/xException.h"
#include "base/xRegistry.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points both stores at files of a temporary folder while it lives.
class RegistryFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // The store paths are global to the process. They are kept here so that TearDown can put
        // them back before a later test looks for files in a folder that is gone.
        machine_ = pf::GetRegistryFile(pf::RegistryRoot::LocalMachine);
        user_ = pf::GetRegistryFile(pf::RegistryRoot::CurrentUser);
        // Neither file exists until a test writes it, so a test that writes only one leaves the
        // other store missing.
        pf::SetRegistryFile(pf::RegistryRoot::LocalMachine, {dir_.Native("machine"), true});
        pf::SetRegistryFile(pf::RegistryRoot::CurrentUser, {dir_.Native("user"), false});
        ::setenv("VK_REGISTRY_TEST", "C:\\Games", 1);
    }
    void TearDown() override
    {
        pf::SetRegistryFile(pf::RegistryRoot::LocalMachine, machine_);
        pf::SetRegistryFile(pf::RegistryRoot::CurrentUser, user_);
    }

    test::TempFolder dir_;
    pf::RegistryFile machine_, user_;
};

TEST_F(RegistryFixture, ReadsTextValuesOfTheUsersStore)
{
    // In the file itself a section name holds single backslashes while a quoted value doubles
    // them: %VK_REGISTRY_TEST%\\snooker reads back as C:\Games\snooker. The second section repeats
    // StartupOptions, so a lookup that ignored sections would show.
    dir_.Write("user",
               "; written by the installer\n"
               "[Software\\Velkin]\n"
               "\"StartupOptions\"=\"/debuginfo \\\"x\\\"\"\n"
               "\"Folder\"=expand:\"%VK_REGISTRY_TEST%\\\\snooker\"\n"
               "\"Count\"=dword:0000000a\n"
               "@=\"default\"\n"
               "[Software\\Other]\n"
               "\"StartupOptions\"=\"wrong\"\n");
    x::RegistryKey key(pf::RegistryRoot::CurrentUser);
    // Key and value names are spelled in another case than in the file, and both must still match.
    key.Open(u"software\\VELKIN");
    EXPECT_EQ(key.ReadString(u"startupoptions"), u"/debuginfo \"x\"");
    EXPECT_EQ(key.ReadString(u"Folder"), u"C:\\Games\\snooker");
    // The empty name reads the value written as @.
    EXPECT_EQ(key.ReadString(u""), u"default");
    // A dword is refused, not turned into text.
    EXPECT_EQ(test::ErrorText([&] { key.ReadString(u"Count"); }), u"Invalid registry key value type(Count) ()");
    EXPECT_EQ(test::ErrorText([&] { key.ReadString(u"None"); }),
              u"Failed to obtain registry key value size(None) (No such file or directory)");
    EXPECT_EQ(key.ReadString(u"StartupOptions"), u"/debuginfo \"x\"");   // still open after a failure
    key.Close();
    EXPECT_THROW(key.ReadString(u"StartupOptions"), x::WinException);
}

TEST_F(RegistryFixture, OpeningFailures)
{
    dir_.Write("user", "[Software\\Velkin]\n");
    x::RegistryKey key(pf::RegistryRoot::CurrentUser);
    EXPECT_EQ(test::ErrorText([&] { key.Open(u"Software\\Missing"); }),
              u"Failed to open registry key (Software\\Missing) (No such file or directory)");
    // The key exists here; it is the wish to write that fails.
    EXPECT_EQ(test::ErrorText([&] { key.Open(u"Software\\Velkin", x::RegistryKey::kWrite); }),
              u"Failed to open registry key (Software\\Velkin) (Read-only file system)");
    x::RegistryKey machine;   // no machine-wide store at all
    EXPECT_THROW(machine.Open(u"Software\\Velkin"), x::WinException);
}

TEST_F(RegistryFixture, MachineWideStoreOthersMayWriteIsRefused)
{
    dir_.Write("machine", "[Software\\Velkin]\n\"StartupOptions\"=\"/cheats\"\n");
    // Set with chmod because the umask would cut the mode of a newly created file.
    ASSERT_EQ(::chmod(dir_.Native("machine").c_str(), 0666), 0);
    x::RegistryKey key;
    EXPECT_EQ(test::ErrorText([&] { key.Open(u"Software\\Velkin"); }),
              u"Failed to open registry key (Software\\Velkin) (Operation not permitted)");
    ASSERT_EQ(::chmod(dir_.Native("machine").c_str(), 0644), 0);
    if (::getuid() == 0) {   // only root can own the file as the store wants it
        key.Open(u"Software\\Velkin");
        EXPECT_EQ(key.ReadString(u"StartupOptions"), u"/cheats");
    } else {
        EXPECT_THROW(key.Open(u"Software\\Velkin"), x::WinException);
    }
}

} // namespace
