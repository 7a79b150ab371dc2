/*
 * Ties each game message id to a class name, a sending side and two factory functions in one
 * constant table. Lookups bisect that table by id, so its rows must be strictly ascending, which
 * is checked at compile time. RegisterGameMessages hands the factories of the rows marked as
 * registered to the engine's registry; the table itself is never modified.
 */
#include "game/protocol/catalogue.h"

#include "engine/net/zoMessageRegistry.h"
#include "game/protocol/msg_login.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "game/protocol/msg_tournament.h"

#include <algorithm>

namespace snMsg {

namespace {

// Make and Create allocate the same class but return it as different base types, because a
// CatalogueEntry holds a function pointer of each type. Neither keeps a pointer to the new
// message, so the caller must take charge of it.
template <class T>
Message* Make() { return new T; }
template <class T>
zo::NetMsg::Message* Create() { return new T; }

constexpr SentBy C = SentBy::Client, S = SentBy::Server, B = SentBy::Both, N = SentBy::None;

// The name is made from the class's own identifier, so renaming a class also changes what
// CatalogueName returns. The u"" prefix makes the joined literal UTF-16. Rows made here are marked
// as registered; an entry that must not be is written out in full, as ClubsInfoExpiredMessage is.
#define ROW(CLASS, SENT) {CLASS::kId, u"" #CLASS, SENT, true, &Make<CLASS>, &Create<CLASS>}

// In id order; 331 and 356 have no class.
constexpr CatalogueEntry kCatalogue[] = {
    ROW(TextMessage, S),
    ROW(ResetClientMessage, C),
    ROW(StateChangeMessage, S),
    ROW(SubStateChangeMessage, S),
    ROW(DisconnectMessage, B),
    ROW(LoginMessage, C),
    ROW(LobbyRequestMessage, C),
    ROW(ClubsInfoMessage, S),
    {ClubsInfoExpiredMessage::kId, u"ClubsInfoExpiredMessage", N, false, &Make<ClubsInfoExpiredMessage>,
     &Create<ClubsInfoExpiredMessage>},
    ROW(RefreshClubsMessage, C),
    ROW(ClubProceedMessage, C),
    ROW(ClubIconMessage, S),
    ROW(Return2LoginMessage, C),
    ROW(Return2LobbyMessage, C),
    ROW(ClubRequestMessage, C),
    ROW(ClubFileInfoMessage, S),
    ROW(ClubTextureMessage, S),
    ROW(RefreshTablesMessage, C),
    ROW(TablesDataMessage, S),
    ROW(RefreshTournamentsMessage, C),
    ROW(TournamentsDataMessage, S),
    ROW(GameSettingsMessage, B),
    ROW(JoinGameMessage, C),
    ROW(GSettingsCancelMessage, C),
    ROW(PlayersInfoRequestMessage, N),
    ROW(PlayersBasicInfoMessage, S),
    ROW(PersonalInfoRequestMessage, N),
    ROW(AddPlayerMessage, S),
    ROW(RemovePlayerMessage, S),
    ROW(UpdatePlayerMessage, S),
    ROW(GameStartMessage, B),
    ROW(GameScoreMessage, S),
    ROW(GameShotDataMessage, B),
    ROW(CorrectBallsDataMessage, S),
    ROW(GameExitMessage, B),
    ROW(PlayersNamesMessage, S),
    ROW(GameRemovePlayerMessage, S),
    ROW(GameAddPlayerMessage, S),
    ROW(GameClearPlayersMessage, S),
    ROW(FinishedPlayshotMessage, C),
    ROW(GameActivePlayerMessage, S),
    ROW(GameMovedBallMessage, B),
    ROW(GameTableTapMessage, B),
    ROW(ErrorMessage, N),
    ROW(ChatTextMessage, B),
    ROW(ChatSystemMessage, S),
    ROW(NewsRequestMessage, C),
    ROW(NewsTextMessage, S),
    ROW(AddBuddyMessage, C),
    ROW(RemoveBuddyMessage, C),
    ROW(BuddyListMessage, S),
    ROW(ObserveGameMessage, C),
    ROW(SummonPlayerMessage, S),
    ROW(Top10Message, S),
    ROW(Top10RequestMessage, C),
    ROW(PlayersNameMessage, S),
    ROW(FullInfoRequestMessage, C),
    ROW(FullInfoMessage, S),
    ROW(GamePlayersNumMessage, S),
    ROW(PrivateMessage, B),
    ROW(PlayerDropRequestMessage, S),
    ROW(PlayerDropResponseMessage, C),
    ROW(GameBallOnTypeMessage, S),
    ROW(FramesCountMessage, S),
    ROW(MissedBookedRequestMessage, S),
    ROW(MissedBookedResponseMessage, C),
    ROW(PageModeratorMessage, C),
    ROW(ReportAbuseMessage, C),
    ROW(RerackRequestMessage, B),
    ROW(RerackResponseMessage, C),
    ROW(GameFreeballMessage, S),
    ROW(GameShowJoinPanelMessage, S),
    ROW(KickPlayerMessage, C),
    ROW(KickRequestMessage, C),
    ROW(KickListMessage, S),
    ROW(GameInviteMessage, C),
    ROW(InviteRequestMessage, S),
    ROW(InviteConfirmMessage, C),
    ROW(TrnLoginRequestMessage, S),
    ROW(TrnLoginMessage, C),
    ROW(TrnLadderMessage, S),
    ROW(TrnLadderRequestMessage, C),
    ROW(TrnWithdrawMessage, C),
    ROW(GameShotTimeEndRequestMessage, S),
    ROW(GameShotTimeEndMessage, C),
    ROW(PhysSyncMessage, S),
    ROW(CurrBreakMessage, S),
    ROW(TableTapIndexMessage, S),
    ROW(SummonClubNameMessage, S),
    ROW(GameRemoveSpectatorMessage, S),
    ROW(GameShotStartMessage, S),
    ROW(FrameEndMessage, S),
    ROW(GameStandUpMessage, C),
    ROW(CueDataMessage, B),
};

#undef ROW

// The comparison is strict, so a duplicate id fails the build just as a misplaced row does.
constexpr bool InIdOrder()
{
    for (size_t i = 1; i < std::size(kCatalogue); ++i) {
        if (kCatalogue[i - 1].id >= kCatalogue[i].id)
            return false;
    }
    return true;
}
// Adding or removing a row needs this number changed with it, so a row lost by accident stops the
// build.
static_assert(std::size(kCatalogue) == 94);
static_assert(InIdOrder(), "the lookup searches the catalogue by id");

} // namespace

// The span refers to the static table, so it stays valid for the whole run and copies nothing.
std::span<const CatalogueEntry> Catalogue()
{
    return kCatalogue;
}

const CatalogueEntry* FindCatalogueEntry(uint32_t id)
{
    // The search stops at the first row whose id is not below the key. For an id without a class
    // that is the next higher row, or the end if there is none, so the end test must come first
    // and the id must then be compared again.
    const auto found = std::lower_bound(std::begin(kCatalogue), std::end(kCatalogue), id,
                                        [](const CatalogueEntry& e, uint32_t key) { return e.id < key; });
    return found != std::end(kCatalogue) && found->id == id ? found : nullptr;
}

std::u16string CatalogueName(uint32_t id)
{
    const CatalogueEntry* entry = FindCatalogueEntry(id);
    // The text is copied into the returned string, so the caller does not depend on the table.
    return entry ? entry->name : u"";
}

void RegisterGameMessages()
{
    auto& registry = zo::NetMsg::MessageRegistry::Instance();
    for (const CatalogueEntry& entry : kCatalogue) {
        if (entry.registered)
            registry.SetCreator(entry.id, entry.create);
    }
}

} // namespace snMsg
