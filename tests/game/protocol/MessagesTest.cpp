/*
 * Reads hand-built byte bodies into protocol messages and checks both the outcome and what the
 * message holds afterwards. Small helpers append little-endian numbers, floats and texts to a
 * buffer, and Read puts the target state in front and passes it to a new message. The cases
 * concentrate on bodies that end early, run long or announce more than they carry. Other tests
 * cover the physics sync round trip, text composition, date conversion, field logging and the
 * reactions run by Process.
 */
#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "game/protocol/msg_login.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "game/protocol/msg_tournament.h"
#include "tests/game/protocol/FieldProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace snMsg;
using test::Outcome;
using Bytes = std::vector<uint8_t>;

// The target state -1 followed by the body.
Bytes Message_(const Bytes& body)
{
    // The buffer starts as all 0xFF, so the four bytes the body does not overwrite read as -1.
    Bytes bytes(4 + body.size(), 0xFF);
    std::copy(body.begin(), body.end(), bytes.begin() + 4);
    return bytes;
}

void Int32(Bytes& b, int32_t v)
{
    // Lowest byte first: 1000 becomes E8 03 00 00. The cast to unsigned keeps the shift free of
    // sign bits.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(uint32_t(v) >> (8 * i)));
}
void Float(Bytes& b, float f)
{
    // Copies the bit pattern, so a NaN or an infinity reaches the wire unchanged.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Int32(b, int32_t(bits));
}
void Text(Bytes& b, const std::string& ascii)
{
    // The prefix counts bytes, not characters: "Ann" is written as 6, then 41 00 6E 00 6E 00. The
    // zero high byte limits this helper to ASCII.
    Int32(b, int32_t(ascii.size() * 2));
    for (char c : ascii)
        b.insert(b.end(), {uint8_t(c), 0});
}

template <class T>
Outcome Read(x::H<T>& m, const Bytes& body)
{
    // A new object for each read, so nothing from an earlier body can pass for a result; the
    // caller's handle keeps it for inspection.
    m = new T;
    return test::ReadInto(*m, Message_(body));
}

TEST(Messages, FixedLayoutsEndingEarlyOrRunningLong)
{
    x::H<GameScoreMessage> score;
    Bytes eight, seventeen(17, 1);
    Int32(eight, 5);
    Int32(eight, -6);
    // Eight bytes fill two of the four scores and the rest stay 0.
    EXPECT_EQ(Read(score, eight), Outcome::Quiet);
    EXPECT_EQ(score->scores, (std::array<int32_t, 4>{5, -6, 0, 0}));
    // One byte more than the 16 that four scores need: the scores stay at zero instead of taking
    // 0x01010101 from the first sixteen bytes.
    EXPECT_EQ(Read(score, seventeen), Outcome::Quiet);
    EXPECT_EQ(score->scores, (std::array<int32_t, 4>{}));

    x::H<JoinGameMessage> join;
    // Three bytes are enough and a fourth is tolerated, but two or five throw.
    EXPECT_EQ(Read(join, {5, 1, 1}), Outcome::Ok);
    EXPECT_EQ(join->team, 1);
    EXPECT_EQ(Read(join, {5, 1, 1, 0}), Outcome::Ok);
    EXPECT_EQ(Read(join, {5, 1, 1, 0, 0}), Outcome::Throws);
    EXPECT_EQ(Read(join, {5, 1}), Outcome::Throws);

    // With data, the four fields go on without end tests: the minute takes one byte.
    x::H<StateChangeMessage> change;
    EXPECT_EQ(Read(change, {}), Outcome::Quiet);
    // 0E 00 gives hour 14 and 2A gives minute 42; nothing is left for procid, which keeps 0.
    EXPECT_EQ(Read(change, {0x0E, 0x00, 0x2A}), Outcome::Quiet);
    EXPECT_EQ(change->hour, 14);
    EXPECT_EQ(change->minute, 42);
    EXPECT_EQ(change->procid, 0);

    x::H<GameShotDataMessage> shot;
    // This layout accepts 40 bytes, and neither one more nor a mere 8 will do.
    EXPECT_EQ(Read(shot, Bytes(41, 0)), Outcome::Throws);
    EXPECT_EQ(Read(shot, Bytes(40, 0)), Outcome::Ok);
    EXPECT_EQ(Read(shot, Bytes(8, 0)), Outcome::Throws);
}

