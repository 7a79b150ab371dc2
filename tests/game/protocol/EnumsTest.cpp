/*
 * Checks the enum-to-text functions and the list of command help lines against literal values. The
 * enum cases run through one table of function, number and expected text. The help test reads the
 * list before and after a command control exists and expects 24 lines both times.
 */
#include "game/protocol/command_help.h"
#include "game/protocol/enums.h"
#include "game/protocol/msg_players.h"

#include <gtest/gtest.h>

namespace {

using namespace snMsg;

TEST(GameEnums, Names)
{
    // Each row carries its own function pointer, so one loop covers several enums. For the game
    // type, 8 and -1 lie just outside the named values and must give "Unknown" instead of failing.
    const struct {
        std::u16string (*name)(int32_t);
        int32_t value;
        const char16_t* text;
    } cases[] = {
        {EGameTypeToText, 0, u"EGameType_Invalid"},
        {EGameTypeToText, 3, u"EGameType_MiniSnooker"},
        {EGameTypeToText, 7, u"EGameType_RedsScattered"},
        {EGameTypeToText, 8, u"Unknown"},
        {EGameTypeToText, -1, u"Unknown"},
        {EGamePlayersCountToText, 2, u"EGamePlayersCount_2x2"},
        {EGamePlayersCountToText, 3, u"Unknown"},
        {EGameDifficultyToText, 2, u"EGameDifficulty_Professional"},
        {EGameAccessToText, 4, u"EGameAccess_Member"},
        {EGameAccessToText, 5, u"Unknown"},
        {EPlayerTypeToText, 4, u"EPlayerType_Chairman"},
        {EPlayerTypeToText, 5, u"Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name(c.value), c.text) << c.value;
    EXPECT_EQ(EGameType_ReSpottedBlack, 6);
    EXPECT_EQ(EPlayerType_Visitor, 1);
}

TEST(CommandHelp, FilledOnceByTheFirstControl)
{
    // A thousand records made beforehand must not add a line to the list.
    std::vector<PlayerRecord> records(1000);
    const auto& lines = CommandHelpLines();
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines.front(), u"^1\\pm [player] [message] - private message to a player");
    EXPECT_EQ(lines[5], u"^1\\kick [player]- kick specific player");
    EXPECT_EQ(lines.back(), u"^1\\removeclub [club] - remove club [club]");
    for (const auto& line : lines)
        EXPECT_EQ(line.substr(0, 3), u"^1\\");
    BaseCommandControl control;
    EXPECT_FALSE(control.Command(u"ban", 1));
    EXPECT_FALSE(control.Command(1, 2));
    EXPECT_EQ(CommandHelpLines().size(), 24u);
}

} // namespace
