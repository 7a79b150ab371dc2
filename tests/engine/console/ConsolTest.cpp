/*
 * Drives the console through key presses and checks its lines, edit line, history, scrolling,
 * completion and drawing. The fixture's Press sends a key, runs a frame and updates the console;
 * Enter puts a text in the edit line and presses the Enter key. State builds up within a test, so
 * an expected list often depends on all the lines typed before it. The history tests also go
 * through files in the program's temporary home, and the drawing test replaces the screen with a
 * canvas that records the calls.
 */
#include "ConsoleFixture.h"

#include "base/xStr.h"
#include "engine/frame/zoFrameTime.h"
#include "script/console/zoConsolePrint.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using test::ConsoleFixture;

std::vector<std::u16string> Texts(const test::RecordingCanvas& canvas)
{
    std::vector<std::u16string> texts;
    for (const auto& t : canvas.texts)
        texts.push_back(t.text);
    return texts;
}

TEST_F(ConsoleFixture, GraveOpensOnlyWithDebugInfo)
{
    // Without debug info the key does nothing and printed text does not reach the console's lines.
    program->debugInfo = false;
    Press(pf::kKeyGrave);
    EXPECT_FALSE(console->open);
    zo::ConsolePrint(u"to the log only");
    EXPECT_TRUE(console->GetLines().empty());

    program->debugInfo = true;
    Press(pf::kKeyGrave);
    EXPECT_TRUE(console->open);
    // One call may carry several lines: it is split at the line ends, and the blank line in the
    // middle is dropped.
    zo::ConsolePrint(u"shown\r\n\r\nnext\n");
    EXPECT_EQ(console->GetLines(), (std::vector<std::u16string>{u"shown", u"next"}));
    Press(pf::kKeyGrave);
    EXPECT_FALSE(console->open);
}

TEST_F(ConsoleFixture, EnterEchoesRunsAndKeepsOneEntryForARepeatedLine)
{
    Open();
    Enter(u"1 + 2;");
    EXPECT_EQ(console->GetLines(), (std::vector<std::u16string>{u"]1 + 2;", u"3"}));
    EXPECT_TRUE(console->GetEdit().text.empty());

    struct Case {
        std::vector<std::u16string> typed;
        std::vector<std::u16string> history;
    };
    // Only a repeat of the entry just before is left out: "1;" after "2;" is kept again. An empty
    // line counts as an entry too, and is stored once.
    const Case cases[] = {
        {{u"1;", u"1;"}, {u"1;"}},
        {{u"1;", u"2;", u"1;"}, {u"1;", u"2;", u"1;"}},
        {{u"", u""}, {u""}},
    };
    for (const Case& c : cases) {
        // Each case needs a console without history, so the fixture is taken down and set up by
        // hand. The calls stay paired, because the framework's own TearDown ends the last SetUp.
        TearDown();
        SetUp();
        Open();
        for (const auto& line : c.typed)
            Enter(line);
        EXPECT_EQ(console->GetHistory(), c.history);
    }
}

TEST_F(ConsoleFixture, ErrorsAreShownAndTheLineStaysInTheHistory)
{
    Open();
    Enter(u"nosuchname = 1;");
    // The echo and at least one more line; the wording of the error is left open.
    ASSERT_GE(console->GetLines().size(), 2u);
    EXPECT_EQ(console->GetLines()[0], u"]nosuchname = 1;");
    EXPECT_EQ(console->GetHistory(), (std::vector<std::u16string>{u"nosuchname = 1;"}));
    EXPECT_TRUE(console->GetEdit().text.empty());
}

TEST_F(ConsoleFixture, ASecretLineIsNeitherEchoedNorKept)
{
    Open();
    Enter(u"net:password = \"hunter2\";");
    EXPECT_TRUE(console->GetHistory().empty());
    for (const auto& line : console->GetLines())
        EXPECT_EQ(line.find(u"hunter2"), std::u16string::npos);
    // Asking for the variable must not show the value either. The lines were not cleared, so this
    // loop covers those of the assignment again.
    Enter(u"net:password;");
    for (const auto& line : console->GetLines())
        EXPECT_EQ(line.find(u"hunter2"), std::u16string::npos) << std::string(line.begin(), line.end());
}

