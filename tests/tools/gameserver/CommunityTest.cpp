// What the server answers about players and between them: the records the client's lists
// pick players by, full information with the session's statistics, the top tens, private
// messages, buddies kept per account, kicks and invitations; each request its answer or
// a refusal the player is told.
#include "tests/tools/gameserver/ServerFixture.h"

#include "game/protocol/msg_players.h"
#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"

#include <algorithm>

namespace {

using gstest::PumpUntil;
using gstest::ScriptedClient;

template <class M>
x::H<M> Named(const std::u16string& text)
{
    x::H<M> message(new M);
    message->text = text;
    return message;
}

// The last record of the name in the client's last player list, or null.
const snMsg::PlayerRecord* RecordIn(ScriptedClient& c, const std::u16string& name)
{
    auto* list = dynamic_cast<snMsg::PlayersBasicInfoMessage*>(c.Last(snMsg::PlayersBasicInfoMessage::kId));
    if (!list)
        return nullptr;
    for (const snMsg::PlayerRecord& r : list->players)
        if (r.name == name)
            return &r;
    return nullptr;
}

class Community : public gstest::ServerTest {
protected:
    snMsg::GameRecord Game(uint8_t raceTo = 1, uint8_t rated = 1)
    {
        snMsg::GameRecord game;
        game.playersCount = 1;
        game.access = 1;
        game.raceTo = raceTo;
        game.rated = rated;
        return game;
    }
    // The text of the last message box the client was sent.
    static std::u16string LastText(ScriptedClient& c)
    {
        auto* text = dynamic_cast<snMsg::TextMessage*>(c.Last(snMsg::TextMessage::kId));
        return text ? text->text : u"<none>";
    }
};

TEST_F(Community, PlayerRecordsCarryTheClubThePlaceTheTableTheWatcherAndTheRating)
{
    StartServer();
    std::unique_ptr<ScriptedClient> ann, bob;
    SeatAnnAndBob(ann, bob, Game());
    std::unique_ptr<ScriptedClient> cid = InClub(u"Cid", u"cidpass");
    cid->Send(*[] {
        x::H<snMsg::ObserveGameMessage> watch(new snMsg::ObserveGameMessage);
        watch->value = 0;
        return watch;
    }());
    std::unique_ptr<ScriptedClient> vic = InClub(u"Vic", u"");
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get(), cid.get(), vic.get()}, [&] {
        const snMsg::PlayerRecord* watcher = RecordIn(*vic, u"Cid");
        return watcher && watcher->table == 0;
    }));
    struct Case {
        std::u16string name;
        int8_t table;
        int32_t place;
        uint8_t watching;
        uint8_t type;
    } cases[] = {
        {u"Ann", 0, 3, 0, 4}, {u"Bob", 0, 3, 0, 2}, {u"Cid", 0, 3, 1, 3}, {u"Vic", -1, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        const snMsg::PlayerRecord* r = RecordIn(*vic, c.name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->keptText, u"Bar");   // the club the lists compare
        EXPECT_EQ(r->table, c.table);
        EXPECT_EQ(r->keptNumber1, c.place);   // 2 the bar, 3 the tables
        EXPECT_EQ(r->keptFlag, c.watching);
        EXPECT_EQ(r->tableStar, c.watching);
        EXPECT_EQ(r->playerType, c.type);
        EXPECT_EQ(r->rating, 1000);
    }
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*cid), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*vic), std::vector<std::string>{});
}

