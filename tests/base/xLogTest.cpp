/*
 * Checks the plain and the HTML log by writing through them and reading the files back as UTF-16
 * units. The first opening decides whether a file is appended to or restarted with a byte-order
 * mark and, for HTML, a page head; later writes go through line-break conversion, secret hiding
 * and, for HTML, colour codes and escaping. The pruning of old log files and the colour table are
 * tested at the end. Secrets and the output hook are global, so the tests that change them put
 * them back.
 */
#include "base/xColorCode.h"
#include "base/xLog.h"
#include "base/xLogOutput.h"
#include "base/xSecrets.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// What an HTML log writes right after the mark. It ends by choosing white, the colour that
// coloured texts return to.
const std::u16string kPage =
    u"<Html>\r\n<Head>\r\n<Title>Log File</Title>\r\n</Head>\r\n<Body BgColor = #000000>\r\n"
    u"<Pre><Code>\r\n<Font color = #FFFFFF>\r\n";

// The file as UTF-16 units, the byte-order mark (if any) included as one unit.
std::u16string Units(const test::TempFolder& dir, const std::string& name)
{
    const std::vector<uint8_t> bytes = dir.Read(name);
    std::u16string out;
    // Low byte first. The bound i + 1 keeps an odd last byte from being read as half a unit.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    return out;
}

// The reverse of Units. It adds no mark, so a caller that wants one puts it first in the text.
void WriteUnits(const test::TempFolder& dir, const std::string& name, const std::u16string& units)
{
    std::vector<uint8_t> bytes;
    for (char16_t c : units) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    dir.Write(name, bytes);
}

TEST(Log, NewFilesStartWithTheMarkAndThePage)
{
    test::TempFolder dir;
    {
        // The inner scope destroys both logs before their files are read.
        x::file::Log log(dir.Path(u"plain.log"));
        log << u"one\n";
        x::file::HtmlLog html(dir.Path(u"run.html"));
        html << u"one\n";
    }
    EXPECT_EQ(Units(dir, "plain.log"), u"\xFEFF" u"one\r\n");
    EXPECT_EQ(Units(dir, "run.html"), u"\xFEFF" + kPage + u"one\r\n");
    EXPECT_EQ(x::file::Log().GetFileName(), u"errors.log");
}

TEST(Log, AppendOrRestartByMarkAndSizeLimit)
{
    // The limit counts bytes: the mark and "12" are 3 units, 6 bytes, and still fit a limit of 6,
    // while "123" makes 8 and restarts the file. An empty file is 0 bytes, not above even a limit
    // of 0, so it is appended to and gets no mark.
    struct Case {
        std::u16string existing;   // units already in the file; empty: an empty file
        int32_t limit;
        std::u16string after;
    } cases[] = {
        {u"\xFEFF" u"old\r\n", 0x7FFFFFFF, u"\xFEFF" u"old\r\nnew"},   // appended, no second mark
        {u"old\r\n", 0x7FFFFFFF, u"\xFEFF" u"new"},                     // no mark: restarted
        {u"\xFEFF" u"12", 6, u"\xFEFF" u"12new"},                      // exactly the limit
        {u"\xFEFF" u"123", 6, u"\xFEFF" u"new"},                       // one unit more
        {u"\xFEFF", 0, u"\xFEFF" u"new"},                              // limit 0 restarts
        {u"", 0, u"new"},                                               // an empty file is appended to
    };
    for (const Case& c : cases) {
        test::TempFolder dir;
        WriteUnits(dir, "a.log", c.existing);
        x::file::Log log(dir.Path(u"a.log"));
        log.SetSizeLimit(c.limit);
        log << u"new";
        log.Close();
        EXPECT_EQ(Units(dir, "a.log"), c.after);
    }
}

TEST(Log, BlocksIndentAndSeparatorsDraw)
{
    test::TempFolder dir;
    x::file::Log log(dir.Path(u"b.log"));
    // A block end without a beginning still draws its brace, but the indentation stays at 0
    // instead of going negative.
    log.EndBlock(u"stray");
    EXPECT_EQ(log.GetIndentation(), 0);
    log.BeginBlock(u"Services");
    log.WriteLine(u"x");
    log.BeginBlock(u"Inner");
    // Only the start of the text is indented, not the line after its inner break. As the text ends
    // without a break, the closing brace lands on the same line: "line  } //Inner".
    log << u"multi\nline";
    log.EndBlock(u"//Inner");
    log.EndBlock(u"//Services");
    EXPECT_EQ(log.GetIndentation(), 0);
    log.WriteSeparator();
    log.Close();
    EXPECT_EQ(Units(dir, "b.log"),
              u"\xFEFF} stray\r\nServices\r\n{\r\n  x\r\n  Inner\r\n  {\r\n    multi\r\nline  } //Inner\r\n"
              u"} //Services\r\n\r\n" + std::u16string(66, u'-') + u"\r\n");
}