TEST_F(ConsoleFixture, UpAndDownStopAtTheEnds)
{
    Open();
    Enter(u"1;");
    Enter(u"2;");
    Enter(u"3;");
    struct Step {
        int32_t key;
        const char16_t* text;
    };
    // Up begins at the newest entry. A further Up at the oldest stays on "1;", and a further Down
    // at the newest stays on "3;" instead of emptying the line.
    const Step steps[] = {
        {pf::kKeyUp, u"3;"},   {pf::kKeyUp, u"2;"},     {pf::kKeyUp, u"1;"},
        {pf::kKeyUp, u"1;"},   {pf::kKeyDown, u"2;"},   {pf::kKeyDown, u"3;"},
        {pf::kKeyDown, u"3;"},
    };
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(console->GetEdit().text, s.text);
        EXPECT_EQ(console->GetEdit().cursor, static_cast<int32_t>(console->GetEdit().text.size()));
    }
}

TEST_F(ConsoleFixture, PageUpAndDownKeepTheLinesInTheirBounds)
{
    Open();
    struct Case {
        int lines;
        int32_t printed, afterUp, afterDown;
    };
    // The visible count is 10 until the first Draw.
    const Case cases[] = {{3, -7, -7, -7}, {15, 5, 0, 5}, {35, 25, 15, 25}};
    // The top line after printing is the count less the 10 visible rows: 3 - 10 = -7, where the
    // negative part stands for empty rows above the text. With 15 lines it is 5; page up would go
    // to -5 and stops at 0, and page down returns to 5. With 35 lines a whole page fits: 25, 15,
    // 25.
    for (const Case& c : cases) {
        console->Clear();
        for (int i = 0; i < c.lines; ++i)
            console->Print(u"line");
        EXPECT_EQ(console->GetTopLine(), c.printed) << c.lines;
        Press(pf::kKeyPageUp);
        EXPECT_EQ(console->GetTopLine(), c.afterUp) << c.lines;
        Press(pf::kKeyPageDown);
        EXPECT_EQ(console->GetTopLine(), c.afterDown) << c.lines;
    }
}

TEST_F(ConsoleFixture, TabCompletesWithoutRegardToCase)
{
    Open();
    struct Case {
        const char16_t* typed;
        std::vector<int32_t> held;
        const char16_t* text;
        int32_t cursor;
    };
    // A single match replaces the typed text, with its own spelling. For a command without
    // parameters the cursor lands at 5, between the parentheses of "Quit();"; a variable gets a
    // space after it. With Alt held, or with no match, the text stays as typed.
    const Case cases[] = {
        {u"qui", {}, u"Quit();", 5},
        {u"maxF", {}, u"maxFPS ", 7},
        {u"qui", {pf::kKeyLeftAlt}, u"qui", 3},
        {u"zzzz", {}, u"zzzz", 4},
    };
    for (const Case& c : cases) {
        console->GetEdit().text = c.typed;
        console->GetEdit().SetCursor(static_cast<int32_t>(console->GetEdit().text.size()), true);
        Press(pf::kKeyTab, c.held);
        // The label copies four units, so a typed text needs three characters at least: the fourth
        // may be its terminator.
        EXPECT_EQ(console->GetEdit().text, c.text) << std::string(c.typed, c.typed + 4);
        EXPECT_EQ(console->GetEdit().cursor, c.cursor);
    }

    // Several matches: an indented list and the longest common beginning, in the first
    // match's spelling, the same for either case of the typed text.
    std::vector<std::u16string> lists[2];
    std::u16string texts[2];
    const char16_t* typed[2] = {u"gfx:sh", u"GFX:SH"};
    for (int i = 0; i < 2; ++i) {
        console->Clear();
        console->GetEdit().text = typed[i];
        // 6 is the length of both typed texts, which puts the cursor at their end.
        console->GetEdit().SetCursor(6, true);
        Press(pf::kKeyTab);
        lists[i] = console->GetLines();
        texts[i] = console->GetEdit().text;
    }
    EXPECT_EQ(lists[0], lists[1]);
    EXPECT_EQ(texts[0], texts[1]);
    // "ShowStencil" and "showBBoxes" share "show" when case is ignored, and the first one gives
    // the capital S.
    EXPECT_EQ(texts[0], u"gfx:Show");
    ASSERT_GE(lists[0].size(), 3u);
    EXPECT_EQ(lists[0][0], u"    gfx:ShowStencil()");
    EXPECT_EQ(lists[0][1], u"    gfx:showBBoxes");
}

