// The text table over tiny files: keys from the element path and the attribute, the
// root's attributes bare, later duplicates winning, case kept, empty texts valid; the
// missing key's error; files that do not read; the client's own texts.
#include "base/xException.h"
#include "base/xObjectXml.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "game/app/program/text_table.h"
#include "platform/os/pfFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XmlLint.h"

#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Cuts each unit to a char, which is right for ASCII only; it serves traces and failure messages,
// never a comparison.
std::string TextTableNarrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Stands in for the crash reports' stack walker: counts the stacks an exception records.
struct TextTableStackCounter {
    // The count is static because the walker is installed as a plain function, which has no object
    // to count in.
    static inline int walks = 0;
    static void Walk(std::u16string& report) { ++walks, report = u"walked"; }

    TextTableStackCounter()
    {
        // Each counter starts from zero, whatever an earlier one has counted.
        walks = 0;
        x::StackWalker = &Walk;
        x::StackReportFinisher = nullptr;
        x::EnableStackReports(true);
    }
    ~TextTableStackCounter()
    {
        x::StackWalker = previousWalker;
        x::StackReportFinisher = previousFinisher;
        x::EnableStackReports(previousEnabled);
    }
    // A copy would put the saved hooks back a second time, when it ends.
    TextTableStackCounter(const TextTableStackCounter&) = delete;
    TextTableStackCounter& operator=(const TextTableStackCounter&) = delete;

    // These initialisers run before the constructor's body, so they hold the hooks as they were
    // before the body replaces them. Setting the hooks in an initialiser above these would save
    // the test's own walker instead.
    x::StackWalkFunc previousWalker = x::StackWalker;
    x::StackWalkFunc previousFinisher = x::StackReportFinisher;
    bool previousEnabled = x::StackReportsEnabled();
};

class TextTable : public ::testing::Test {
protected:
    // The table of a file holding the text, in UTF-8 or, when wide, UTF-16 after FF FE.
    x::H<g::Text> Read(const std::u16string& text, bool wide = false)
    {
        if (wide)
            test::WriteUtf16File(folder.Native("strings.xml"), text);
        else
            folder.Write("strings.xml", std::string(text.begin(), text.end()));
        // Every call writes the same file name, so a table stands for the latest text only. An
        // error of the constructor passes through to the caller, which the tests of bad files use.
        return x::H<g::Text>(new g::Text(folder.Path(u"strings.xml")));
    }

    test::TempFolder folder;
};

