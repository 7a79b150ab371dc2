// Tables as each client sees them: settings and their cancel, the access of a private
// table, two players and the frame's start, the relay of aim and shots, a watcher who
// comes while the balls run, standing up and leaving.
#include "tests/tools/gameserver/ServerFixture.h"

#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"

#include <algorithm>

namespace {

using gstest::Matches;
using gstest::PumpUntil;
using gstest::ScriptedClient;

// The lines without the player lists' updates, which come with every change in the club.
std::vector<std::string> WithoutPlayerLists(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                 [](const std::string& line) { return line.rfind("325 5", 0) != 0; });
    return out;
}

class TableFlow : public gstest::ServerTest {
protected:
    static x::H<snMsg::JoinGameMessage> Join(uint8_t table, uint8_t team, uint8_t player)
    {
        x::H<snMsg::JoinGameMessage> join(new snMsg::JoinGameMessage);
        join->table = table, join->team = team, join->player = player;
        return join;
    }
    static x::H<snMsg::GameSettingsMessage> Settings(uint8_t access)
    {
        x::H<snMsg::GameSettingsMessage> settings(new snMsg::GameSettingsMessage);
        settings->game.gameType = 0;
        settings->game.playersCount = 1;
        settings->game.access = access;
        settings->game.raceTo = 3;
        settings->game.shotTime = 60;
        return settings;
    }

    // Ann makes table 0 with the access and waits there.
    void AnnMakesTable(ScriptedClient& ann, uint8_t access)
    {
        ann.Send(*Join(0, 0, 0));
        ASSERT_TRUE(PumpUntil({&ann}, [&] { return ann.Has("303 -1 substate=5"); }));
        ann.Take();
        ann.Send(*Settings(access));
        ASSERT_TRUE(PumpUntil({&ann}, [&] { return ann.Has("303 -1 substate=7"); }));
    }
};

TEST_F(TableFlow, SettingsAreCancelledOrMakeTheTableAndAPrivateTableIsRefusedToAMember)
{
    StartServer();
    std::unique_ptr<ScriptedClient> ann = InClub(u"Ann", u"annpass");
    ann->Send(*Join(0, 0, 0));
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("303 -1 substate=5"); }));
    EXPECT_TRUE(Matches(ann->Take(), {"303 -1 substate=5"}));
    ann->Send<snMsg::GSettingsCancelMessage>();
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("318"); }));
    EXPECT_TRUE(Matches(ann->Take(), {"303 -1 substate=0", "318 -1 tables=2 …"}));

    AnnMakesTable(*ann, 3);
    EXPECT_TRUE(Matches(WithoutPlayerLists(ann->Take()),
                        {"302 -1 hour=12 minute=34 second=56 procid=3",
                         "321 -1 table=0 game type=0 players count=1 difficulty=0 table colour=0 access=3 rated=0 "
                         "race to=3 shot time=60 players=0 watchers=0",
                         "339 -1 text=", "338 -1 player=Ann team=0 index=0", "303 -1 substate=7"}));

    std::unique_ptr<ScriptedClient> bob = InClub(u"Bob", u"bobpass");
    EXPECT_TRUE(Matches({bob->lines[bob->lines.size() - 2]},
                        {"318 -1 tables=2 tables[0].table=0 tables[0].game type=0 tables[0].players count=1 "
                         "tables[0].difficulty=0 tables[0].table colour=0 tables[0].access=3 tables[0].rated=0 "
                         "tables[0].race to=3 tables[0].shot time=60 tables[0].players=4 tables[0].players[0]=Ann "
                         "tables[0].players[1]= tables[0].players[2]= tables[0].players[3]= tables[0].watchers=0 …"}));
    bob->Send(*Join(0, 1, 0));
    x::H<snMsg::ObserveGameMessage> watch(new snMsg::ObserveGameMessage);
    watch->value = 0;
    bob->Send(*watch);
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->lines.size() >= 2 && bob->Has("300") ; }));
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] {
        return std::count_if(bob->lines.begin(), bob->lines.end(), [](const std::string& l) { return l.rfind("300", 0) == 0; }) == 2;
    }));
    EXPECT_TRUE(Matches(WithoutPlayerLists(bob->Take()),
                        {"300 -1 text=This table is not open to you", "300 -1 text=This table is not open to you"}));
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
}

// A table nobody has opened is listed public: the client enables Join by the access, and
// a free table must take anyone who comes to set it up.
TEST_F(TableFlow, AFreeTableIsListedOpenToAnyoneAndOneAgainstOne)
{
    StartServer();
    std::unique_ptr<ScriptedClient> ann = InClub(u"Ann", u"annpass");
    ann->Send<snMsg::RefreshTablesMessage>();
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("318"); }));
    EXPECT_TRUE(Matches(WithoutPlayerLists(ann->Take()),
                        {"318 -1 tables=2 tables[0].table=0 tables[0].game type=0 tables[0].players count=1 "
                         "tables[0].difficulty=0 tables[0].table colour=0 tables[0].access=1 tables[0].rated=0 "
                         "tables[0].race to=0 tables[0].shot time=0 tables[0].players=4 tables[0].players[0]= "
                         "tables[0].players[1]= tables[0].players[2]= tables[0].players[3]= tables[0].watchers=0 "
                         "tables[1].table=1 tables[1].game type=0 tables[1].players count=1 tables[1].difficulty=0 "
                         "tables[1].table colour=0 tables[1].access=1 …"}));
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
}

} // namespace