TEST_F(ConsoleFixture, HistoryFileKeepsTheLastHundredAsUtf16)
{
    const std::u16string path = program.Home().Path(u"last_cmd.lst");
    const std::string native = program.Home().Native("last_cmd.lst");
    console->SaveHistory(path, 100);
    EXPECT_TRUE(program.Home().Read("last_cmd.lst").empty()) << "an empty history is not written";

    Open();
    for (int i = 0; i < 150; ++i)
        Enter(u"maxFPS = " + x::ToWide(std::to_string(i).c_str()) + u";");
    console->SaveHistory(path, 0);
    EXPECT_TRUE(program.Home().Read("last_cmd.lst").empty());
    console->SaveHistory(path, zo::Consol::kSavedHistory);
    const std::vector<uint8_t> bytes = program.Home().Read("last_cmd.lst");
    ASSERT_GE(bytes.size(), 4u);
    // FF FE is the byte order mark of UTF-16 with the low byte first, so the loop below finds each
    // ASCII character in the even byte and a zero after it.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    std::string narrow;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        EXPECT_EQ(bytes[i + 1], 0);
        narrow += static_cast<char>(bytes[i]);
    }
    // Commands 0 to 149 were entered, so the newest hundred begin at 150 - 100 = 50.
    EXPECT_EQ(narrow.substr(0, 15), "maxFPS = 50;\r\nm");
    EXPECT_EQ(narrow.substr(narrow.size() - 15), "maxFPS = 149;\r\n");

    // The literal is split after the mark because \xFE would otherwise take the "a" as another hex
    // digit. The length is given because the text holds zero bytes. The blank line between the two
    // entries must not come back as an entry.
    program.Home().Write("blank.lst", std::string("\xFF\xFE" "a\0\r\0\n\0\r\0\n\0b\0\r\0\n\0", 16));
    x::H<zo::Consol> fresh = new zo::Consol;
    EXPECT_TRUE(fresh->LoadHistory(program.Home().Path(u"blank.lst")));
    EXPECT_EQ(fresh->GetHistory(), (std::vector<std::u16string>{u"a", u"b"}));
    // A missing file makes the load return false and leaves the two entries already there alone.
    EXPECT_FALSE(fresh->LoadHistory(program.Home().Path(u"missing.lst")));
    EXPECT_EQ(fresh->GetHistory().size(), 2u);
    fresh->SaveHistory(program.Home().Path(u"no/such/folder/x.lst"), -1);
    EXPECT_EQ(fresh->GetLines().back(), u"failed to save last commands");
}