TEST_F(TextTable, KeysFollowTheElementPathAndTheLaterDuplicateWins)
{
    struct Case {
        const char* what;
        std::u16string xml;
        std::vector<std::pair<std::u16string, std::u16string>> found;
        std::vector<std::u16string> missing;
        size_t count;
    } cases[] = {
        {"nesting: every element below the root adds its name and a full stop",
         u"<s><UI><Menu><Club BtnTables='Tables' BtnBar='Bar'/></Menu><Title t='T'/></UI></s>",
         {{u"UI.Menu.Club.BtnTables", u"Tables"}, {u"UI.Menu.Club.BtnBar", u"Bar"}, {u"UI.Title.t", u"T"}},
         {u"s.UI.Menu.Club.BtnTables", u"Club.BtnTables", u"BtnTables", u"UI.Menu.Club"}, 3},
        {"root attributes are keyed without a dot; the root's name is no part of a key",
         u"<strings Caption='Snooker' lang='en'><A b='c'/></strings>",
         {{u"Caption", u"Snooker"}, {u"lang", u"en"}, {u"A.b", u"c"}},
         {u"strings.Caption", u".Caption", u"strings.A.b"}, 3},
        {"same-named siblings share a prefix: distinct names both stay, the later equal one wins",
         u"<s><M a='1' b='first'/><M b='second' c='3'/><M b='third'/></s>",
         {{u"M.a", u"1"}, {u"M.b", u"third"}, {u"M.c", u"3"}}, {}, 3},
        {"a nested key written again later wins too, across separate parents",
         u"<s><A><B x='old'/></A><A><B x='new'/></A></s>", {{u"A.B.x", u"new"}}, {}, 1},
        {"keys differing in case only are different keys",
         u"<s><Menu ok='lower' OK='upper'/><menu ok='other'/></s>",
         {{u"Menu.ok", u"lower"}, {u"Menu.OK", u"upper"}, {u"menu.ok", u"other"}}, {u"MENU.ok", u"Menu.Ok"}, 3},
        {"an empty value is a text",
         u"<s e=''><A blank=''/></s>", {{u"e", u""}, {u"A.blank", u""}}, {}, 2},
        {"element text and comments carry no entries; references are decoded",
         u"<s>text<!-- <B a='b'/> --><A v=\"&lt;&amp;&quot;\">more<?pi a='b'?></A></s>",
         {{u"A.v", u"<&\""}}, {u"a", u"s", u"A"}, 1},
        {"a root without attributes or children holds nothing", u"<s/>", {}, {u""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const x::H<g::Text> text = Read(c.xml);
        // The count shows that nothing beyond the listed keys got in and that a duplicate replaces
        // its entry: the three M siblings carry five attributes but make three keys.
        EXPECT_EQ(text->GetCount(), c.count);
        for (const auto& [key, value] : c.found) {
            SCOPED_TRACE(TextTableNarrow(key));
            EXPECT_EQ(text->Get(key), value);
        }
        for (const std::u16string& key : c.missing) {
            SCOPED_TRACE(TextTableNarrow(key));
            // These are the near misses of the key rule, such as the root's name in front, a part
            // of the path alone, or an element's path without an attribute.
            EXPECT_THROW(text->Get(key), x::Exception);
        }
    }
}

TEST_F(TextTable, WideFilesKeepEveryUnitOfKeysAndTexts)
{
    // Cyrillic and a character beyond the basic plane, as the UTF-16 file holds them.
    const std::u16string value = u"\u0418\u0433\u0440\u0430 \U0001F3B1";
    const x::H<g::Text> text = Read(u"<s><Menu Title='" + value + u"' Line=\"a&#x0A;b\"/></s>", true);
    EXPECT_EQ(text->Get(u"Menu.Title"), value);
    // Four Cyrillic letters, a space and the two halves of a surrogate pair make 7 units; a count
    // of characters would give 6.
    EXPECT_EQ(text->Get(u"Menu.Title").size(), 7u);
    // A line break written as a reference stays a line break, where a bare one in an attribute
    // would be read as a space.
    EXPECT_EQ(text->Get(u"Menu.Line"), u"a\nb");
}

TEST_F(TextTable, MissingKeyRaisesItsTextWithCodeZeroAndRecordsTheStack)
{
    const x::H<g::Text> text = Read(u"<s><UI Known='yes'/></s>");
    // Made after the table is read, so only the failed lookups are counted, and the hooks are put
    // back when the test ends.
    TextTableStackCounter stacks;
    // An unknown name, a known one in the wrong case, and the empty key all fail the same way.
    for (const std::u16string key : {u"UI.Unknown", u"ui.known", u""}) {
        SCOPED_TRACE(TextTableNarrow(key));
        const int before = stacks.walks;
        std::optional<x::Exception> raised;
        try {
            (void)text->Get(key);
        } catch (const x::Exception& e) {
            // Kept outside the handler so that the checks can tell an exception from none. The
            // copy must not walk the stack again, as the count below allows exactly one walk for
            // each failure.
            raised = e;
        }
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->GetText(), u"Can't find string with name = " + key);
        EXPECT_EQ(raised->GetCode(), 0);
        EXPECT_EQ(stacks.walks, before + 1);
    }
    // The table is unchanged by the failures.
    EXPECT_EQ(text->Get(u"UI.Known"), u"yes");
    EXPECT_EQ(text->GetCount(), 1u);
}

TEST_F(TextTable, FilesThatDoNotReadLeaveTheConstructor)
{
    const std::u16string missing = folder.Path(u"language/none/strings.xml");
    try {
        g::Text text(missing);
        FAIL() << "a missing file made a table";
    } catch (const x::Exception& e) {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // beginning of the message.
        EXPECT_EQ(e.GetText().rfind(u"Failed to open file ", 0), 0u) << TextTableNarrow(e.GetText());
        EXPECT_NE(e.GetText().find(u"strings.xml"), std::u16string::npos);
    }
    // The first file closes the root while A is still open; the second never ends its attribute
    // value.
    EXPECT_THROW(Read(u"<s><A b='c'></s>"), x::Exception);
    EXPECT_THROW(Read(u"<s><A b='c/></s>"), x::Exception);
    // Past the bound of every XML file it is refused before it is read (sparse: a valid
    // start, then zeros).
    const std::string big = folder.Native("big.xml");
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // file is stretched.
    std::ofstream(big) << "<s><A b='c'/></s>";
    // One byte past the bound is the smallest size that must be refused.
    std::filesystem::resize_file(big, x::kMaxXmlFileBytes + 1);
    try {
        g::Text text(folder.Path(u"big.xml"));
        FAIL() << "a file past the bound made a table";
    } catch (const x::Exception& e) {
        // 8388608 is 8 * 1024 * 1024, and the message names it, so a changed bound needs a change
        // here too.
        EXPECT_NE(e.GetText().find(u"more than the 8388608"), std::u16string::npos) << TextTableNarrow(e.GetText());
    }
}

TEST_F(TextTable, KeysFarBeyondTheFilesSizeAreRefused)
{
    // Each of many attributes at the bottom of a deep path would repeat the whole path.
    std::u16string deep, close;
    // With its full stop each level adds 201 characters, so 200 levels give every key a prefix of
    // 40,200. For 4000 attributes that is about 160 million characters, from a file of fewer than
    // 120,000.
    const std::u16string name(200, u'n');
    for (int i = 0; i < 200; ++i)
        deep += u"<" + name + u">", close += u"</" + name + u">";
    std::u16string attributes;
    for (int i = 0; i < 4000; ++i) {
        const std::string number = std::to_string(i);
        attributes += u" a" + std::u16string(number.begin(), number.end()) + u"=''";
    }
    try {
        Read(u"<s>" + deep + u"<e" + attributes + u"/>" + close + u"</s>");
        FAIL() << "the table took keys of about 160 MB";
    } catch (const x::Exception& e) {
        // The text of the error shows that the table's own limit refused it and not the bound on
        // the file's size, which this file is far below.
        EXPECT_NE(e.GetText().find(u"nested too deep"), std::u16string::npos) << TextTableNarrow(e.GetText());
    }
    // Many elements below it cost only their names, and one key of that depth passes.
    std::u16string empty;
    for (int i = 0; i < 4000; ++i)
        empty += u"<e/>";
    // The empty elements have no attributes and so make no keys; the one attribute at the bottom
    // makes a single key of about 40,000 characters, which is still accepted.
    EXPECT_EQ(Read(u"<s>" + deep + empty + u"<e a='x'/>" + close + u"</s>")->GetCount(), 1u);
}

// The client's strings, read as the program reads them: through the packs of its data.
TEST(ClientTextTable, HoldsTheRefereesSystemChatTexts)
{
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path before = std::filesystem::current_path();
    // The pack works from the current folder, so this must be the data folder before the table is
    // read.
    pf::SetCurrentFolder(std::string(source) + "/data");
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    x::H<g::Text> text;
    // The error is caught here so that the pack manager and the folder are put back below; leaving
    // the test early would pass both on to the tests after it.
    try {
        text = new g::Text(u"language\\english\\strings.xml");
    } catch (const x::Exception& e) {
        ADD_FAILURE() << TextTableNarrow(e.GetText());
    }
    x::g_PackManager.Reset();
    pf::SetCurrentFolder(before.string());
    // Checked only after the clean-up, because a failed assertion returns at once. The table is
    // used from here on without any pack.
    ASSERT_TRUE(text);
    for (const char16_t* key : {u"XFouled", u"CueBallSnookered", u"FreeBall", u"CueBallAngled", u"RestoreCueBall",
                                u"TouchBall"}) {
        SCOPED_TRACE(TextTableNarrow(key));
        // A missing key raises in Get and fails the test as well, so each text must both exist and
        // hold something.
        EXPECT_FALSE(text->Get(std::u16string(u"UI.Game.SystemChatMessages.") + key).empty());
    }
}

} // namespace