TEST(HtmlLog, ColourCodesBecomeFontTagsAndTextIsEscaped)
{
    // A text with at least one colour code is closed with a change back to white; a text without
    // one gets no tag. The digits 8 and 9 repeat the colours of 0 and 1. A caret not followed by a
    // digit stays as text.
    struct Case { std::u16string text, page; } cases[] = {
        {u"^1Error^7 ok", u"<Font color = #FF0000>Error<Font color = #FFFFFF> ok<Font color = #FFFFFF>"},
        {u"^2^3^4^5^6^0^8^9", u"<Font color = #00FF00><Font color = #FFFF00><Font color = #0000FF>"
                              u"<Font color = #FF00FF><Font color = #00FFFF><Font color = #000000>"
                              u"<Font color = #000000><Font color = #FF0000><Font color = #FFFFFF>"},
        {u"ends in ^", u"ends in ^"},
        {u"^x", u"^x"},
        {u"<b>&\"x\"</b>", u"&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;"},
        {u"^1<script>", u"<Font color = #FF0000>&lt;script&gt;<Font color = #FFFFFF>"},
    };
    for (const Case& c : cases) {
        test::TempFolder dir;
        x::file::HtmlLog log(dir.Path(u"c.html"));
        // The empty title still writes its line break, which is the break before the brace in the
        // expected page.
        log.BeginBlock(u"");   // never indented
        log << c.text;
        log.Close();
        EXPECT_EQ(Units(dir, "c.html"), u"\xFEFF" + kPage + u"\r\n{\r\n" + c.page);
    }
    test::TempFolder dir;
    x::file::HtmlLog log(dir.Path(u"s.html"));
    log.WriteSeparator();
    log.Close();
    EXPECT_EQ(Units(dir, "s.html"), u"\xFEFF" + kPage + u"<HR>\r\n");
}

TEST(Log, SecretsAreNeverWrittenInClear)
{
    test::TempFolder dir;
    // One secret is the beginning of the other. If the shorter were replaced first, "hunter2"
    // would come out as "********2" and give away its last character.
    x::AddSecret(u"hunter2");
    x::AddSecret(u"hunter");
    {
        x::file::Log log(dir.Path(u"game.log"));
        log.WriteLine(u"* out: 'LoginMessage' password=hunter2");
        // The secret touches a colour code and an ampersand, so hiding must leave both for the
        // HTML step. Each secret becomes eight stars whatever its length.
        x::file::HtmlLog html(dir.Path(u"run.html"));
        html << u"^1hunter2 & hunter";
    }
    // The list of secrets outlives this test, so both are taken out again; the last check shows
    // the text then passes unchanged.
    x::RemoveSecret(u"hunter2");
    x::RemoveSecret(u"hunter");
    EXPECT_EQ(Units(dir, "game.log"), u"\xFEFF* out: 'LoginMessage' password=********\r\n");
    EXPECT_EQ(Units(dir, "run.html"),
              u"\xFEFF" + kPage + u"<Font color = #FF0000>******** &amp; ********<Font color = #FFFFFF>");
    EXPECT_EQ(x::HideSecrets(u"hunter2"), u"hunter2");
}

TEST(Log, CloseAfterWriteReopensForEveryWrite)
{
    test::TempFolder dir;
    x::file::HtmlLog log(dir.Path(u"d.html"));
    log.SetCloseAfterWrite(true);
    log << u"a";
    EXPECT_EQ(Units(dir, "d.html"), u"\xFEFF" + kPage + u"a");   // on disk at once, whole page
    // With the file closed between writes, the next write has to create it again by name.
    ASSERT_EQ(std::remove(dir.Native("d.html").c_str()), 0);
    log << u"b";
    EXPECT_EQ(Units(dir, "d.html"), u"b");   // appended anew: the check is made once

    x::file::Log open(dir.Path(u"e.log"));
    open << u"a";
    // Here the log still holds the file open, so the removal takes away the name and the next
    // write does not bring it back.
    ASSERT_EQ(std::remove(dir.Native("e.log").c_str()), 0);
    open << u"b";                            // still writing to the open file
    EXPECT_FALSE(dir.Exists("e.log"));
}

// A log that stays open still has every write on disk: a killed run keeps its lines.
TEST(Log, EveryWriteIsOnDiskWhileTheLogStaysOpen)
{
    test::TempFolder dir;
    x::file::HtmlLog html(dir.Path(u"run.html"));
    x::file::Log plain(dir.Path(u"p.log"));
    std::u16string written;
    for (int i = 0; i < 3; ++i) {
        const std::u16string line = u"line " + std::u16string(1, char16_t(u'0' + i));
        html << line;
        plain.WriteLine(line);
        // The << operator adds no line break, so the HTML texts run together, while WriteLine ends
        // each line in the plain log.
        written += line;
        EXPECT_EQ(Units(dir, "run.html"), u"\xFEFF" + kPage + written);
    }
    EXPECT_EQ(Units(dir, "p.log"), u"\xFEFFline 0\r\nline 1\r\nline 2\r\n");
}

