// Tables of two against two with their turn order, the end of a shot time the other side
// takes, and a tournament the operator declared: the offer in the lobby, registration,
// the schedule, the ladder and the withdrawal.
#include "tests/tools/gameserver/ServerFixture.h"
#include "tests/tools/gameserver/Strokes.h"

#include "game/protocol/msg_players.h"
#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "game/protocol/msg_tournament.h"
#include "tools/datagen/table/table_description.h"

namespace {

using gstest::MissedShot;
using gstest::PumpUntil;
using gstest::ScriptedClient;

// The cast gives null when there is no text message to show, so a stand-by string comes back
// instead of a crash. That lets the waits below poll this function before any text has arrived.
std::u16string LastText(ScriptedClient& c)
{
    auto* text = dynamic_cast<snMsg::TextMessage*>(c.Last(snMsg::TextMessage::kId));
    return text ? text->text : u"<none>";
}

class Turns : public gstest::ServerTest {
protected:
    // The side and the place at it go into the message as they are; both count from 0 in the seats
    // the tests pass.
    static x::H<snMsg::JoinGameMessage> Join(uint8_t team, uint8_t player)
    {
        x::H<snMsg::JoinGameMessage> join(new snMsg::JoinGameMessage);
        join->team = team, join->player = player;
        return join;
    }
    // The first of them makes table 0 with the game; the others sit down in order.
    void Seat(const std::vector<ScriptedClient*>& players, const std::vector<std::pair<uint8_t, uint8_t>>& seats,
              const snMsg::GameRecord& game)
    {
        // The first player goes through two states: the join must have brought substate 5 before
        // the settings are sent, and substate 7 must follow them before anyone else joins.
        players[0]->Send(*Join(seats[0].first, seats[0].second));
        // A fatal assertion returns from the function it stands in, which is why Seat returns
        // void. The calling test runs on after a failure here, up to its own next assertion.
        ASSERT_TRUE(PumpUntil({players[0]}, [&] { return players[0]->Has("303 -1 substate=5"); }));
        x::H<snMsg::GameSettingsMessage> settings(new snMsg::GameSettingsMessage);
        settings->game = game;
        players[0]->Send(*settings);
        ASSERT_TRUE(PumpUntil({players[0]}, [&] { return players[0]->Has("303 -1 substate=7"); }));
        // Starts at 1 because player 0 already sits. Each join is confirmed before the next is
        // sent, so the order of seating is fixed, and all players are pumped meanwhile.
        for (size_t i = 1; i < players.size(); ++i) {
            players[i]->Send(*Join(seats[i].first, seats[i].second));
            ASSERT_TRUE(PumpUntil(players, [&] { return players[i]->Has("302 -1 hour=12 minute=34 second=56 procid=3"); }));
        }
    }
};

// Plays five missed shots at a table of four and follows the turn from seat to seat, then checks
// the points the misses gave.
TEST_F(Turns, TwoAgainstTwoTakeTheirTurnsSideBySideAndTheFrameEndsForASide)
{
    // The other three players are used here without being declared; only the fourth needs an
    // account, and it has to be in the options when the server starts.
    options.accounts.push_back({u"Dan", u"danpass", 2});
    StartServer();
    std::unique_ptr<ScriptedClient> ann = InClub(u"Ann", u"annpass"), bob = InClub(u"Bob", u"bobpass"),
                                    cid = InClub(u"Cid", u"cidpass"), dan = InClub(u"Dan", u"danpass");
    // Seat = team + 2 × place: Ann 0, Bob 1, Cid 2, Dan 3.
    const std::vector<ScriptedClient*> all = {ann.get(), bob.get(), cid.get(), dan.get()};
    // The count is per side: 2 makes a table of four, while the tests of Ann against Bob use 1.
    snMsg::GameRecord game;
    game.playersCount = 2;
    game.access = 1;
    game.raceTo = 2;
    // With this order the index of a client in the list equals its seat: team 1, place 1 gives 1 +
    // 2 × 1 = 3, which is Dan's index. The loop below relies on it when it picks striker and next
    // by number.
    Seat(all, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, game);
    ASSERT_TRUE(PumpUntil(all, [&] { return ann->Has("303 -1 substate=8") && dan->Has("303 -1 substate=9"); }));
    EXPECT_TRUE(dan->Has("338 -1 player=Cid team=0 index=1"));
    // Every miss hands the turn to the next seat: the sides alternate, each side's two
    // players in turn.
    for (int32_t shot = 0; shot < 5; ++shot) {
        // Five shots go one past a full round. Shot 3 is Dan's and passes the turn to (3 + 1) % 4
        // = 0, Ann; shot 4 shows that the round starts over with Bob next.
        SCOPED_TRACE(shot);
        ScriptedClient* striker = all[size_t(shot % 4)];
        ScriptedClient* next = all[size_t((shot + 1) % 4)];
        // The same substate lines come back on every shot. What earlier shots left must be taken
        // first, or the waits below would be met by old messages.
        for (ScriptedClient* c : all)
            c->Take();
        striker->Send(*MissedShot(100 + shot, striker));
        ASSERT_TRUE(PumpUntil(all, [&] { return next->Has("333"); }));
        // All four clients report the playshot finished, not the striker alone, and only then does
        // the test look for the new turn.
        for (ScriptedClient* c : all)
            c->Send<snMsg::FinishedPlayshotMessage>();
        ASSERT_TRUE(PumpUntil(all, [&] { return next->Has("303 -1 substate=8"); }));
        // The message names the player by seat number: after shot 1, Bob's, it must carry
        // player=2, which is Cid.
        EXPECT_TRUE(next->Has("341 -1 player=" + std::to_string((shot + 1) % 4)));
        for (ScriptedClient* c : all)
            if (c != next) {
                // The others have to be told to wait as well. Their messages may come later than
                // the next player's, so each client gets a wait of its own instead of an immediate
                // check.
                ASSERT_TRUE(PumpUntil(all, [&] { return c->Has("303 -1 substate=9"); }));
            }
    }
    // Four points a foul, as the referee counts them: to the seat that plays next. Ann's
    // two to Bob, Bob's to Cid, Cid's to Dan, Dan's to Ann; the sides stand 8 to 12.
    auto* scores = dynamic_cast<snMsg::GameScoreMessage*>(ann->Last(snMsg::GameScoreMessage::kId));
    // The cast gives null if no score message came; stopping here keeps the next line from reading
    // through it.
    ASSERT_NE(scores, nullptr);
    // The array goes by seat. Seats 0 and 2 are one side with 4 + 4 = 8, seats 1 and 3 the other
    // with 8 + 4 = 12; Bob has 8 because Ann missed on shots 0 and 4.
    EXPECT_EQ(scores->scores, (std::array<int32_t, 4>{4, 8, 4, 4}));
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the messages that were out of place.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*cid), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*dan), std::vector<std::string>{});
}