TEST(Messages, TextsAndBlocks)
{
    x::H<TextMessage> text;
    EXPECT_EQ(Read(text, {}), Outcome::Quiet);   // read as the empty text and processed
    EXPECT_EQ(text->text, u"");

    // A block that claims more than is left keeps nothing.
    x::H<ClubIconMessage> icon;
    // The block announces 1000 bytes and three follow. The name and the byte read before it must
    // survive.
    Bytes body;
    Text(body, "club");
    body.push_back(7);
    Int32(body, 1000);
    body.insert(body.end(), {1, 2, 3});
    EXPECT_EQ(Read(icon, body), Outcome::Quiet);
    EXPECT_EQ(icon->name, u"club");
    EXPECT_EQ(icon->second, 7);
    EXPECT_TRUE(icon->data.empty());

    x::H<SummonClubNameMessage> summon;
    EXPECT_EQ(Read(summon, {}), Outcome::Quiet);
    Bytes name;
    Text(name, "Blue");
    // An empty body ends quietly, but once the name is there the club type must follow; appending
    // it to the same buffer makes the read succeed.
    EXPECT_EQ(Read(summon, name), Outcome::Throws);
    Int32(name, 2);
    EXPECT_EQ(Read(summon, name), Outcome::Ok);
    EXPECT_EQ(summon->clubType, 2);
}

TEST(Messages, NameListsAndChat)
{
    x::H<BuddyListMessage> buddies;
    EXPECT_EQ(Read(buddies, {0, 0, 0, 0}), Outcome::Ok);
    EXPECT_TRUE(buddies->names.empty());
    // A count of 2 with no names behind it throws, as does a body without a count, while a count
    // of 0 is a complete list.
    EXPECT_EQ(Read(buddies, {2, 0, 0, 0}), Outcome::Throws);
    EXPECT_EQ(Read(buddies, {}), Outcome::Throws);

    x::H<ChatSystemMessage> chat;
    EXPECT_EQ(Read(chat, {}), Outcome::Quiet);
    Bytes key;
    Text(key, "UI.Chat.Joined");
    EXPECT_EQ(Read(chat, key), Outcome::Throws);
    // Three arguments are announced and one is present. From the count onwards a short body is
    // quiet and keeps the arguments it got; without the count it throws.
    Int32(key, 3);
    Text(key, "Ann");
    EXPECT_EQ(Read(chat, key), Outcome::Quiet);
    EXPECT_EQ(chat->arguments, (std::vector<std::u16string>{u"Ann"}));
}

