// The game log "snooker.log": what the controller writes from its construction to its
// destruction, line by line as it stands on disk.
#include "GameFixture.h"

#include "base/xSecrets.h"
#include "game/app/controller/game_log.h"

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;

// An array, not a pointer, so sizeof gives the text's length plus its closing zero; the code page
// test cuts the opening off with that. Several tests compare the whole log with this text, so a
// new state or another loading order has to be entered here.
const char kOpening[] =
    "*** log started ***\r\n"
    "\r\n"
    "initializing basic program states\r\n"
    "    NullState\r\n"
    "    StartState\r\n"
    "loading game states...\r\n"
    "    ExitState\r\n"
    "    LoginState\r\n"
    "    LobbyState\r\n"
    "    ClubState\r\n"
    "    GameState\r\n"
    // The start state's activation moves on to the login before its own switch is logged.
    "program state changed to 1\r\n"
    "program state changed to 5\r\n";

const char kClosing[] =
    "deleting program states...\r\n"
    "\r\n"
    "*** log end ***\r\n";

using GameLog = GameFixture;

TEST_F(GameLog, OpensWithTheStatesAndTheirSwitchesAndClosesWithTheEndInCrLfLines)
{
    Build();
    // Read while the controller still lives: the lines must be in the file before the log is
    // closed.
    EXPECT_EQ(LogText(), kOpening);
    EXPECT_EQ(game->GetStateId(), g::kStateLogin);
    EXPECT_EQ(game->GetPreviousStateId(), g::kStateStart);
    game.reset();
    EXPECT_EQ(LogText(), std::string(kOpening) + kClosing);
}

TEST_F(GameLog, ASecondRunStartsTheFileAnewAndALineAfterTheEndGoesNowhere)
{
    // Filler far longer than a whole run's log, so a file that was appended to or overwritten in
    // place would show leftover x's.
    folder.Write("snooker.log", std::string(100000, 'x'));
    Build();
    game.reset();
    g::LogGameLine(u"a line after the end");
    EXPECT_EQ(LogText(), std::string(kOpening) + kClosing);
    EXPECT_EQ(g::GameLog().rdbuf(), nullptr);

    // The same process binds the log again after it was let go, and the first run's closing lines
    // are gone with the rest.
    Build();
    g::LogGameLine(u"second run");
    EXPECT_EQ(LogText(), std::string(kOpening) + "second run\r\n");
}

TEST_F(GameLog, ALineIsWrittenInTheCodePageWithItsSecretsStarred)
{
    Build();
    x::AddSecret(u"hunter2");
    // One input for three rules: U+00E9 becomes the single byte E9, U+4E2D has no place in the
    // code page and becomes a question mark, and the seven letters of the secret become eight
    // stars.
    g::LogGameLine(u"login Caf\u00e9 with hunter2, \u4e2d");
    x::RemoveSecret(u"hunter2");
    const std::string text = LogText();
    EXPECT_EQ(text.substr(sizeof kOpening - 1), "login Caf\xe9 with ********, ?\r\n");
}

TEST_F(GameLog, APeersTextStaysOnItsOwnLineEscapedAndCut)
{
    Build();
    // In the second case the literal is split after \x85 because "b" is a hex digit and would be
    // read as part of the escape.
    struct Case {
        const char* why;
        std::u16string line;
        std::string written;
    } cases[] = {
        {"a forged line", u"    text: hi\r\nann: I concede", "    text: hi\\x0D\\x0Aann: I concede"},
        {"escapes and a separator of lines", u"a\x1b[2J\u2028\x7f\x85" u"b", "a\\x1B[2J\\u2028\\x7F\\x85b"},
        {"the tabs of a field list stay", u"\t\tann", "\t\tann"},
        {"a line past its bound", std::u16string(g::kMaxGameLogLine + 500, u'y'),
         std::string(g::kMaxGameLogLine, 'y') + "... (500 more)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The log grows through the loop, so each case compares just the bytes behind this mark.
        const size_t mark = LogText().size();
        g::LogGameLine(c.line);
        EXPECT_EQ(LogText().substr(mark), c.written + "\r\n");
    }
}

TEST_F(GameLog, TheFileStopsAtItsLimitWithOneNoticeAndTheNextRunStartsAnew)
{
    Build();
    const std::u16string line(1000, u'z');
    // Each line takes 1002 bytes with its CR LF, so this many lines pass the limit whatever the
    // opening takes.
    for (int64_t i = 0; i < g::kMaxGameLogBytes / 1000 + 100; ++i)
        g::LogGameLine(line);
    // Short enough that it might fit into the space left, yet it must be dropped too: once the
    // notice is written the log stays shut.
    g::LogGameLine(u"short");
    game.reset();
    const std::string text = LogText();
    EXPECT_LE(int64_t(text.size()), g::kMaxGameLogBytes);
    EXPECT_GT(int64_t(text.size()), g::kMaxGameLogBytes - 1100);
    const std::string notice = test::Narrow(g::kGameLogFull) + "\r\n";
    ASSERT_GE(text.size(), notice.size());
    EXPECT_EQ(text.substr(text.size() - notice.size()), notice) << "nothing after the notice, not the end either";
    // find gives the first occurrence; that it is also the one at the end proves there is no
    // other.
    EXPECT_EQ(text.find(notice), text.size() - notice.size()) << "said once";

    Build();
    g::LogGameLine(u"second run");
    EXPECT_EQ(LogText(), std::string(kOpening) + "second run\r\n");
}

TEST_F(GameLog, AFileThatCannotBeCreatedFailsTheConstructionAndLeavesNothingBound)
{
    // A folder under the log's name makes the opening fail for a privileged user too, which
    // permission bits would not.
    std::filesystem::create_directory(folder.Native("snooker.log"));
    try {
        Build();
        FAIL() << "built without a log";
    } catch (const x::Exception& e) {
        EXPECT_EQ(test::Narrow(e.GetText()), "failed to open log");
    }
    // C++ runs no destructor for an object whose constructor threw, so the failed construction
    // itself has to leave the stream unbound.
    EXPECT_EQ(g::GameLog().rdbuf(), nullptr);
}

} // namespace

#endif