TEST_F(Community, AFramePlayedShowsInTheInformationTheRatingsAndTheTopTen)
{
    StartServer();
    std::unique_ptr<ScriptedClient> ann, bob;
    SeatAnnAndBob(ann, bob, Game());
    // Ann concedes the rated frame, race to one: the match goes to Bob.
    x::H<snMsg::RerackRequestMessage> concede(new snMsg::RerackRequestMessage);
    concede->value = 1;
    ann->Send(*concede);
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("370"); }));
    x::H<snMsg::RerackResponseMessage> accept(new snMsg::RerackResponseMessage);
    accept->value = 1;
    bob->Send(*accept);
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] {
        return ann->Has("365 -1 score1=0 score2=1") && bob->Has("365 -1 score1=0 score2=1");
    }));
    EXPECT_TRUE(bob->Has("346 4 ansitext=UI.Game.SystemChatMessages.MatchWon arguments=2 arguments[0]=Bob arguments[1]=0:1"));

    // Full information on each, asked from the table.
    const std::pair<std::u16string, int32_t> played[] = {{u"Bob", 1}, {u"Ann", 0}};
    for (const auto& entry : played) {
        const std::u16string& name = entry.first;
        const int32_t won = entry.second;
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        ann->Send(*Named<snMsg::FullInfoRequestMessage>(name));
        ASSERT_TRUE(PumpUntil({ann.get()}, [&] {
            auto* info = dynamic_cast<snMsg::FullInfoMessage*>(ann->Last(snMsg::FullInfoMessage::kId));
            return info && info->name == name;
        }));
        auto* info = dynamic_cast<snMsg::FullInfoMessage*>(ann->Last(snMsg::FullInfoMessage::kId));
        EXPECT_EQ(info->amateur[5], 1);         // frames played
        EXPECT_EQ(info->amateur[6], won);       // won
        EXPECT_EQ(info->amateur[7], 1 - won);   // lost
        EXPECT_EQ(info->kicks, 0);
    }
    ann->Send(*Named<snMsg::FullInfoRequestMessage>(u"Nobody"));
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("300"); }));
    EXPECT_EQ(LastText(*ann), u"There is no player Nobody");

    // Both back in the club: the records and the top ten rate them.
    ann->Send<snMsg::GameExitMessage>();
    bob->Send<snMsg::GameExitMessage>();
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] {
        const snMsg::PlayerRecord* a = RecordIn(*bob, u"Ann");
        return a && a->table == -1 && bob->Has("302 -1 hour=12 minute=34 second=56 procid=2");
    }));
    EXPECT_EQ(RecordIn(*bob, u"Bob")->rating, 1010);
    EXPECT_EQ(RecordIn(*bob, u"Ann")->rating, 990);
    bob->Send<snMsg::Top10RequestMessage>();
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Last(snMsg::Top10Message::kId) != nullptr; }));
    auto* top = dynamic_cast<snMsg::Top10Message*>(bob->Last(snMsg::Top10Message::kId));
    // Club leaders by rating, every account; the other lists only who has something.
    const std::vector<std::pair<std::u16string, int32_t>> leaders = {
        {u"Bob", 1010}, {u"Cid", 1000}, {u"Vic", 1000}, {u"Ann", 990}};
    for (size_t row = 0; row < leaders.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(top->entries[row * 4].name, leaders[row].first);
        EXPECT_EQ(top->entries[row * 4].value, leaders[row].second);
    }
    EXPECT_TRUE(top->entries[4 * 4].name.empty());
    EXPECT_TRUE(top->entries[1].name.empty());
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
}

TEST_F(Community, PrivateMessagesReachAPlayerOnlineAndElseTheSenderIsTold)
{
    StartServer();
    std::unique_ptr<ScriptedClient> ann = InClub(u"Ann", u"annpass");
    std::unique_ptr<ScriptedClient> bob = InClub(u"Bob", u"bobpass");
    std::unique_ptr<ScriptedClient> cid = LoggedIn(u"Cid", u"cidpass");   // in the lobby
    struct Case {
        std::u16string to;
        const char* bobGets;
        const char* annTold;
    } cases[] = {
        {u"Bob", "361 4 player=Ann message=psst", nullptr},
        {u"Cid", nullptr, "Cid is not online"},
        {u"Zed", nullptr, "Zed is not online"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.to.begin(), c.to.end()));
        ann->Take();
        bob->Take();
        x::H<snMsg::PrivateMessage> message(new snMsg::PrivateMessage);
        message->player = c.to;
        message->message = u"psst";
        ann->Send(*message);
        if (c.bobGets) {
            ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return bob->Has(c.bobGets); }));
            EXPECT_FALSE(ann->Has("300"));
        } else {
            ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return ann->Has("300"); }));
            EXPECT_EQ(LastText(*ann), pf::Utf8ToUtf16(c.annTold));
            EXPECT_FALSE(bob->Has("361"));
        }
    }
    // A person's mistakes, however many, are told and never drop the sender: only a
    // client's malformed or out-of-state messages count toward that.
    ann->Take();
    for (int i = 0; i < gs::kMaxRefusedInARow + 2; ++i) {
        x::H<snMsg::PrivateMessage> message(new snMsg::PrivateMessage);
        message->player = u"Zed";
        message->message = u"psst";
        ann->Send(*message);
    }
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] {
        return std::count_if(ann->lines.begin(), ann->lines.end(), [](const std::string& l) {
                   return l == "300 -1 text=Zed is not online";
               }) == gs::kMaxRefusedInARow + 3;
    }));
    EXPECT_FALSE(ann->lost);
    EXPECT_NE(server->PlayerOf(u"Ann"), 0u);
    EXPECT_EQ(Log().find("dropped after"), std::string::npos);

    // The log names who wrote to whom, never what.
    EXPECT_NE(Log().find("private message from Ann to Bob"), std::string::npos);
    EXPECT_EQ(Log().find("psst"), std::string::npos);
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*cid), std::vector<std::string>{});
}