TEST(Log, OpeningFailuresCostOnlyThatTextAndAreRetried)
{
    test::TempFolder dir;
    // The folder does not exist yet, so this first write cannot open the file. The first-opening
    // check is still due afterwards, which is why "kept" follows a mark.
    x::file::Log log(dir.Path(u"later/f.log"));
    log << u"lost";
    dir.MakeFolder("later");
    log << u"kept";
    log.Close();
    EXPECT_EQ(Units(dir, "later/f.log"), u"\xFEFF" u"kept");
}

TEST(Log, NewNameAfterTheFirstOpeningAppendsUnchecked)
{
    test::TempFolder dir;
    WriteUnits(dir, "big.log", u"no mark and long");
    x::file::Log log(dir.Path(u"first.log"));
    // big.log has no mark and holds 16 units, 32 bytes, so it would be restarted on either ground
    // if it were checked. The check was spent on first.log.
    log.SetSizeLimit(4);
    log << u"1";
    log.SetFileName(dir.Path(u"big.log"));
    log << u"2";
    log.Close();
    EXPECT_EQ(Units(dir, "big.log"), u"no mark and long2");
}

TEST(Log, ProgramFrameRunLogThroughTheOutputHook)
{
    // What the program frame does: x::LogOutput writes each text and a line break to
    // its run log.
    static x::file::HtmlLog* runLog = nullptr;
    test::TempFolder dir;
    x::file::HtmlLog log(dir.Path(u"run.html"));
    runLog = &log;
    const x::LogOutputFunc previous = x::LogOutput;
    // The lambda captures nothing and reaches the log through the static pointer. Text and line
    // break are two writes, so the change back to white comes before the break.
    x::LogOutput = [](const std::u16string& text) { *runLog << text << u"\n"; };
    x::LogOutput(u"^3Warning: <none>");
    // The hook must be restored before log is destroyed, or later output would go through a
    // dangling pointer.
    x::LogOutput = previous;
    log.Close();
    EXPECT_EQ(Units(dir, "run.html"),
              u"\xFEFF" + kPage + u"<Font color = #FFFF00>Warning: &lt;none&gt;<Font color = #FFFFFF>\r\n");
}

TEST(PruneFiles, DeletesTheOldestBeyondTheKeep)
{
    // Twelve files lose two; exactly ten lose none.
    for (int count : {12, 10}) {
        test::TempFolder dir;
        dir.MakeFolder("logs");
        for (int i = 0; i < count; ++i) {
            const std::string name = "logs/" + std::to_string(100 + i) + ".html";
            dir.Write(name, std::string("x"));
            // 7919 % 97 is 62, so file 1 gets +62 and file 2 gets 124 - 97 = +27. Deleting by name
            // order would therefore remove the wrong files.
            dir.SetTime(name, 1000000 + (i * 7919) % 97);   // times out of name order
        }
        dir.Write("logs/other.txt", std::string("x"));
        // Older than all the others, yet outside the mask, so it must neither be deleted nor count
        // towards the ten.
        dir.SetTime("logs/other.txt", 1);
        x::file::PruneFiles(dir.Path(u"logs\\*.html"), 10);
        int left = 0;
        for (int i = 0; i < count; ++i)
            left += dir.Exists("logs/" + std::to_string(100 + i) + ".html");
        EXPECT_EQ(left, 10);
        EXPECT_TRUE(dir.Exists("logs/other.txt"));
        if (count == 12) {
            // The two oldest: i = 0 (time +0) and i = 11 (time +8).
            EXPECT_FALSE(dir.Exists("logs/100.html"));
            EXPECT_FALSE(dir.Exists("logs/111.html"));
        }
    }
}

TEST(ColorCode, DigitsAndTheirColours)
{
    // Indexed by the digit; 8 and 9 start the eight colours over.
    const uint32_t expected[10] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF,
                                   0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x000000, 0xFF0000};
    for (int d = 0; d < 10; ++d)
        EXPECT_EQ(x::ColorCode::Rgb(static_cast<char16_t>(u'0' + d)), expected[d]) << d;
    // A code needs the caret at the given index and a digit right after it.
    EXPECT_TRUE(x::ColorCode::IsAt(u"a^1", 1));
    EXPECT_FALSE(x::ColorCode::IsAt(u"a^", 1));
    EXPECT_FALSE(x::ColorCode::IsAt(u"^a", 0));
}

} // namespace
