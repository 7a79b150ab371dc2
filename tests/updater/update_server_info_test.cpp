#include "updater/update_server_info.h"

#include "tests/support/FtpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/UpdaterInstall.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ServerSettingsTest : public ::testing::Test {
protected:
    test::ScratchFolder folder_;
    test::CurrentFolder inside_{folder_.Path()};
    test::LogCapture log_;
};

TEST_F(ServerSettingsTest, MissingFileIsWrittenEmptyForItsOwnerOnly)
{
    UpdateServerInfo info;
    info.address = u"stale";
    ASSERT_TRUE(LoadServerSettings(kServerSettingsFile, info));
    EXPECT_TRUE(info.address.empty() && info.login.empty() && info.password.empty() && info.dir.empty());
    struct stat status;
    ASSERT_EQ(stat("updateserver.xml", &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_NE(log_.Text().find("Saving updateserver.xml"), std::string::npos);
    // What was written reads back.
    ASSERT_TRUE(LoadServerSettings(kServerSettingsFile, info));
    EXPECT_TRUE(info.address.empty());
    EXPECT_EQ(test::FilesNamedLike(folder_.Path(), ".part").size(), 0u);
}

TEST_F(ServerSettingsTest, SomePropertiesKeepTheirDefaults)
{
    test::WriteBytes("updateserver.xml", "<UpdateServerInfoLoader address=\"ftp://updates.example\" dir=\"pub\"/>");
    UpdateServerInfo info;
    ASSERT_TRUE(LoadServerSettings(kServerSettingsFile, info));
    EXPECT_EQ(info.address, u"ftp://updates.example");
    EXPECT_EQ(info.dir, u"pub");
    EXPECT_TRUE(info.login.empty());
    EXPECT_TRUE(info.password.empty());
}

TEST_F(ServerSettingsTest, ForeignOrBrokenFilesAreLeftAlone)
{
    const std::string foreign = "<NetParams address=\"x\"/>";
    test::WriteBytes("updateserver.xml", foreign);
    UpdateServerInfo info;
    EXPECT_FALSE(LoadServerSettings(kServerSettingsFile, info));
    EXPECT_EQ(test::ReadBytes("updateserver.xml"), foreign);

    const std::string broken = "<UpdateServerInfoLoader address=";
    test::WriteBytes("updateserver.xml", broken);
    EXPECT_TRUE(LoadServerSettings(kServerSettingsFile, info));
    EXPECT_TRUE(info.address.empty());
    EXPECT_EQ(test::ReadBytes("updateserver.xml"), broken);
    EXPECT_NE(log_.Text().find("cannot be read"), std::string::npos);
}

} // namespace
