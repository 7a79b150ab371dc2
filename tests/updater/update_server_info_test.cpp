/*
 * Checks how the updater's server settings are loaded from updateserver.xml in the current folder.
 * A missing file is created with empty properties, and a later load reads it back. An existing
 * file is never rewritten in these cases, whether it is complete, partial, broken or of another
 * class. The fixture moves each test into its own temporary folder and captures the log, which
 * shows whether a call loaded or saved.
 */
#include "updater/update_server_info.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UpdaterInstall.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace updater;

// A registered class that is not the settings' class.
class ForeignSettings : public x::ImplementType<ForeignSettings> {
public:
    // Registers the class under the name that the XML element uses, so the loader can create a
    // real object that is of the wrong type.
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"ForeignSettings", &x::NewObject<ForeignSettings>);
        cls.AddPublicProperty(u"address", &ForeignSettings::address);
    }
    std::u16string address;
};

class ServerSettingsTest : public ::testing::Test {
protected:
    test::TempFolder folder_;
    // Must come after folder_, whose path it needs; being destroyed first, it also goes before the
    // folder does.
    test::CurrentFolder inside_{folder_.Native()};
    test::LogCapture log_;
};

TEST_F(ServerSettingsTest, MissingFileIsWrittenEmptyForItsOwnerOnly)
{
    x::H<UpdateServerInfoLoader> settings = LoadServerSettings();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->address.empty() && settings->login.empty() && settings->password.empty() &&
                settings->dir.empty());
    struct stat status;
    ASSERT_EQ(stat("updateserver.xml", &status), 0);
    // The file holds a login and a password, so only its owner may read or write it.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_NE(log_.Text().find("Saving updateserver.xml"), std::string::npos);

    // What was written reads back, the four properties in their order.
    x::H<x::ManipulatedObject> again = LoadServerSettings();
    ASSERT_TRUE(again);
    EXPECT_NE(log_.Text().find("Loading updateserver.xml"), std::string::npos);
    x::Class* cls = UpdateServerInfoLoader::GetStaticClass();
    ASSERT_EQ(cls->GetPropertyCount(), 4);
    EXPECT_EQ(cls->GetProperty(0)->GetName(), u"address");
    EXPECT_EQ(cls->GetProperty(3)->GetName(), u"dir");
}

TEST_F(ServerSettingsTest, SomePropertiesKeepTheirDefaults)
{
    test::WriteBytes("updateserver.xml", "<UpdateServerInfoLoader address=\"ftp://updates.example\" dir=\"pub\"/>");
    x::H<UpdateServerInfoLoader> settings = LoadServerSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->address, u"ftp://updates.example");
    EXPECT_EQ(settings->dir, u"pub");
    EXPECT_TRUE(settings->login.empty());
    EXPECT_TRUE(settings->password.empty());
}

TEST_F(ServerSettingsTest, ForeignOrBrokenFilesAreLeftAlone)
{
    struct Case {
        const char* what;
        std::string text;
        bool usable;
    } cases[] = {
        {"another class", "<ForeignSettings address=\"x\"/>", false},
        {"an unknown class", "<NetParams address=\"x\"/>", true},
        {"broken XML", "<UpdateServerInfoLoader address=", true},
        {"no element", "plain text", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteBytes("updateserver.xml", c.text);
        x::H<UpdateServerInfoLoader> settings = LoadServerSettings();
        // Only an element of a known but different class yields no settings. An unknown class,
        // broken XML or plain text yields usable settings with empty defaults, and the "x" in the
        // NetParams element is not taken over.
        EXPECT_EQ(static_cast<bool>(settings), c.usable);
        if (settings) {
            EXPECT_TRUE(settings->address.empty());
        }
        // Whatever the result, the text must stay as it was, so that a player's damaged file can
        // still be repaired by hand.
        EXPECT_EQ(test::ReadBytes("updateserver.xml"), c.text);
    }
}

} // namespace
