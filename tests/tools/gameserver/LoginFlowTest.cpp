// The way from the connection to the club as each client sees it: the login with a
// wrong password and then the right one, the lobby's clubs, the club's lists and chat.
#include "tests/tools/gameserver/ServerFixture.h"

#include "game/protocol/msg_login.h"
#include "game/protocol/msg_players.h"

namespace {

using gstest::Matches;
using gstest::PumpUntil;
using gstest::ScriptedClient;

class LoginFlow : public gstest::ServerTest {};

TEST_F(LoginFlow, AWrongPasswordIsAnsweredWithDisconnectAndTheRightOneLeadsToTheLobby)
{
    StartServer();
    ScriptedClient ann;
    ann.Connect();
    ann.LogIn(u"Ann", u"wrong");
    ASSERT_TRUE(PumpUntil({&ann}, [&] { return ann.Has("304"); }));
    EXPECT_TRUE(Matches(ann.Take(), {"304 -1 text=Wrong name or password"}));

    ann.LogIn(u"Ann", u"annpass");
    ASSERT_TRUE(PumpUntil({&ann}, [&] { return ann.Has("302"); }));
    EXPECT_TRUE(Matches(ann.Take(), {"387 -1 …", "357 -1 text=Ann", "302 -1 hour=12 minute=34 second=56 procid=1"}));
    // The lobby: both requests answer with the clubs.
    ann.Send<snMsg::LobbyRequestMessage>();
    ann.Send<snMsg::RefreshClubsMessage>();
    ASSERT_TRUE(PumpUntil({&ann}, [&] { return ann.lines.size() == 6; }));
    const std::string clubs = "307 -1 clubs=2 clubs[0].name=Bar clubs[0].description= clubs[0].first value=0 "
                              "clubs[0].players=0 clubs[0].max players=16 clubs[0].club type=0 …";
    const std::vector<std::string> lobby = ann.Take();
    EXPECT_TRUE(Matches(lobby, {clubs, clubs}));
    EXPECT_NE(lobby[0].find("clubs[1].name=Hall"), std::string::npos);

    const std::string text = Log();
    EXPECT_NE(text.find("login refused 1: Ann"), std::string::npos) << text;
    EXPECT_NE(text.find("login 1: Ann (player type 4)"), std::string::npos) << text;
    EXPECT_EQ(text.find("annpass"), std::string::npos) << text;
    EXPECT_EQ(text.find("wrong"), std::string::npos) << text;
}

TEST_F(LoginFlow, TheClubIsEnteredThroughTheSubStatesThatTakeEachMessageAndChatReachesTheWholeBarOnce)
{
    StartServer();
    std::unique_ptr<ScriptedClient> ann = LoggedIn(u"Ann", u"annpass");
    x::H<snMsg::ClubProceedMessage> proceed(new snMsg::ClubProceedMessage);
    proceed->text = u"Bar";
    ann->Send(*proceed);
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("325"); }));
    EXPECT_TRUE(Matches(ann->Take(), {
                                         "303 -1 substate=0",
                                         "390 -1 clubName=Bar clubType=0",
                                         "302 -1 hour=12 minute=34 second=56 procid=2",
                                         "303 -1 substate=0",
                                         "303 5 substate=0",
                                         "318 -1 tables=2 tables[0].table=0 tables[0].game type=0 …",
                                         "325 5 players=1 players[0].name=Ann players[0].player type=4 players[0].table=-1 …",
                                     }));

    // A newcomer changes the list of every member; chat goes to all in the bar, the
    // sender too, with the sender's name; a visitor may not chat there.
    std::unique_ptr<ScriptedClient> bob = InClub(u"Bob", u"bobpass");
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("325 5 players=2"); }));
    EXPECT_TRUE(Matches(ann->Take(), {"318 -1 …", "325 5 players=2 players[0].name=Ann …"}));
    std::unique_ptr<ScriptedClient> vic = InClub(u"Vic", u"");
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return ann->Has("325 5 players=3") && bob->Has("325 5 players=3"); }));
    ann->Take();
    bob->Take();
    x::H<snMsg::ChatTextMessage> chat(new snMsg::ChatTextMessage);
    chat->text = u"hello";
    bob->Send(*chat);
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get(), vic.get()},
                          [&] { return ann->Has("345") && bob->Has("345") && vic->Has("345"); }));
    vic->Send(*chat);
    ASSERT_TRUE(PumpUntil({vic.get()}, [&] { return vic->Has("300"); }));
    EXPECT_TRUE(Matches(ann->Take(), {"345 4 ansitext=Bob: hello"}));
    EXPECT_TRUE(Matches(bob->Take(), {"345 4 ansitext=Bob: hello"}));
    EXPECT_TRUE(Matches(vic->Take(), {"345 4 ansitext=Bob: hello", "300 -1 text=Visitors may not chat in the bar"}));
    // The refusal is logged once the answer is out.
    EXPECT_TRUE(PumpUntil({vic.get()}, [&] { return Log().find("refused: a visitor's chat in the bar") != std::string::npos; }));
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*vic), std::vector<std::string>{});
}

} // namespace
