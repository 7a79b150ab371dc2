// The referee's diagnostics: the state dump of a fresh referee against the golden text
// kept beside this test, the dump after a frame started, and the command log, which every
// referee appends to.
#include "tests/game/referee/RefereeFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using refereetest::RefereeTest;

// Opens the file in binary, so line ends and trailing spaces compare byte for byte. A golden file
// that cannot be opened gives an empty string, and the comparison in the test then reports it.
std::string GoldenText(const std::string& name)
{
    // Without VK_SOURCE_DIR the path starts at the working directory, so the test then has to run
    // from the source root.
    const char* source = std::getenv("VK_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/tests/game/referee/golden/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(RefereeTest, AFreshRefereeDumpsItsStartingValues)
{
    {
        // The inner block ends the log object's life before LogText reads the file back.
        x::file::Log dump(u"dump.log");
        ref->Dump(dump);
    }
    const std::string text = test::Narrow(LogText("dump.log"));
    EXPECT_EQ(text, GoldenText("fresh_referee_dump.txt"));
    // Pins the colour line apart from the golden file, with the two spaces before its line end, so
    // a regenerated golden text cannot change it unnoticed.
    EXPECT_NE(text.find("  TableColor:   (0.140000, 0.720000, 0.176000)  \n"), std::string::npos);
}

TEST_F(RefereeTest, TheDumpFollowsTheFrame)
{
    Table();
    SeatPlayers(4);
    ref->AddPlayer(2, u"cid", EPlayerType_Chairman, true, u"", u"");
    ref->GameType = EGameType_MiniSnooker;
    ref->SetTableColor(0.5f, 0.25f, 0.125f, 1.0f);
    ASSERT_TRUE(ref->StartFrame(false));
    {
        x::file::Log dump(u"dump.log");
        ref->Dump(dump);
    }
    const std::string text = test::Narrow(LogText("dump.log"));
    for (const char* line : {"  State:   1  \n", "  NumPlayers:   4  \n", "    Player:     0    \n",
                             "      Name:       cid      \n", "      Type:       EPlayerType_Chairman      \n",
                             "  LocalPlayerNameIdx:   2  \n", "  FirstPlayer:   1  \n", "  CueBall:   0  \n",
                             "  GameType:   EGameType_MiniSnooker  \n", "  TableColor:   (0.500000, 0.250000, 0.125000)  \n",
                             "  Started:   1  \n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(RefereeTest, TheCommandLogAppendsAcrossReferees)
{
    ref->SetWatchMode();
    // The new referee is built before the assignment destroys the old one; g::GameReferee is set
    // right after, so it does not keep the old address.
    ref = std::make_unique<g::SnookerGameReferee>();
    g::GameReferee = ref.get();
    ref->SetShotMode();
    EXPECT_EQ(test::Narrow(RefereeLog()), "SetWatchMode \nSetShotMode \n");
}

} // namespace