// The UTF-16 form of "last_cmd.lst": the mark, then each unit low byte first.
std::string Utf16File(const std::u16string& text)
{
    std::string bytes("\xFF\xFE", 2);
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

TEST_F(ConsoleFixture, HistoryIsReadOnlyFromTheEndOfTheFile)
{
    // A first line far longer than the edit line takes, then 150 commands: the line is
    // never read, and of the commands the last hundred come back.
    std::u16string text(1 << 20, u'x');
    for (int i = 0; i < 150; ++i)
        text += u"\r\nc" + x::ToWide(std::to_string(i).c_str());
    program.Home().Write("long.lst", Utf16File(text + u"\r\n"));
    x::H<zo::Consol> fresh = new zo::Consol;
    ASSERT_TRUE(fresh->LoadHistory(program.Home().Path(u"long.lst")));
    ASSERT_EQ(fresh->GetHistory().size(), 100u);
    EXPECT_EQ(fresh->GetHistory().front(), u"c50");
    EXPECT_EQ(fresh->GetHistory().back(), u"c149");

    // A hole of 256 MB before two commands: what a reader of the whole file would hold.
    {
        std::ofstream file(program.Home().Native("hole.lst"), std::ios::binary);
        file << Utf16File(u"");
        // Writing past the end leaves a gap that reads as zeros. The position is even, so the
        // units after it stay aligned, and the tail goes without its mark because it does not
        // start the file.
        file.seekp(256 << 20);
        const std::string tail = Utf16File(u"\r\na;\r\nb;\r\n").substr(2);
        file.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    }
    fresh = new zo::Consol;
    ASSERT_TRUE(fresh->LoadHistory(program.Home().Path(u"hole.lst")));
    EXPECT_EQ(fresh->GetHistory(), (std::vector<std::u16string>{u"a;", u"b;"}));
}

TEST_F(ConsoleFixture, DrawsRowsBackgroundBannerAndSelection)
{
    test::RecordingCanvas canvas;
    console->SetCanvas(&canvas);
    console->Draw();
    EXPECT_TRUE(canvas.calls.empty()) << "closed: nothing";
    Open();
    canvas.ready = false;
    console->Draw();
    EXPECT_TRUE(canvas.calls.empty()) << "no font or background: nothing";
    canvas.ready = true;

    for (int i = 0; i < 3; ++i)
        console->Print(u"line " + x::ToWide(std::to_string(i).c_str()));
    console->GetEdit().text = u"abcdef";
    console->GetEdit().selStart = 1;
    console->GetEdit().selEnd = 3;
    console->GetEdit().cursor = 3;
    zo::UIFrameTime = 30;   // 1.5 of the background: it wraps to 0.5
    console->Draw();
    // The console takes the upper half of the screen, 480 / 2 = 240, and a row is 20 high.
    EXPECT_EQ(console->GetVisibleCount(), 12);   // 240 / 20
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"begin", "end"}));
    ASSERT_EQ(canvas.backgrounds.size(), 1u);
    // The background reaches 260, one row below the text rows, to lie behind the edit line at 240.
    EXPECT_EQ(canvas.backgrounds[0], (std::vector<float>{640, 260, 0.5f, 1.5f}));
    // The printed lines sat at the bottom of ten rows; three rows of twelve hold nothing yet.
    std::vector<std::u16string> texts = Texts(canvas);
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(texts[0], u"line 0");
    EXPECT_EQ(canvas.texts[0].y, 7 * 20.0f);
    EXPECT_EQ(texts[3], u"]abcdef");
    EXPECT_EQ(canvas.texts[3].y, 240);
    ASSERT_EQ(canvas.rects.size(), 1u);
    // The prompt "]" takes the first 8 pixels, so a selection from 1 to 3 spans (1 + 1) * 8 = 16
    // to (3 + 1) * 8 = 32. Its height is the 16 of a character, not the 20 of a row.
    EXPECT_EQ(canvas.rects[0], (std::vector<float>{16, 240, 32, 256}));
    const auto& banner = canvas.texts.back();
    EXPECT_EQ(banner.text, u"^2Pellmark 2.2");
    EXPECT_TRUE(banner.right);
    EXPECT_EQ(banner.x, 635);
    EXPECT_EQ(banner.y, 240);

    // More lines than rows: the newest at the bottom, one text a row.
    for (int i = 3; i < 40; ++i)
        console->Print(u"line " + x::ToWide(std::to_string(i).c_str()));
    canvas.texts.clear();
    // The frame time is a global, so it goes back to 0 here.
    zo::UIFrameTime = 0;
    console->Draw();
    texts = Texts(canvas);
    ASSERT_GE(texts.size(), 12u);
    // Forty lines in twelve rows: the first one shown is 40 - 12 = 28.
    EXPECT_EQ(texts[0], u"line 28");
    EXPECT_EQ(texts[11], u"line 39");
    EXPECT_EQ(texts[12], u"]abcdef");
}

} // namespace