TEST(Messages, ListsKeepWhatWasReadCompletely)
{
    // Two tables, the second cut inside its player list: only the first stays.
    Bytes tables;
    Int32(tables, 2);
    for (int t = 0; t < 2; ++t) {
        tables.insert(tables.end(), {7, 1, 1, 1, 2, 1, 0, 5});
        Int32(tables, 30);
        Int32(tables, 1);
        Text(tables, "Bob");
        Int32(tables, 0);
    }
    // Each table takes 8 + 4 + 4 + 10 + 4 = 30 bytes. Cutting six removes the closing number and
    // the last letter of the second "Bob", so the cut falls inside a name.
    tables.resize(tables.size() - 6);
    x::H<TablesDataMessage> data;
    EXPECT_EQ(Read(data, tables), Outcome::Quiet);
    ASSERT_EQ(data->tables.size(), 1u);
    EXPECT_EQ(data->tables[0].players, (std::vector<std::u16string>{u"Bob"}));

    // A ladder column cut short stays with the names it got.
    Bytes ladder = {1};
    // Two columns are announced: the first is complete with one name, the second promises three
    // and holds only "Cy".
    Int32(ladder, 2);
    Int32(ladder, 1);
    Text(ladder, "Ann");
    Int32(ladder, 3);
    Text(ladder, "Cy");
    x::H<TrnLadderMessage> trn;
    EXPECT_EQ(Read(trn, ladder), Outcome::Quiet);
    ASSERT_EQ(trn->columns.size(), 2u);
    EXPECT_EQ(trn->columns[1], (std::vector<std::u16string>{u"Cy"}));

    // A column is one only when some of it is on the wire: a body that ends after a
    // count gives no column for the bytes that are not there.
    using Columns = std::vector<std::vector<std::u16string>>;
    Bytes countOnly = {1};
    Int32(countOnly, 2);
    Bytes secondMissing = countOnly;
    Int32(secondMissing, 1);
    Text(secondMissing, "Ann");
    // The bodies build on one another. Here the second column's count of 0 is on the wire, so an
    // empty column is kept and the read is complete.
    Bytes secondEmpty = secondMissing;
    Int32(secondEmpty, 0);
    const struct {
        const char* what;
        Bytes body;
        Columns columns;
        Outcome outcome;
    } ladders[] = {
        {"ends after the count", countOnly, {}, Outcome::Quiet},
        {"ends after the first column", secondMissing, {{u"Ann"}}, Outcome::Quiet},
        {"second column with no name", secondEmpty, {{u"Ann"}, {}}, Outcome::Ok},
    };
    for (const auto& c : ladders) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(trn, c.body), c.outcome);
        EXPECT_EQ(trn->columns, c.columns);
    }

    // No data: an empty player list. A new record is a visitor at no table rated 1000.
    x::H<PlayersBasicInfoMessage> players;
    EXPECT_EQ(Read(players, {}), Outcome::Quiet);
    EXPECT_TRUE(players->players.empty());
    Bytes one;
    Int32(one, 1);
    Text(one, "Dee");
    x::H<AddPlayerMessage> add;
    // Skipping the four count bytes leaves the bare record. A single player keeps the name and the
    // initial values of the other fields, whereas the list below drops the same incomplete record.
    EXPECT_EQ(Read(add, Bytes(one.begin() + 4, one.end())), Outcome::Quiet);
    EXPECT_EQ(add->player.name, u"Dee");
    EXPECT_EQ(add->player.playerType, 1);
    EXPECT_EQ(add->player.table, -1);
    EXPECT_EQ(add->player.rating, 1000);
    EXPECT_EQ(Read(players, one), Outcome::Quiet);
    EXPECT_TRUE(players->players.empty());

    // Count 0 and the flag: no position, the flag still read.
    x::H<CorrectBallsDataMessage> balls;
    EXPECT_EQ(Read(balls, {0, 0, 0, 0, 1}), Outcome::Ok);
    EXPECT_TRUE(balls->positions.empty());
    EXPECT_EQ(balls->flag, 1);
}

TEST(Messages, InitialValuesShowNotAvailable)
{
    // Nothing is read here: these are the constructor's values, with -1 for numbers and year 0 for
    // a date.
    x::H<FullInfoMessage> info(new FullInfoMessage);
    EXPECT_EQ(info->sex, -1);
    EXPECT_EQ(info->kicks, -1);
    EXPECT_EQ(info->warnings, -1);
    EXPECT_EQ(info->gamesCancelled, -1);
    EXPECT_EQ(info->memberSince.year, 0);
    EXPECT_EQ(info->amateur, StatisticsBlock{});

    x::H<TrnLoginMessage> login;
    Bytes body;
    // The body grows field by field. One or two texts alone throw; with the byte after them the
    // read is quiet, and spectator keeps its initial 0.
    Text(body, "team");
    EXPECT_EQ(Read(login, body), Outcome::Throws);
    Text(body, "secret");
    EXPECT_EQ(Read(login, body), Outcome::Throws);
    body.push_back(1);
    EXPECT_EQ(Read(login, body), Outcome::Quiet);
    EXPECT_EQ(login->newTeam, 1);
    EXPECT_EQ(login->spectator, 0);
}

