// The game log "snooker.log": what the controller writes from its construction to its
// destruction, line by line as it stands on disk.
#include "GameFixture.h"

#include "base/xSecrets.h"
#include "game/app/game_log.h"

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;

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
    EXPECT_EQ(LogText(), kOpening);
    EXPECT_EQ(game->GetStateId(), g::kStateLogin);
    EXPECT_EQ(game->GetPreviousStateId(), g::kStateStart);
    game.reset();
    EXPECT_EQ(LogText(), std::string(kOpening) + kClosing);
}

TEST_F(GameLog, ASecondRunStartsTheFileAnewAndALineAfterTheEndGoesNowhere)
{
    folder.Write("snooker.log", std::string(100000, 'x'));
    Build();
    game.reset();
    g::LogGameLine(u"a line after the end");
    EXPECT_EQ(LogText(), std::string(kOpening) + kClosing);
    EXPECT_EQ(g::GameLog().rdbuf(), nullptr);

    Build();
    g::LogGameLine(u"second run");
    EXPECT_EQ(LogText(), std::string(kOpening) + "second run\r\n");
}

TEST_F(GameLog, ALineIsWrittenInTheCodePageWithItsSecretsStarred)
{
    Build();
    x::AddSecret(u"hunter2");
    g::LogGameLine(u"login Caf\u00e9 with hunter2, \u4e2d");
    x::RemoveSecret(u"hunter2");
    const std::string text = LogText();
    EXPECT_EQ(text.substr(sizeof kOpening - 1), "login Caf\xe9 with ********, ?\r\n");
}

TEST_F(GameLog, AFileThatCannotBeCreatedFailsTheConstructionAndLeavesNothingBound)
{
    std::filesystem::create_directory(folder.Native("snooker.log"));
    try {
        Build();
        FAIL() << "built without a log";
    } catch (const x::Exception& e) {
        EXPECT_EQ(test::Narrow(e.GetText()), "failed to open log");
    }
    EXPECT_EQ(g::GameLog().rdbuf(), nullptr);
}

} // namespace

#endif