// Nobody plays a stroke here: the time runs out by itself, the question goes to the waiting side,
// and only the answer of that side moves the turn.
TEST_F(Turns, AShotTimeThatRunsOutLetsTheOtherSideTakeTheTurn)
{
    StartServer();
    std::unique_ptr<ScriptedClient> ann, bob;
    snMsg::GameRecord game;
    game.playersCount = 1;
    game.access = 1;
    game.raceTo = 1;
    // The smallest whole limit above zero, so that the time is over while the test is still
    // pumping.
    game.shotTime = 1;
    SeatAnnAndBob(ann, bob, game);
    // Ann's second goes by: Bob is asked, Ann is not.
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return bob->Has("385"); }));
    EXPECT_FALSE(ann->Has("385"));
    // Ann may not answer for her own side.
    x::H<snMsg::GameShotTimeEndMessage> take(new snMsg::GameShotTimeEndMessage);
    // The same message with value 1 is sent by both players. Ann's is refused and Bob's accepted,
    // so the outcome depends on the sender and not on the content.
    take->value = 1;
    ann->Send(*take);
    // The refusal is looked for in the server's log. Waiting for it also makes sure that Ann's
    // answer was dealt with before Bob's is sent.
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return Log().find("refused: a shot time's end without a question") != std::string::npos; }));
    ann->Take();
    bob->Take();
    bob->Send(*take);
    // The roles are swapped compared with the start: Bob is now to play with substate 8 and Ann
    // waits with 9. The messages taken just before cannot stand in for these.
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return bob->Has("303 -1 substate=8") && ann->Has("303 -1 substate=9"); }));
    EXPECT_TRUE(bob->Has("341 -1 player=1"));
    // Running out of time costs no points: both scores are still 0 after the turn has passed.
    EXPECT_TRUE(ann->Has("332 -1 score[0]=0 score[1]=0"));
    EXPECT_NE(Log().find("the shot time is over at table 0: Bob takes the turn"), std::string::npos);
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
}