TEST(PhysSync, PocketsRoundTripWithDistinctSplines)
{
    x::H<PhysSyncMessage> sync(new PhysSyncMessage);
    sync->data.constants.halfTableLength = 123456;
    sync->data.sideSpinTable = {0.5f, 1.0f};
    g::PhysSyncPocket pocket;
    pocket.position = {1, 2, 3};
    // Lengths 1, 2, 3 and x values 0, 1, 2 make the three outlines differ, so swapped or repeated
    // ones would show.
    for (int i = 0; i < 3; ++i) {
        pocket.shapes[i] = new zo::Spline;
        pocket.shapes[i]->m_fLength = float(i + 1);
        pocket.shapes[i]->SetPoints({{float(i), 0, 0}, {float(i), 1, 0}});
    }
    pocket.leftJaw = {{4, 5, 6}};
    sync->data.pockets.push_back(pocket);

    x::H<PhysSyncMessage> back;
    EXPECT_EQ(Read(back, test::Body(*sync)), Outcome::Ok);
    ASSERT_EQ(back->data.pockets.size(), 1u);
    const g::PhysSyncPocket& p = back->data.pockets[0];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(p.shapes[i]);
        // Equal contents at another address: reading must build its own splines, not point at
        // those of the sender.
        EXPECT_NE(p.shapes[i].GetPtr(), pocket.shapes[i].GetPtr());
        EXPECT_EQ(p.shapes[i]->m_fLength, float(i + 1));
        EXPECT_EQ(p.shapes[i]->GetPoints(), pocket.shapes[i]->GetPoints());
    }
    EXPECT_EQ(back->data.constants.halfTableLength, 123456);
    EXPECT_EQ(back->data.sideSpinTable, sync->data.sideSpinTable);
    EXPECT_EQ(p.leftJaw, pocket.leftJaw);
}

// The body of a sync with no side-spin table and one pocket whose first outline is given.
Bytes SyncWithOutline(const Bytes& outline)
{
    // These 72 zero bytes take the place of the constants, so the next number read is the count of
    // the side-spin table.
    Bytes b(18 * 4, 0);
    Int32(b, 0);         // side-spin table
    Int32(b, 65536);     // time tick
    Int32(b, 65536);     // inertia
    Int32(b, 1);         // one pocket
    b.insert(b.end(), 20, 0);   // position and radii
    b.insert(b.end(), outline.begin(), outline.end());
    return b;
}

TEST(PhysSync, OutlinesFromOutsideAreBounded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // An outline is two floats, a point count and three floats per point. The bad values sit in a
    // different place each time: the count, a coordinate and the second float.
    Bytes huge, nanPoint, infLength;
    Float(huge, 0.0001f);
    Float(huge, 1.0f);
    Int32(huge, 0x7FFFFFFF);   // two billion points announced, two there
    for (int i = 0; i < 6; ++i)
        Float(huge, 1.0f);
    Float(nanPoint, 0.0001f);
    Float(nanPoint, 1.0f);
    Int32(nanPoint, 1);
    Float(nanPoint, 0.0f);
    Float(nanPoint, nan);
    Float(nanPoint, 0.0f);
    Float(infLength, 0.0001f);
    Float(infLength, inf);
    Int32(infLength, 0);

    for (const Bytes* outline : {&huge, &nanPoint, &infLength}) {
        x::H<PhysSyncMessage> sync;
        // The bad outline belongs to the only pocket, so the list ends up empty although the count
        // said one.
        EXPECT_EQ(Read(sync, SyncWithOutline(*outline)), Outcome::Quiet);
        EXPECT_TRUE(sync->data.pockets.empty());   // the pocket that failed is dropped
        EXPECT_EQ(sync->data.timeTick, 65536);     // what came before it stays
    }

    Bytes table(18 * 4, 0);
    // Two entries are announced and the second is NaN: reading stops there and keeps the 1.0
    // before it.
    Int32(table, 2);
    Float(table, 1.0f);
    Float(table, nan);
    x::H<PhysSyncMessage> sync;
    EXPECT_EQ(Read(sync, table), Outcome::Quiet);
    EXPECT_EQ(sync->data.sideSpinTable, std::vector<float>{1.0f});
}

TEST(ChatSystem, ArgumentsAreSubstitutedLiterally)
{
    const struct {
        const char16_t* text;
        std::vector<std::u16string> arguments;
        const char16_t* result;
    } cases[] = {
        {u"%s joined %s", {u"Ann", u"the club"}, u"Ann joined the club"},
        {u"%s%s", {u"a", u"b"}, u"ab"},
        {u"100%% sure", {}, u"100% sure"},
        {u"%s said", {u"%s %n %d %x"}, u"%s %n %d %x said"},
        {u"%s and %s", {u"one"}, u"one and "},
        {u"no places", {u"unused"}, u"no places"},
        {u"ends with %", {}, u"ends with "},
        {u"%d", {}, u"d"},
    };
    for (const auto& c : cases) {
        x::H<ChatSystemMessage> m(new ChatSystemMessage);
        m->arguments = c.arguments;
        EXPECT_EQ(m->Compose(c.text), c.result);
    }
}

