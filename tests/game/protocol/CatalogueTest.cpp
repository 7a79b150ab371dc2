/*
 * Holds the message catalogue to a hand-written table of 94 rows, one for each message id. The
 * first test looks up each row's catalogue entry, builds messages through it, and sends them
 * through a write, a read, a read of a cut body and a read of a lengthened one. The second totals
 * the table's senders and checks which ids the registry can create after registration. The third
 * pins the first seven written bytes of three messages. The registry is a single shared instance,
 * so what the second test registers stays there after it ends.
 */
#include "engine/net/zoMessageRegistry.h"
#include "game/protocol/catalogue.h"
#include "game/protocol/msg_login.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "game/protocol/msg_tournament.h"
#include "tests/game/protocol/FieldProbe.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace snMsg;
using test::Outcome;

// The cast succeeds for Root itself and for anything derived from it, at any depth, so a row
// proves membership of a family, not a direct parent. Each instance has the same signature, which
// lets a row store it as a plain function pointer.
template <class Root>
bool IsA(Message* m) { return dynamic_cast<Root*>(m) != nullptr; }

// Taken here for the unlimited length, so the sender value of the same name goes by N below.
constexpr uint32_t None = kNoLimit;
constexpr SentBy C = SentBy::Client, S = SentBy::Server, B = SentBy::Both, N = SentBy::None;
// Quiet is a failed read that does not throw. Throws is a failed read that does.
constexpr Outcome Ok = Outcome::Ok, Quiet = Outcome::Quiet, Throws = Outcome::Throws;

struct Row {
    uint32_t id;
    const char16_t* name;
    bool (*family)(Message*);   // the class it takes its fields from (itself for a root)
    // Counts the body alone, without the four bytes of target state before it. None means no
    // limit, and the exact size check is then skipped.
    uint32_t max;
    SentBy sentBy;
    // Id 302 ends in a number that still has bytes left after the cut, so it reads Ok. Id 341 has
    // a one-byte body, so the cut leaves no number at all and the read fails.
    Outcome oneShort;           // the written body less its last byte
    // Rows without a limit accept the extra byte. Of the rows with one, only 322 does: its written
    // body is 3 bytes, so one more still fits its maximum of 4. Id 302 would have 11 bytes against
    // 10 and fails.
    Outcome oneLong;            // the written body and one byte more
};

