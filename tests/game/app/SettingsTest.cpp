// The player's settings record and its file "config.xml": the defaults, a first start,
// partial and foreign files, files that do not load (kept as ".bak"), the round trip
// checked by xmllint, a save that fails, and the cursor image made at full quality.
#include "base/xException.h"
#include "base/xPackFile.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xReflection.h"
#include "base/xml/xXmlDocument.h"
#include "engine/devices/zoTexture.h"
#include "game/app/program/config_data.h"
#include "game/app/program/global_data.h"
#include "platform/os/pfFiles.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnreadablePaths.h"
#include "tests/support/XmlLint.h"
#include "tests/ui/2d/FontFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Colour = g::ConfigData::Colour;

const char16_t* const kPropertyOrder[] = {
    u"clrBlue", u"clrRed",   u"clrGreen", u"clrBlack",   u"clrYellow",  u"clrPurple",
    u"clrTeal", u"clrDarkGreen", u"lastLogin", u"cursorFile", u"registerURL",
};

// The eight colours of a record in the order of the table codes 1 to 8.
std::vector<Colour> SettingsColours(const g::ConfigData& c)
{
    return {c.clrBlue, c.clrRed, c.clrGreen, c.clrBlack, c.clrYellow, c.clrPurple, c.clrTeal, c.clrDarkGreen};
}

// The system's decimal reader accumulates in floats: a colour read from its six
// decimals may differ from the one written in the last unit of its float.
constexpr float kReadColourTolerance = 1e-6f;

// Whether a record holds what another holds, property by property; colours read from a
// file within the reader's tolerance.
void ExpectSameRecord(const g::ConfigData& got, const g::ConfigData& want, float tolerance = 0)
{
    const std::vector<Colour> a = SettingsColours(got), b = SettingsColours(want);
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "colour code " << i + 1);
        EXPECT_NEAR(a[i].r, b[i].r, tolerance);
        EXPECT_NEAR(a[i].g, b[i].g, tolerance);
        EXPECT_NEAR(a[i].b, b[i].b, tolerance);
        EXPECT_NEAR(a[i].a, b[i].a, tolerance);
    }
    EXPECT_EQ(got.lastLogin, want.lastLogin);
    EXPECT_EQ(got.cursorFile, want.cursorFile);
    EXPECT_EQ(got.registerURL, want.registerURL);
}

std::string SettingsFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ConfigRecord, DefaultsAreTheNearestFloatsOfTheirDecimals)
{
    const g::ConfigData record;
    const double kDefaults[8][4] = {
        {0.21, 0.39, 0.76, 1.0},  {0.49, 0.16, 0.15, 1.0}, {0.14, 0.72, 0.176, 1.0}, {0.09, 0.15, 0.12, 1.0},
        {1.0, 0.83, 0.36, 1.0},   {0.24, 0.26, 0.5, 1.0},  {0.31, 0.56, 0.63, 1.0},  {0.2, 0.35, 0.24, 1.0},
    };
    const std::vector<Colour> colours = SettingsColours(record);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(colours[i].r, static_cast<float>(kDefaults[i][0]));
        EXPECT_EQ(colours[i].g, static_cast<float>(kDefaults[i][1]));
        EXPECT_EQ(colours[i].b, static_cast<float>(kDefaults[i][2]));
        EXPECT_EQ(colours[i].a, static_cast<float>(kDefaults[i][3]));
    }
    EXPECT_NE(record.clrGreen.b, 0.18f);   // three decimals, not rounded to two
    EXPECT_EQ(record.lastLogin, u"Visitor");
    EXPECT_EQ(record.cursorFile, u"textures\\img_cursor.*");
    EXPECT_EQ(record.registerURL.rfind(u"http", 0), 0u);

    // Made by its class name, with the same defaults, its properties in the file's order.
    x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(u"ConfigData"));
    auto* byName = x::DynamicCast<g::ConfigData>(made.GetPtr());
    ASSERT_NE(byName, nullptr);
    ExpectSameRecord(*byName, record);
    x::Class* cls = made->GetClass();
    ASSERT_EQ(cls->GetPropertyCount(), 11);
    for (int32_t i = 0; i < 11; ++i)
        EXPECT_EQ(cls->GetProperty(i)->GetName(), kPropertyOrder[i]) << i;
    EXPECT_EQ(cls->GetChildPropertyCount(), 0);
}