TEST(Tournaments, PackedNumbersAndDates)
{
    x::H<TournamentsDataMessage> m(new TournamentsDataMessage);
    TournamentItem item;
    item.firstNumber = 300;
    item.secondNumber = 16;
    m->tournaments.push_back(item);
    const Bytes body = test::Body(*m);
    ASSERT_GE(body.size(), 14u);
    // 300 is 0x012C and goes out as FF followed by 2C 01; 16 fits in a single byte. The eight
    // bytes in front of the two numbers are skipped.
    EXPECT_EQ(Bytes(body.begin() + 8, body.begin() + 12), (Bytes{0xFF, 0x2C, 0x01, 16}));

    const struct {
        double date;
        SystemTime time;   // year, month, day of week, day, hour, minute, second, ms
    } cases[] = {
        {0.0, {1899, 12, 6, 30, 0, 0, 0, 0}},
        {1.5, {1899, 12, 0, 31, 12, 0, 0, 0}},
        {-1.25, {1899, 12, 5, 29, 6, 0, 0, 0}},
        {38426.5, {2005, 3, 2, 15, 12, 0, 0, 0}},
        {38426.0 + 50709.25 / 86400.0, {2005, 3, 2, 15, 14, 5, 9, 250}},
        {std::nan(""), {}},
        {1e300, {}},
        // The years 100 to 9999 and no further: outside them the empty date.
        {-657434.0, {100, 1, 5, 1, 0, 0, 0, 0}},
        {2958465.0 + 86399000.0 / 86400000.0, {9999, 12, 5, 31, 23, 59, 59, 0}},
        {-657435.0, {}},
        {2958466.0, {}},
        {-std::numeric_limits<double>::infinity(), {}},
        {std::numeric_limits<double>::infinity(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(AutomationDateToTime(c.date), c.time);
    }
}

TEST(FieldLog, LabelsValuesAndNoSecrets)
{
    x::H<LoginMessage> login(new LoginMessage);
    login->login = u"ann";
    login->password = u"hunter2";
    login->machineId = u"600000123";
    // The password gets neither a value nor a label; the numbers 0 and 1020 are the message's
    // initial ones.
    std::vector<FieldLine> lines = LogFields(*login);
    const std::vector<FieldLine> expected = {
        {u"first", u"0"}, {u"second", u"1020"}, {u"login", u"ann"}, {u"machine id", u"600000123"}};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(SentLine(*login), u"* out: 'LoginMessage' message sent");

    x::H<ClubsInfoMessage> clubs(new ClubsInfoMessage);
    clubs->clubs.resize(1);
    clubs->clubs[0].name = u"Blue";
    lines = LogFields(*clubs);
    ASSERT_GE(lines.size(), 2u);
    // A list logs its count first, then its elements with their index in the label.
    EXPECT_EQ(lines[0], (FieldLine{u"clubs", u"1"}));
    EXPECT_EQ(lines[1], (FieldLine{u"clubs[0].name", u"Blue"}));
    EXPECT_EQ(ReceivedLine(*clubs), u"* in: 'ClubsInfoMessage' message received");

    x::H<GameShotDataMessage> shot(new GameShotDataMessage);
    shot->point = {65536, -1, 2};
    // A triple shows its raw integers, so 65536 is printed unscaled.
    EXPECT_EQ(LogFields(*shot)[2], (FieldLine{u"point", u"(65536 -1 2)"}));
    x::H<AddBuddyMessage> buddy(new AddBuddyMessage);
    buddy->text = u"Bo";
    EXPECT_EQ(LogFields(*buddy), (std::vector<FieldLine>{{u"buddy name", u"Bo"}}));
}

TEST(Reactions, HookRunsThePerIdReaction)
{
    x::H<TextMessage> text(new TextMessage);
    text->Process();   // none set: nothing happens
    std::u16string seen;
    SetReaction(TextMessage::kId, [&](Message& m) { seen = static_cast<TextMessage&>(m).text; });
    text->text = u"hello";
    text->Process();
    EXPECT_EQ(seen, u"hello");
    // The reaction holds a reference to the local variable seen, so it must be gone before this
    // test returns.
    ClearReactions();
    text->text = u"again";
    text->Process();
    EXPECT_EQ(seen, u"hello");
}

} // namespace