TEST_F(Community, BuddyListsAreKeptPerAccountForTheServersLife)
{
    StartServer();
    std::unique_ptr<ScriptedClient> ann = InClub(u"Ann", u"annpass");
    auto buddies = [&] {
        auto* list = dynamic_cast<snMsg::BuddyListMessage*>(ann->Last(snMsg::BuddyListMessage::kId));
        return list ? list->names : std::vector<std::u16string>{u"<none>"};
    };
    struct Step {
        bool add;
        std::u16string name;
        std::vector<std::u16string> after;
    } steps[] = {
        {true, u"Bob", {u"Bob"}},   {true, u"Cid", {u"Bob", u"Cid"}}, {true, u"Bob", {u"Bob", u"Cid"}},
        {true, u"Ann", {u"Bob", u"Cid"}}, {false, u"Bob", {u"Cid"}},  {true, u"Vic", {u"Cid", u"Vic"}},
    };
    size_t answers = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.name.begin(), s.name.end()));
        if (s.add)
            ann->Send(*Named<snMsg::AddBuddyMessage>(s.name));
        else
            ann->Send(*Named<snMsg::RemoveBuddyMessage>(s.name));
        ++answers;
        ASSERT_TRUE(PumpUntil({ann.get()}, [&] {
            return size_t(std::count_if(ann->received.begin(), ann->received.end(), [](const auto& m) {
                       return m->GetType() == snMsg::BuddyListMessage::kId;
                   })) == answers;
        }));
        EXPECT_EQ(buddies(), s.after);
        EXPECT_EQ(ann->Last(snMsg::BuddyListMessage::kId)->targetState, 5);
    }
    ann->Send(*Named<snMsg::AddBuddyMessage>(u"Nobody"));
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("300"); }));
    EXPECT_EQ(LastText(*ann), u"There is no player Nobody");

    // Logged out and in again, the list is still there and comes with the club.
    ann->Send<snMsg::DisconnectMessage>();
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return server->PlayerOf(u"Ann") == 0; }));
    ann = LoggedIn(u"Ann", u"annpass");
    x::H<snMsg::ClubProceedMessage> proceed(new snMsg::ClubProceedMessage);
    proceed->text = u"Bar";
    ann->Send(*proceed);
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("351 5"); }));
    EXPECT_EQ(buddies(), (std::vector<std::u16string>{u"Cid", u"Vic"}));
    ann->Send(*Named<snMsg::RemoveBuddyMessage>(u"Zed"));
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("300"); }));
    ann->Take();
    ann->Send(*Named<snMsg::AddBuddyMessage>(u"Bob"));
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("351 5"); }));
    EXPECT_EQ(buddies(), (std::vector<std::u16string>{u"Cid", u"Vic", u"Bob"}));
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
}