// The program with its per-user folder and the recording device; the data folder holds
// the cursor's picture and is the one pack.
class Settings : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        OpenWindow(true, 640, 480);
        MakeGfx();
        MakeDevice();
        before_ = std::filesystem::current_path();
        pf::SetCurrentFolder(data.Native());
        data.MakeFolder("textures");
        data.Write("textures/img_cursor.bmp", test::WhiteBmp());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        file = program.DataFolder("Test/config.xml");
    }
    void TearDown() override
    {
        zo::Texture::EnableQualitySettings();
        x::g_PackManager.Reset();
        pf::SetCurrentFolder(before_.string());
        DeviceFixture::TearDown();
    }
    x::H<g::GlobalData> Loaded()
    {
        x::H<g::GlobalData> global(new g::GlobalData(*program));
        global->Load();
        return global;
    }
    void WriteConfig(const std::string& bytes)
    {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    test::TempFolder data;
    std::string file;   // "config.xml" in the per-user folder, native

private:
    std::filesystem::path before_;
};

TEST_F(Settings, FirstStartRunsOnDefaultsAndSavesAWholeFileThatReadsBack)
{
    x::H<g::GlobalData> global(new g::GlobalData(*program));
    EXPECT_EQ(global->GetPath(), program->GetAppDataFolder() + u"config.xml");
    global->Save();   // the game data were never loaded: nothing to write
    EXPECT_FALSE(std::filesystem::exists(file));

    global->Load();
    ASSERT_TRUE(global->config);
    ExpectSameRecord(*global->config, g::ConfigData());
    EXPECT_FALSE(std::filesystem::exists(file));   // nothing is written before the unload

    global->config->lastLogin = u"Ann \u00e9\u4e2d";
    global->config->clrTeal = {0.5f, 0.25f, 0.125f, 0.75f};
    global->config->registerURL = u"https://example.org/join?a=1&b=\"2\"";
    global->Save();
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    EXPECT_EQ(test::RunXmlLint("--noout", file), 0);

    // One tag "ConfigData", one attribute a property, in the class's order.
    x::xml::Document document;
    document.Parse(x::file::ReadText(global->GetPath()));
    EXPECT_EQ(document.root.name, u"ConfigData");
    ASSERT_GE(document.root.attributes.size(), 11u);
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(document.root.attributes[i].name, kPropertyOrder[i]) << i;
    EXPECT_TRUE(document.root.children.empty());

    const x::H<g::GlobalData> again = Loaded();
    ASSERT_TRUE(again->config);
    ExpectSameRecord(*again->config, *global->config, kReadColourTolerance);
    // What was read back saves to the same bytes: nothing drifts from start to start.
    const std::string first = SettingsFileBytes(file);
    again->Save();
    EXPECT_EQ(SettingsFileBytes(file), first);
}

TEST_F(Settings, FileThatSetsSomeAttributesKeepsTheOtherDefaults)
{
    WriteConfig("<ConfigData lastLogin='Bob' clrRed='(0.5, 0.25, 0.125, 1)'/>");
    const x::H<g::GlobalData> global = Loaded();
    ASSERT_TRUE(global->config);
    g::ConfigData expected;
    expected.lastLogin = u"Bob";
    expected.clrRed = {0.5f, 0.25f, 0.125f, 1.0f};
    ExpectSameRecord(*global->config, expected, kReadColourTolerance);
    EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
}

