/*
 * Loads string tables from XML and looks texts up by key, with the test's data folder set as the
 * current folder and a fresh pack manager serving files from it. Both are global to the process,
 * so TearDown drops the manager and puts the folder back for the tests that follow. The lookups
 * pin down how keys are formed, which of two equal keys wins and what a miss does; the rest covers
 * encodings, unreadable files and the shipped English table.
 */
#include "engine/scene/text/zoText.h"

#include "base/xException.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "platform/os/pfFiles.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/ErrorText.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XmlLint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The suite's fixture folder as the program's data folder.
class TextFile : public testing::Test {
protected:
    void SetUp() override
    {
        const char* source = std::getenv("VK_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        folder_ = std::string(source) + "/tests/engine/scene/text/data/";
        // Read before the change of folder, because TearDown returns to it.
        pf::GetCurrentFolder(previous_);
        ASSERT_EQ(pf::SetCurrentFolder(folder_), 0);
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    }
    void TearDown() override
    {
        x::g_PackManager.Reset();
        pf::SetCurrentFolder(previous_);
    }

    std::string folder_;

private:
    std::string previous_;
};

TEST_F(TextFile, FixturesAreWellFormedOrNotAsMeant)
{
    EXPECT_EQ(test::RunXmlLint("--noout", folder_ + "strings.xml"), 0);
    EXPECT_EQ(test::RunXmlLint("--noout", folder_ + "attributes_before_children.xml"), 0);
    EXPECT_NE(test::RunXmlLint("--noout", folder_ + "broken.xml"), 0);
}

TEST_F(TextFile, KeysAreTheElementsOwnNameAndTheAttribute)
{
    x::H<zo::Text> text(new zo::Text(u"strings.xml"));
    struct Case {
        const char16_t* key;
        bool found;
        const char* value;
    } cases[] = {
        {u"VideoOptionsDialog.Language", true, "Language"},
        // Nested one level deeper, the outer element's name is not part of the key.
        {u"VideoOptionsDialog.Resolution", true, "Resolution"},
        {u"Menus.VideoOptionsDialog.Resolution", false, ""},
        // The root's own attributes under their bare names, never under the root's name.
        {u"Title", true, "Velkin"},
        {u"strings.Title", false, ""},
        // The later of two elements of the same name wins.
        {u"VideoOptionsDialog.Options", true, "Settings"},
        // An empty value is a value.
        {u"Empty", true, ""},
        {u"title", false, ""},
        {u"Plain", false, ""},
        {u"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.key));
        // A miss must leave the caller's text alone, which this starting value shows; a key with
        // an empty value is found and overwrites it. Get throws on the same misses, naming the
        // key.
        std::u16string value = u"untouched";
        EXPECT_EQ(text->TryGet(c.key, value), c.found);
        EXPECT_EQ(pf::Utf16ToUtf8(value), c.found ? c.value : "untouched");
        if (c.found) {
            EXPECT_EQ(pf::Utf16ToUtf8(text->Get(c.key)), c.value);
        } else {
            EXPECT_EQ(pf::Utf16ToUtf8(test::ErrorText([&] { text->Get(c.key); })),
                      "Can't find string with name = " + pf::Utf16ToUtf8(c.key));
        }
    }
}

TEST_F(TextFile, AttributesComeBeforeChildrenInTheWalk)
{
    // An element's attributes are stored before its children are visited, so of two nested
    // elements with one name the inner is the later and its value stays.
    zo::Text text(u"attributes_before_children.xml");
    EXPECT_EQ(pf::Utf16ToUtf8(text.Get(u"Dialog.Caption")), "deepest");
}

TEST_F(TextFile, WideFilesAreRead)
{
    test::TempFolder wide;
    test::WriteUtf16File(wide.Native("wide.xml"), u"<t Name=\"\u0416\u00e9\"/>");
    // Same order as in SetUp: folder first, then a new manager, which replaces the fixture's.
    // TearDown drops this one and restores the folder as usual.
    ASSERT_EQ(pf::SetCurrentFolder(wide.Native()), 0);
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    zo::Text text(u"wide.xml");
    EXPECT_EQ(text.Get(u"Name"), u"\u0416\u00e9");
}

TEST_F(TextFile, FilesThatDoNotReadMakeNoTable)
{
    // The third name leaves the data folder and comes back to a file that exists, so its failure
    // comes from the check on the name, not from a missing file. Both refused names also leave a
    // line in the log.
    struct Case {
        const char16_t* name;
        const char* error;
    } cases[] = {
        {u"missing.xml", "Failed to open file"},
        {u"broken.xml", "error"},
        {u"..\\text\\data\\strings.xml", "Failed to open file"},
        {u"/etc/hostname", "Failed to open file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.name));
        test::LogCapture log;
        const std::string error = pf::Utf16ToUtf8(test::ErrorText([&] { zo::Text text(c.name); }));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        if (c.name[0] == u'.' || c.name[0] == u'/') {
            EXPECT_NE(log.Text().find("Refused file name outside the data folders"), std::string::npos);
        }
    }
}

} // namespace

// The client's own language folder: a language the settings can name, and its table.
TEST(ShippedText, TheDefaultLanguagesTableReads)
{
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string folder = std::string(source) + "/data/";
    EXPECT_EQ(test::RunXmlLint("--noout", folder + "language/english/strings.xml"), 0);
    std::string previous;
    pf::GetCurrentFolder(previous);
    ASSERT_EQ(pf::SetCurrentFolder(folder), 0);
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    // This test has no fixture and restores the global state by hand below. EXPECT_NO_THROW
    // catches an exception, so those two lines run even if the table fails to load.
    EXPECT_NO_THROW(x::H<zo::Text>(new zo::Text(u"language\\english\\strings.xml")));
    x::g_PackManager.Reset();
    pf::SetCurrentFolder(previous);
}