TEST_F(Community, TheTablesOwnerOrAChairmanKicksAndOthersAreToldTheyMayNot)
{
    options.accounts.push_back({u"Dan", u"danpass", 2});
    StartServer();
    // Bob makes the table (he owns it), Dan sits beside him, Cid watches, Ann (chairman) too.
    std::unique_ptr<ScriptedClient> bob = InClub(u"Bob", u"bobpass");
    std::unique_ptr<ScriptedClient> dan = InClub(u"Dan", u"danpass");
    std::unique_ptr<ScriptedClient> cid = InClub(u"Cid", u"cidpass");
    x::H<snMsg::JoinGameMessage> join(new snMsg::JoinGameMessage);
    bob->Send(*join);
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("303 -1 substate=5"); }));
    x::H<snMsg::GameSettingsMessage> settings(new snMsg::GameSettingsMessage);
    settings->game = Game(3);
    bob->Send(*settings);
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("303 -1 substate=7"); }));
    join->team = 1;
    dan->Send(*join);
    x::H<snMsg::ObserveGameMessage> watch(new snMsg::ObserveGameMessage);
    cid->Send(*watch);
    ASSERT_TRUE(PumpUntil({bob.get(), dan.get(), cid.get()}, [&] {
        return dan->Has("303 -1 substate=9") && cid->Has("303 -1 substate=9");
    }));

    // Dan may not kick; the kick list is refused to him.
    dan->Send<snMsg::KickRequestMessage>();
    ASSERT_TRUE(PumpUntil({dan.get()}, [&] { return dan->Has("300"); }));
    EXPECT_EQ(LastText(*dan), u"Only the table's owner or a chairman may kick");
    dan->Send(*Named<snMsg::KickPlayerMessage>(u"Cid"));
    ASSERT_TRUE(PumpUntil({dan.get(), cid.get()}, [&] { return Log().find("refused: a kick by a player who may not kick") != std::string::npos; }));
    // Bob, the owner, gets the list of everyone else at the table and kicks the watcher.
    bob->Send<snMsg::KickRequestMessage>();
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Last(snMsg::KickListMessage::kId) != nullptr; }));
    auto* list = dynamic_cast<snMsg::KickListMessage*>(bob->Last(snMsg::KickListMessage::kId));
    EXPECT_EQ(list->names, (std::vector<std::u16string>{u"Dan", u"Cid"}));
    cid->Take();
    bob->Send(*Named<snMsg::KickPlayerMessage>(u"Cid"));
    ASSERT_TRUE(PumpUntil({bob.get(), cid.get()}, [&] {
        return cid->Has("302 -1 hour=12 minute=34 second=56 procid=2") && bob->Has("337 -1 player=Cid");
    }));
    EXPECT_EQ(LastText(*cid), u"Bob asked you to leave the table");
    // A kick of somebody who is not there is told.
    bob->Send(*Named<snMsg::KickPlayerMessage>(u"Cid"));
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("300"); }));
    EXPECT_EQ(LastText(*bob), u"Cid is not at the table");

    // In the club only a chairman kicks, back to the lobby.
    std::unique_ptr<ScriptedClient> ann = InClub(u"Ann", u"annpass");
    cid->Send(*Named<snMsg::KickPlayerMessage>(u"Ann"));
    ASSERT_TRUE(PumpUntil({cid.get()}, [&] { return LastText(*cid) == u"Only a chairman may kick a player from the club"; }));
    cid->Take();
    ann->Send(*Named<snMsg::KickPlayerMessage>(u"Cid"));
    ASSERT_TRUE(PumpUntil({ann.get(), cid.get()}, [&] { return cid->Has("302 -1 hour=12 minute=34 second=56 procid=1"); }));
    EXPECT_EQ(LastText(*cid), u"Ann sent you out of the club");
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*cid), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*dan), std::vector<std::string>{});
}

TEST_F(Community, AnInvitationIsAskedAndItsAnswerSeatsTheGuestOrIsToldTheHost)
{
    StartServer();
    std::unique_ptr<ScriptedClient> ann = InClub(u"Ann", u"annpass");
    std::unique_ptr<ScriptedClient> bob = InClub(u"Bob", u"bobpass");
    std::unique_ptr<ScriptedClient> cid = InClub(u"Cid", u"cidpass");
    x::H<snMsg::JoinGameMessage> join(new snMsg::JoinGameMessage);
    ann->Send(*join);
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("303 -1 substate=5"); }));
    x::H<snMsg::GameSettingsMessage> settings(new snMsg::GameSettingsMessage);
    settings->game = Game(3);
    ann->Send(*settings);
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("303 -1 substate=7"); }));

    // Nobody of that name: Ann is told.
    ann->Send(*Named<snMsg::GameInviteMessage>(u"Zed"));
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("300"); }));
    EXPECT_EQ(LastText(*ann), u"Zed is not free in the club");
    // Cid declines, Bob accepts and sits down: the frame starts.
    for (ScriptedClient* guest : {cid.get(), bob.get()}) {
        const bool accepts = guest == bob.get();
        ann->Take();
        ann->Send(*Named<snMsg::GameInviteMessage>(accepts ? u"Bob" : u"Cid"));
        ASSERT_TRUE(PumpUntil({ann.get(), guest}, [&] { return guest->Has("378 -1 player=Ann moderator=0"); }));
        x::H<snMsg::InviteConfirmMessage> answer(new snMsg::InviteConfirmMessage);
        answer->name = u"Ann";
        answer->ok = accepts ? 1 : 0;
        guest->Send(*answer);
        if (accepts) {
            ASSERT_TRUE(PumpUntil({ann.get(), guest}, [&] { return ann->Has("303 -1 substate=8") && guest->Has("303 -1 substate=9"); }));
        } else {
            ASSERT_TRUE(PumpUntil({ann.get(), guest}, [&] { return ann->Has("300"); }));
            EXPECT_EQ(LastText(*ann), u"Cid declined the invitation");
        }
    }
    // The table is full now.
    ann->Send(*Named<snMsg::GameInviteMessage>(u"Cid"));
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return LastText(*ann) == u"There is no free seat to invite to"; }));
    // An answer to nobody's invitation is only logged.
    x::H<snMsg::InviteConfirmMessage> stray(new snMsg::InviteConfirmMessage);
    stray->name = u"Ann";
    stray->ok = 1;
    cid->Send(*stray);
    ASSERT_TRUE(PumpUntil({cid.get()}, [&] { return Log().find("refused: an answer without an invitation") != std::string::npos; }));
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*cid), std::vector<std::string>{});
}

} // namespace