// Asks for a re-rack twice at the same table, with the opposite answer each time.
TEST_F(Turns, AReRackIsAskedOfTheOtherSideAndADeclineIsToldAndAnAcceptanceRacksTheSameFrame)
{
    StartServer();
    std::unique_ptr<ScriptedClient> ann, bob;
    snMsg::GameRecord game;
    game.playersCount = 1;
    game.access = 1;
    game.raceTo = 2;
    SeatAnnAndBob(ann, bob, game);
    x::H<snMsg::RerackRequestMessage> ask(new snMsg::RerackRequestMessage);
    ask->value = 0;
    // The decline comes first because it leaves the frame as it was, with Ann to play, so she can
    // ask again without seating anyone anew.
    for (const bool accepts : {false, true}) {
        SCOPED_TRACE(accepts);
        // Both rounds bring the same question and the same substate 11, so the second round must
        // start without the messages of the first.
        ann->Take();
        bob->Take();
        ann->Send(*ask);
        ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return bob->Has("370 -1 type=0"); }));
        // While the question is open, Bob is in a state of its own, 11; declining takes him back
        // to 9, the state of the waiting player.
        EXPECT_TRUE(bob->Has("303 -1 substate=11"));
        x::H<snMsg::RerackResponseMessage> answer(new snMsg::RerackResponseMessage);
        answer->value = accepts ? 1 : 0;
        bob->Send(*answer);
        if (!accepts) {
            ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return ann->Has("300") && bob->Has("303 -1 substate=9"); }));
            EXPECT_EQ(LastText(*ann), u"Bob declined the re-rack");
        } else {
            // The same frame again: no frame counted, Ann breaks off once more.
            ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] { return ann->Has("303 -1 substate=8") && bob->Has("303 -1 substate=9"); }));
            // Ann goes through substate 6 again before she may play, and the score line still
            // reads 0 to 0 with max=2, the raceTo set above.
            EXPECT_TRUE(ann->Has("303 -1 substate=6"));
            EXPECT_TRUE(ann->Has("365 -1 score1=0 score2=0 max=2"));
            EXPECT_NE(Log().find("the frame is re-racked at table 0"), std::string::npos);
        }
    }
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
}

class Tournaments : public gstest::ServerTest {
protected:
    // Only fills the options. Each test starts the server itself, so the tournament is declared
    // before the server reads it.
    void SetUp() override
    {
        ServerTest::SetUp();
        gs::Tournament cup;
        std::string error;
        // The fields are name, level, format, number of places, and the start as date and time. A
        // declaration that cannot be read fails the set-up with the parser's own reason.
        ASSERT_TRUE(gs::ParseTournament("Spring Cup,1,1,8,2027-03-20 18:30", cup, error)) << error;
        options.tournaments.push_back(cup);
    }
};