TEST_F(Settings, FileThatDoesNotLoadIsKeptAsBakAndTheDefaultsTakeItsPlace)
{
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"broken XML", "<ConfigData lastLogin='Bob'"},
        {"an object of another class", "<Image lastLogin='Bob'/>"},
        {"a class nobody registered", "<NoSuchSettings lastLogin='Bob'/>"},
        {"no XML at all", "just text"},
        {"an empty file", ""},
        {"a colour that does not read", "<ConfigData lastLogin='Bob' clrRed='(0.5, x'/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file + ".bak");
        WriteConfig(c.bytes);
        test::LogCapture log;
        const x::H<g::GlobalData> global = Loaded();
        ASSERT_TRUE(global->config);
        ExpectSameRecord(*global->config, g::ConfigData());
        EXPECT_EQ(SettingsFileBytes(file + ".bak"), c.bytes);
        EXPECT_NE(log.Text().find("^1Failed to load " + file), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("kept as " + file + ".bak"), std::string::npos) << log.Text();
        EXPECT_TRUE(global->cursorImage);   // the start goes on

        // The unload writes the defaults over it; the player's text stays in ".bak".
        global->Save();
        EXPECT_EQ(test::RunXmlLint("--noout", file), 0);
        EXPECT_EQ(SettingsFileBytes(file + ".bak"), c.bytes);
        EXPECT_FALSE(Loaded()->config->lastLogin == u"Bob");
    }
}

TEST_F(Settings, FileThatCannotBeReadIsLoggedAndNeverWrittenOver)
{
    for (const test::UnreadablePath& u : test::UnreadablePaths(data.Native())) {
        SCOPED_TRACE(u.what);
        test::RemovePath(file);
        test::RemovePath(file + ".bak");
        u.make(file);
        const auto kind = std::filesystem::symlink_status(file).type();
        test::LogCapture log;
        const x::H<g::GlobalData> global = Loaded();
        ASSERT_TRUE(global->config);
        ExpectSameRecord(*global->config, g::ConfigData());
        EXPECT_NE(log.Text().find("^1Failed to load " + file + ": "), std::string::npos) << log.Text();
        EXPECT_TRUE(global->cursorImage);   // the start goes on

        global->config->lastLogin = u"Changed";
        global->Save();
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), kind) << "what the player had stays";
        EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
        EXPECT_NE(log.Text().find("^1" + file + " is not saved"), std::string::npos) << log.Text();
    }
    test::RemovePath(file);
}

TEST_F(Settings, SaveThatFailsKeepsTheOldFile)
{
    const x::H<g::GlobalData> global = Loaded();
    global->config->lastLogin = u"First";
    global->Save();
    const std::string saved = SettingsFileBytes(file);
    ASSERT_FALSE(saved.empty());

    // The temporary file cannot be made: a folder stands in its place.
    std::filesystem::create_directory(file + ".tmp");
    global->config->lastLogin = u"Second";
    test::LogCapture log;
    global->Save();
    EXPECT_EQ(SettingsFileBytes(file), saved);
    EXPECT_NE(log.Text().find("^1Failed to save " + file), std::string::npos) << log.Text();
    std::filesystem::remove(file + ".tmp");

    // A later save succeeds again, changed or not.
    global->Save();
    EXPECT_EQ(Loaded()->config->lastLogin, u"Second");
}

TEST_F(Settings, CursorImageIsSixteenPixelsOfTheNamedTextureAtFullQuality)
{
    zo::Texture::EnableQualitySettings();
    const x::H<g::GlobalData> global = Loaded();
    ASSERT_TRUE(global->cursorImage);
    const zo::Image& cursor = *global->cursorImage;
    EXPECT_EQ(cursor.size, (x::Vector4_<float>{0, 0, 16, 16}));
    auto* texture = dynamic_cast<zo::Texture*>(cursor.texture.GetPtr());
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->GetInterface());
    EXPECT_EQ(texture->GetWidth(), 4);   // the picture's own size: never reduced
    EXPECT_TRUE(texture->GetQuality().skipSizeReduction);
    EXPECT_TRUE(texture->GetQuality().skipCompression);
    EXPECT_TRUE(zo::Texture::QualitySwitches().mipMapsAllowed);   // on again after

    // A name the file gives that no pack holds: logged, no image, the record stands.
    WriteConfig("<ConfigData cursorFile='textures\\missing.*' lastLogin='Cy'/>");
    test::LogCapture log;
    const x::H<g::GlobalData> other = Loaded();
    EXPECT_FALSE(other->cursorImage);
    ASSERT_TRUE(other->config);
    EXPECT_EQ(other->config->lastLogin, u"Cy");
    EXPECT_NE(log.Text().find("^1Error loading textures\\missing.*"), std::string::npos) << log.Text();
    EXPECT_TRUE(zo::Texture::QualitySwitches().mipMapsAllowed);
}

} // namespace