// The catalogue as the protocol defines it. The two outcomes follow from the read rules:
// a text or block cut short fails, a number cut short takes the bytes that came, a
// missing number fails; the class decides whether a failure throws.
const Row kRows[] = {
    {300, u"TextMessage", IsA<ClubProceedMessage>, None, S, Quiet, Ok},
    {301, u"ResetClientMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {302, u"StateChangeMessage", IsA<StateChangeMessage>, 10, S, Ok, Quiet},
    {303, u"SubStateChangeMessage", IsA<SubStateChangeMessage>, 4, S, Ok, Quiet},
    {304, u"DisconnectMessage", IsA<DisconnectMessage>, None, B, Quiet, Ok},
    {305, u"LoginMessage", IsA<LoginMessage>, None, C, Throws, Ok},
    {306, u"LobbyRequestMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {307, u"ClubsInfoMessage", IsA<ClubsInfoMessage>, None, S, Ok, Ok},
    {308, u"ClubsInfoExpiredMessage", IsA<ClubsInfoExpiredMessage>, None, N, Throws, Ok},
    {309, u"RefreshClubsMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {310, u"ClubProceedMessage", IsA<ClubProceedMessage>, None, C, Quiet, Ok},
    {311, u"ClubIconMessage", IsA<ClubIconMessage>, None, S, Quiet, Ok},
    {312, u"Return2LoginMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {313, u"Return2LobbyMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {314, u"ClubRequestMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {315, u"ClubFileInfoMessage", IsA<ClubFileInfoMessage>, None, S, Ok, Ok},
    {316, u"ClubTextureMessage", IsA<ClubIconMessage>, None, S, Quiet, Ok},
    {317, u"RefreshTablesMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {318, u"TablesDataMessage", IsA<TablesDataMessage>, None, S, Quiet, Ok},
    {319, u"RefreshTournamentsMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {320, u"TournamentsDataMessage", IsA<TournamentsDataMessage>, None, S, Ok, Ok},
    {321, u"GameSettingsMessage", IsA<GameSettingsMessage>, None, B, Throws, Ok},
    {322, u"JoinGameMessage", IsA<JoinGameMessage>, 4, C, Throws, Ok},
    {323, u"GSettingsCancelMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {324, u"PlayersInfoRequestMessage", IsA<DisconnectMessage>, None, N, Quiet, Ok},
    {325, u"PlayersBasicInfoMessage", IsA<PlayersBasicInfoMessage>, None, S, Quiet, Ok},
    {326, u"PersonalInfoRequestMessage", IsA<DisconnectMessage>, None, N, Quiet, Ok},
    {327, u"AddPlayerMessage", IsA<AddPlayerMessage>, None, S, Quiet, Ok},
    {328, u"RemovePlayerMessage", IsA<ClubProceedMessage>, None, S, Quiet, Ok},
    {329, u"UpdatePlayerMessage", IsA<AddPlayerMessage>, None, S, Quiet, Ok},
    {330, u"GameStartMessage", IsA<DisconnectMessage>, None, B, Quiet, Ok},
    {332, u"GameScoreMessage", IsA<GameScoreMessage>, 16, S, Ok, Quiet},
    {333, u"GameShotDataMessage", IsA<GameShotDataMessage>, 40, B, Ok, Throws},
    {334, u"CorrectBallsDataMessage", IsA<CorrectBallsDataMessage>, None, S, Quiet, Ok},
    {335, u"GameExitMessage", IsA<DisconnectMessage>, None, B, Quiet, Ok},
    {336, u"PlayersNamesMessage", IsA<ClubsInfoExpiredMessage>, None, S, Throws, Ok},
    {337, u"GameRemovePlayerMessage", IsA<ClubProceedMessage>, None, S, Quiet, Ok},
    {338, u"GameAddPlayerMessage", IsA<GameAddPlayerMessage>, None, S, Ok, Ok},
    {339, u"GameClearPlayersMessage", IsA<DisconnectMessage>, None, S, Quiet, Ok},
    {340, u"FinishedPlayshotMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {341, u"GameActivePlayerMessage", IsA<GameActivePlayerMessage>, 1, S, Quiet, Quiet},
    {342, u"GameMovedBallMessage", IsA<GameMovedBallMessage>, 16, B, Ok, Throws},
    {343, u"GameTableTapMessage", IsA<ClubProceedMessage>, None, B, Quiet, Ok},
    {344, u"ErrorMessage", IsA<DisconnectMessage>, None, N, Quiet, Ok},
    {345, u"ChatTextMessage", IsA<ClubProceedMessage>, None, B, Quiet, Ok},
    {346, u"ChatSystemMessage", IsA<ChatSystemMessage>, None, S, Quiet, Ok},
    {347, u"NewsRequestMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {348, u"NewsTextMessage", IsA<ClubProceedMessage>, None, S, Quiet, Ok},
    {349, u"AddBuddyMessage", IsA<ClubProceedMessage>, None, C, Quiet, Ok},
    {350, u"RemoveBuddyMessage", IsA<ClubProceedMessage>, None, C, Quiet, Ok},
    {351, u"BuddyListMessage", IsA<ClubsInfoExpiredMessage>, None, S, Throws, Ok},
    {352, u"ObserveGameMessage", IsA<GameActivePlayerMessage>, 1, C, Quiet, Quiet},
    {353, u"SummonPlayerMessage", IsA<DisconnectMessage>, None, S, Quiet, Ok},
    {354, u"Top10Message", IsA<Top10Message>, None, S, Ok, Ok},
    {355, u"Top10RequestMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {357, u"PlayersNameMessage", IsA<ClubProceedMessage>, None, S, Quiet, Ok},
    {358, u"FullInfoRequestMessage", IsA<ClubProceedMessage>, None, C, Quiet, Ok},
    {359, u"FullInfoMessage", IsA<FullInfoMessage>, None, S, Ok, Ok},
    {360, u"GamePlayersNumMessage", IsA<GameActivePlayerMessage>, 1, S, Quiet, Quiet},
    {361, u"PrivateMessage", IsA<PrivateMessage>, None, B, Quiet, Ok},
    {362, u"PlayerDropRequestMessage", IsA<ClubProceedMessage>, None, S, Quiet, Ok},
    {363, u"PlayerDropResponseMessage", IsA<PlayerDropResponseMessage>, None, C, Throws, Ok},
    {364, u"GameBallOnTypeMessage", IsA<GameBallOnTypeMessage>, 5, S, Quiet, Quiet},
    {365, u"FramesCountMessage", IsA<FramesCountMessage>, 12, S, Ok, Quiet},
    {366, u"MissedBookedRequestMessage", IsA<MissedBookedResponseMessage>, 4, S, Ok, Quiet},
    {367, u"MissedBookedResponseMessage", IsA<MissedBookedResponseMessage>, 4, C, Ok, Quiet},
    {368, u"PageModeratorMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {369, u"ReportAbuseMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {370, u"RerackRequestMessage", IsA<MissedBookedResponseMessage>, 4, B, Ok, Quiet},
    {371, u"RerackResponseMessage", IsA<RerackResponseMessage>, 1, C, Throws, Quiet},
    {372, u"GameFreeballMessage", IsA<RerackResponseMessage>, 1, S, Throws, Quiet},
    {373, u"GameShowJoinPanelMessage", IsA<RerackResponseMessage>, 1, S, Throws, Quiet},
    {374, u"KickPlayerMessage", IsA<ClubProceedMessage>, None, C, Quiet, Ok},
    {375, u"KickRequestMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {376, u"KickListMessage", IsA<ClubsInfoExpiredMessage>, None, S, Throws, Ok},
    {377, u"GameInviteMessage", IsA<ClubProceedMessage>, None, C, Quiet, Ok},
    {378, u"InviteRequestMessage", IsA<InviteRequestMessage>, None, S, Quiet, Ok},
    {379, u"InviteConfirmMessage", IsA<InviteConfirmMessage>, None, C, Throws, Ok},
    {380, u"TrnLoginRequestMessage", IsA<TrnLoginRequestMessage>, None, S, Quiet, Ok},
    {381, u"TrnLoginMessage", IsA<TrnLoginMessage>, None, C, Quiet, Ok},
    {382, u"TrnLadderMessage", IsA<TrnLadderMessage>, None, S, Quiet, Ok},
    {383, u"TrnLadderRequestMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {384, u"TrnWithdrawMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {385, u"GameShotTimeEndRequestMessage", IsA<DisconnectMessage>, None, S, Quiet, Ok},
    {386, u"GameShotTimeEndMessage", IsA<RerackResponseMessage>, 1, C, Throws, Quiet},
    {387, u"PhysSyncMessage", IsA<PhysSyncMessage>, None, S, Ok, Ok},
    {388, u"CurrBreakMessage", IsA<CurrBreakMessage>, 4, S, Ok, Quiet},
    {389, u"TableTapIndexMessage", IsA<CurrBreakMessage>, 4, S, Ok, Quiet},
    {390, u"SummonClubNameMessage", IsA<SummonClubNameMessage>, None, S, Ok, Ok},
    {391, u"GameRemoveSpectatorMessage", IsA<GameRemoveSpectatorMessage>, None, S, Ok, Ok},
    {392, u"GameShotStartMessage", IsA<DisconnectMessage>, None, S, Quiet, Ok},
    {393, u"FrameEndMessage", IsA<DisconnectMessage>, None, S, Quiet, Ok},
    {394, u"GameStandUpMessage", IsA<DisconnectMessage>, None, C, Quiet, Ok},
    {395, u"CueDataMessage", IsA<CueDataMessage>, 12, B, Ok, Throws},
};

// Cuts each 16-bit unit down to a char, which keeps the text only for ASCII. The names in the
// table are ASCII, and the result serves just as a trace label.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(Catalogue, EveryClassAgainstTheTable)
{
    // The two sizes close the comparison in both directions. The loop finds an entry for each of
    // 94 distinct ids, so with 94 entries in the catalogue none is left over that the table lacks.
    ASSERT_EQ(std::size(kRows), 94u);
    ASSERT_EQ(Catalogue().size(), 94u);
    for (const Row& row : kRows) {
        SCOPED_TRACE(Narrow(row.name));
        const CatalogueEntry* entry = FindCatalogueEntry(row.id);
        // Stops the whole test, not just this row, because the entry is dereferenced from here on.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->sentBy, row.sentBy);

        x::H<Message> m(entry->make());
        EXPECT_EQ(m->GetType(), row.id);
        EXPECT_EQ(m->GetName(), row.name);
        EXPECT_TRUE(row.family(m.Get()));
        EXPECT_EQ(m->GetMaxBodyLength(), row.max);
        EXPECT_EQ(m->targetState, -1);

        // Write then read back gives equal fields.
        test::Fill(*m);
        // Differs from the -1 of a new message, so the check after the read passes only if the
        // value really travelled through the bytes.
        m->targetState = 3;
        std::vector<uint8_t> bytes = test::Readable(*m);
        x::H<Message> back(entry->make());
        EXPECT_EQ(test::ReadInto(*back, bytes), Outcome::Ok);
        EXPECT_EQ(back->targetState, 3);
        EXPECT_EQ(test::Dump(*back), test::Dump(*m));

        // A fixed-layout class's maximum is its exact body; only JoinGame leaves room.
        const size_t body = bytes.size() - 4;
        // The readable bytes are the target state and then the body: 14 bytes for id 302 give a
        // body of 10, equal to its maximum. Id 322 writes 3 and gets the 1 added to reach 4.
        if (row.max != None) {
            EXPECT_EQ(body + (row.id == 322 ? 1 : 0), row.max);
        }

        // The cut falls in the body, as the target state comes first. For a one-byte body, 5 bytes
        // become 4 and only the target state remains.
        std::vector<uint8_t> shorter(bytes.begin(), bytes.end() - 1);
        std::vector<uint8_t> longer = bytes;
        longer.push_back(0x5A);
        // Each read gets a new message, so fields set by an earlier read cannot affect the
        // outcome.
        x::H<Message> a(entry->make()), b(entry->make());
        // Comparing names instead of enum values makes a failure print readable words.
        EXPECT_STREQ(test::OutcomeName(test::ReadInto(*a, shorter)), test::OutcomeName(row.oneShort)) << "one byte short";
        EXPECT_STREQ(test::OutcomeName(test::ReadInto(*b, longer)), test::OutcomeName(row.oneLong)) << "one byte long";
    }
}

TEST(Catalogue, CountsAndRegistration)
{
    int sends = 0, handles = 0, neither = 0;
    for (const Row& row : kRows) {
        // A message sent by both sides counts here and in the next line. With 11 of those, 44 + 57
        // - 11 + 4 gives the 94 rows.
        sends += row.sentBy == C || row.sentBy == B;
        handles += row.sentBy == S || row.sentBy == B;
        neither += row.sentBy == N;
    }
    EXPECT_EQ(sends, 44);
    EXPECT_EQ(handles, 57);
    EXPECT_EQ(neither, 4);

    RegisterGameMessages();
    // The repeated call checks that registering twice does no harm: the lookups below must still
    // give one right message per id.
    RegisterGameMessages();
    auto& registry = zo::NetMsg::MessageRegistry::Instance();
    int registered = 0;
    for (uint32_t id = 300; id <= 395; ++id) {
        SCOPED_TRACE(id);
        x::H<zo::NetMsg::Message> m = registry.Create(id);
        // Ids 331 and 356 have no catalogue entry. Id 308 has one but must not be registered, so
        // 96 ids less 3 leave 93. Having no sender is not what decides it, since 324, 326 and 344
        // have none either and are expected.
        const bool expected = id != 308 && id != 331 && id != 356;
        EXPECT_EQ(bool(m), expected);
        if (m) {
            ++registered;
            EXPECT_EQ(m->GetType(), id);
        }
    }
    EXPECT_EQ(registered, 93);
    // An unknown id gives a null entry or an empty name, not an error.
    EXPECT_EQ(FindCatalogueEntry(331), nullptr);
    EXPECT_EQ(CatalogueName(356), u"");
}

TEST(Catalogue, HeaderAtTheIdBoundaries)
{
    // Every game id is 255 and the id as 16 bits; the target state follows as int32.
    const struct {
        Message* message;
        // The id is stored low byte first: 0x2C, 0x01 is 0x012C, or 300, the lowest id, and 0x8B,
        // 0x01 is 395, the highest. The four 0xFF bytes are the default target state of -1.
        std::vector<uint8_t> header;
    } cases[] = {
        {new TextMessage, {0xFF, 0x2C, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
        {new CueDataMessage, {0xFF, 0x8B, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
        {new SummonClubNameMessage, {0xFF, 0x86, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        // The handle takes over the message created in the array above.
        x::H<Message> m(c.message);
        SCOPED_TRACE(m->GetType());
        x::mStream s;
        m->Write(s);
        // Must come before the comparison, which expects the plain bytes.
        UnscrambleStream(s);
        // Guards the copy below, which reads seven bytes straight from the buffer. Anything after
        // them is body and is not compared.
        ASSERT_GE(s.size, 7u);
        EXPECT_EQ(std::vector<uint8_t>(s.buffer, s.buffer + 7), c.header);
    }
}

} // namespace