// Runs the parser alone, without a server: two good declarations with their start values, then one
// broken field at a time.
TEST_F(Tournaments, TheDeclarationIsReadOrRefusedWithItsShape)
{
    struct Case {
        const char* text;
        bool ok;
        // Start is a day number with the time as its fraction, day 0 being 1899-12-30. 2000-01-01
        // is day 36526 and noon adds 0.5; 18:30 adds 18.5 / 24. In the refused rows the 0 is only
        // a filler and is not compared.
        double start;
    } cases[] = {
        {"Spring Cup,1,1,8,2027-03-20 18:30", true, 46466.0 + 18.5 / 24},
        {"Pairs,2,2,16,2000-01-01 12:00", true, 36526.5},
        {"Too early,1,1,8,1899-12-31 12:00", false, 0},
        {"No date,1,1,8", false, 0},
        {"Bad level,3,1,8,2027-03-20 18:30", false, 0},
        {"Too many,1,1,65,2027-03-20 18:30", false, 0},
        {"Bad month,1,1,8,2027-13-20 18:30", false, 0},
        {",1,1,8,2027-03-20 18:30", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Tournament and error are new for each row, so a reason left by an earlier row cannot
        // pass for this one's.
        gs::Tournament t;
        std::string error;
        EXPECT_EQ(gs::ParseTournament(c.text, t, error), c.ok) << error;
        if (c.ok)
            EXPECT_DOUBLE_EQ(t.start, c.start);
        else
            EXPECT_FALSE(error.empty());
    }
}

// Follows one entry through each place where it shows: the offer, the player list, the schedule
// and the ladder, then takes it back.
TEST_F(Tournaments, TheLobbyOffersItTheClubShowsItAndAPlayerRegistersAndWithdraws)
{
    StartServer();
    std::unique_ptr<ScriptedClient> bob = LoggedIn(u"Bob", u"bobpass");
    bob->Send<snMsg::LobbyRequestMessage>();
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("380"); }));
    EXPECT_TRUE(bob->Has("303 -1 substate=0"));
    auto* offer = dynamic_cast<snMsg::TrnLoginRequestMessage*>(bob->Last(snMsg::TrnLoginRequestMessage::kId));
    // The type follows the declared format: 1 for single players, with the tournament named, and 2
    // in the pairs test, where the name stays empty.
    EXPECT_EQ(offer->type, 1);
    EXPECT_EQ(offer->tournament, u"Spring Cup");
    EXPECT_EQ(offer->full, 0);
    // Yes: the empty registration the client sends.
    x::H<snMsg::TrnLoginMessage> enter(new snMsg::TrnLoginMessage);
    // This one message is sent three times in the test: it is accepted here, refused later as a
    // second entry, and refused again when a visitor sends it.
    bob->Send(*enter);
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("300"); }));
    EXPECT_EQ(LastText(*bob), u"You are registered for Spring Cup");
    // Drops the first offer, or the check below that no offer came would find the old one.
    bob->Take();
    // Once only a login.
    bob->Send<snMsg::LobbyRequestMessage>();
    // Waiting for 307 proves the request was answered. Without it, the missing offer could simply
    // mean that nothing had arrived yet.
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("307"); }));
    EXPECT_FALSE(bob->Has("380"));

    // In the club: the record carries the entry, the schedule the count, the ladder the name.
    x::H<snMsg::ClubProceedMessage> proceed(new snMsg::ClubProceedMessage);
    proceed->text = u"Bar";
    bob->Send(*proceed);
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("325 5"); }));
    auto* list = dynamic_cast<snMsg::PlayersBasicInfoMessage*>(bob->Last(snMsg::PlayersBasicInfoMessage::kId));
    ASSERT_EQ(list->players.size(), 1u);
    EXPECT_EQ(list->players[0].lastText, u"Spring Cup");
    bob->Send<snMsg::RefreshTournamentsMessage>();
    bob->Send<snMsg::TrnLadderRequestMessage>();
    // Both answers are awaited together, so their order does not matter.
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("320") && bob->Has("382"); }));
    auto* schedule = dynamic_cast<snMsg::TournamentsDataMessage*>(bob->Last(snMsg::TournamentsDataMessage::kId));
    ASSERT_EQ(schedule->tournaments.size(), 1u);
    const snMsg::TournamentItem& item = schedule->tournaments[0];
    EXPECT_EQ(item.name, u"Spring Cup");
    // The first number is the entries so far and the second the places: 1 of the 8 declared.
    EXPECT_EQ(item.firstNumber, 1u);
    EXPECT_EQ(item.secondNumber, 8u);
    EXPECT_EQ(item.level, 1u);
    EXPECT_EQ(item.format, 1u);
    auto* ladder = dynamic_cast<snMsg::TrnLadderMessage*>(bob->Last(snMsg::TrnLadderMessage::kId));
    EXPECT_EQ(ladder->type, 1);
    ASSERT_GE(ladder->columns.size(), 2u);
    // The first column holds just the registered names; the seven free places are not filled with
    // blanks.
    EXPECT_EQ(ladder->columns[0], std::vector<std::u16string>{u"Bob"});

    // A second entry is refused with its reason; the withdrawal empties the entry.
    bob->Send(*enter);
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return LastText(*bob) == u"You are already registered for Spring Cup"; }));
    bob->Take();
    bob->Send<snMsg::TrnWithdrawMessage>();
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return LastText(*bob) == u"You have withdrawn from Spring Cup"; }));
    // The player list has to be sent again after the withdrawal. The null check lets the wait go
    // on until one is there, and the name of the tournament must be gone from Bob's record.
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] {
        auto* again = dynamic_cast<snMsg::PlayersBasicInfoMessage*>(bob->Last(snMsg::PlayersBasicInfoMessage::kId));
        return again && again->players.size() == 1 && again->players[0].lastText.empty();
    }));
    // A visitor is not offered it and may not enter.
    std::unique_ptr<ScriptedClient> vic = LoggedIn(u"Vic", u"");
    vic->Send<snMsg::LobbyRequestMessage>();
    ASSERT_TRUE(PumpUntil({vic.get()}, [&] { return vic->Has("307"); }));
    EXPECT_FALSE(vic->Has("380"));
    // Sent although no offer was made: the server has to refuse the entry itself and cannot count
    // on the client staying quiet.
    vic->Send(*enter);
    ASSERT_TRUE(PumpUntil({vic.get()}, [&] { return vic->Has("300"); }));
    EXPECT_EQ(LastText(*vic), u"Visitors may not enter tournaments");
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*vic), std::vector<std::string>{});
}

class PairsTournament : public gstest::ServerTest {
protected:
    // Level 2, format 2 and four places, which here count teams and not players.
    void SetUp() override
    {
        ServerTest::SetUp();
        gs::Tournament pairs;
        std::string error;
        ASSERT_TRUE(gs::ParseTournament("Pairs,2,2,4,2027-04-01 20:00", pairs, error)) << error;
        options.tournaments.push_back(pairs);
    }
    // The login and password fields carry the team's name and the team's password, not the
    // player's. With found set the message founds a new team, otherwise it joins an existing one.
    static x::H<snMsg::TrnLoginMessage> Entry(const std::u16string& team, const std::u16string& password, bool found)
    {
        x::H<snMsg::TrnLoginMessage> entry(new snMsg::TrnLoginMessage);
        entry->login = team;
        entry->password = password;
        entry->newTeam = found ? 1 : 0;
        return entry;
    }
};

// One team goes from founding to full: Ann founds it, Bob joins after three refusals, and Cid
// comes too late.
TEST_F(PairsTournament, TeamsAreFoundedAndJoinedWithTheirPasswordsAndTheLadderPairsTheirMembers)
{
    StartServer();
    std::unique_ptr<ScriptedClient> ann = LoggedIn(u"Ann", u"annpass");
    ann->Send<snMsg::LobbyRequestMessage>();
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return ann->Has("380"); }));
    auto* offer = dynamic_cast<snMsg::TrnLoginRequestMessage*>(ann->Last(snMsg::TrnLoginRequestMessage::kId));
    // No name: the client's team dialog, with no team yet.
    EXPECT_EQ(offer->type, 2);
    EXPECT_TRUE(offer->tournament.empty());
    EXPECT_TRUE(offer->teams.empty());
    ann->Send(*Entry(u"Reds", u"t3am-secret", true));
    ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return LastText(*ann) == u"Your team Reds is registered for Pairs"; }));

    // Bob is offered the team, and is refused with a wrong password, then joins it.
    std::unique_ptr<ScriptedClient> bob = LoggedIn(u"Bob", u"bobpass");
    bob->Send<snMsg::LobbyRequestMessage>();
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("380"); }));
    offer = dynamic_cast<snMsg::TrnLoginRequestMessage*>(bob->Last(snMsg::TrnLoginRequestMessage::kId));
    EXPECT_EQ(offer->teams, std::vector<std::u16string>{u"Reds"});
    // The rows run in this order for the same player. The first three are refused and leave Bob
    // without a team; the last makes him a member, so it must stay last. The second row shows that
    // even the right password does not turn founding into joining.
    struct Case {
        std::u16string team, password;
        bool found;
        const char16_t* told;
    } cases[] = {
        {u"Reds", u"guess", false, u"Wrong team or password"},
        {u"Reds", u"t3am-secret", true, u"There is a team Reds already"},
        {u"", u"", true, u"A team needs a name of 1 to 32 letters"},
        {u"Reds", u"t3am-secret", false, u"You play for Reds in Pairs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.told));
        // Every row is answered with a text, so the previous answer must be gone before the wait
        // for the next.
        bob->Take();
        bob->Send(*Entry(c.team, c.password, c.found));
        ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("300"); }));
        EXPECT_EQ(LastText(*bob), c.told);
    }
    // Full now: Cid cannot join it.
    std::unique_ptr<ScriptedClient> cid = LoggedIn(u"Cid", u"cidpass");
    // Name and password are right, so the only thing left to refuse Cid for is that two members
    // already fill the team.
    cid->Send(*Entry(u"Reds", u"t3am-secret", false));
    ASSERT_TRUE(PumpUntil({cid.get()}, [&] { return cid->Has("300"); }));
    EXPECT_EQ(LastText(*cid), u"The team Reds is full");

    x::H<snMsg::ClubProceedMessage> proceed(new snMsg::ClubProceedMessage);
    proceed->text = u"Bar";
    bob->Send(*proceed);
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("325 5"); }));
    bob->Send<snMsg::TrnLadderRequestMessage>();
    bob->Send<snMsg::RefreshTournamentsMessage>();
    ASSERT_TRUE(PumpUntil({bob.get()}, [&] { return bob->Has("382") && bob->Has("320"); }));
    auto* ladder = dynamic_cast<snMsg::TrnLadderMessage*>(bob->Last(snMsg::TrnLadderMessage::kId));
    EXPECT_EQ(ladder->type, 2);
    // The ladder shows the members by name, the founder first, and not the name of the team.
    EXPECT_EQ(ladder->columns[0], (std::vector<std::u16string>{u"Ann", u"Bob"}));
    auto* schedule = dynamic_cast<snMsg::TournamentsDataMessage*>(bob->Last(snMsg::TournamentsDataMessage::kId));
    EXPECT_EQ(schedule->tournaments[0].firstNumber, 1u);   // one team of four places
    EXPECT_EQ(schedule->tournaments[0].format, 2u);
    // The team's password never reaches the log.
    EXPECT_EQ(Log().find("t3am-secret"), std::string::npos);
    // Every message came where the client's protocol graph takes it.
    EXPECT_EQ(gstest::NotTakenByTheGraph(*ann), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*bob), std::vector<std::string>{});
    EXPECT_EQ(gstest::NotTakenByTheGraph(*cid), std::vector<std::string>{});
}

} // namespace
