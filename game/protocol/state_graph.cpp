#include "game/protocol/state_graph.h"

#include "game/protocol/message.h"
#include "game/protocol/msg_login.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "game/protocol/msg_tournament.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace snMsg {

State* currentState = nullptr;

void MessageHandler::Accept(int32_t id)
{
    accepted_.insert(std::upper_bound(accepted_.begin(), accepted_.end(), id), id);
}

bool MessageHandler::Accepts(int32_t id) const
{
    return std::binary_search(accepted_.begin(), accepted_.end(), id);
}

bool MessageHandler::Process(zo::NetMsg::Message& message) const
{
    if (!Accepts(static_cast<int32_t>(message.GetType())))
        return false;
    message.Process();
    return true;
}

void SubState::LinkTo(SubState* target)
{
    if (target)
        links_[target->GetId()] = target;
}

void SubState::LinkBothWays(SubState* other)
{
    if (!other)
        return;
    LinkTo(other);
    other->LinkTo(this);
}

SubState* State::AddSubState(int32_t id)
{
    auto* subState = new SubState(id);
    subStates_[id] = subState;
    return subState;
}

SubState* State::FindSubState(int32_t id) const
{
    const auto found = subStates_.find(id);
    return found != subStates_.end() ? found->second.GetPtr() : nullptr;
}

void State::SetDefaultSubState(SubState* subState)
{
    default_ = subState;
    current_ = subState;
}

void State::AddChild(State* child)
{
    children_.emplace(child->GetId(), child);
}

void State::LinkStates(State* a, State* b)
{
    a->linked_[b->GetId()] = b;
    b->linked_[a->GetId()] = a;
}

State* State::FindChild(int32_t target)
{
    if (target == -1 || target == id_)
        return this;
    const auto found = children_.find(target);
    return found != children_.end() ? found->second : nullptr;
}

State* State::FindLinked(int32_t id) const
{
    const auto found = linked_.find(id);
    return found != linked_.end() ? found->second : nullptr;
}

bool State::ChangeSubState(int32_t id)
{
    SubState* current = current_.Get();
    if (!current)
        return false;
    const auto found = current->GetLinks().find(id);
    if (found == current->GetLinks().end() || !found->second)
        return false;
    current_ = found->second.Get();
    return true;
}

bool State::Dispatch(zo::NetMsg::Message* message)
{
    auto* game = dynamic_cast<Message*>(message);
    if (!game)
        return false;   // the engine's system messages name no state
    State* target = FindChild(game->targetState);
    if (!target)
        return false;
    SubState* subState = target->GetCurrentSubState();
    if (!subState || !subState->GetHandler())
        return false;
    return subState->GetHandler()->Process(*game);
}

namespace {

// The filters, state by state and sub-state by sub-state, in ascending order of id.
using Ids = std::initializer_list<int32_t>;

const Ids kLogin0 = {TextMessage::kId, StateChangeMessage::kId, DisconnectMessage::kId,
                     SummonPlayerMessage::kId, PlayersNameMessage::kId, PhysSyncMessage::kId};

const Ids kLobby2 = {TextMessage::kId, SubStateChangeMessage::kId, DisconnectMessage::kId,
                     ClubsInfoMessage::kId, SummonPlayerMessage::kId};
const Ids kLobby3 = {TextMessage::kId, SubStateChangeMessage::kId, SummonPlayerMessage::kId};
const Ids kLobby4 = {TextMessage::kId, SubStateChangeMessage::kId, ClubIconMessage::kId,
                     SummonPlayerMessage::kId};
const Ids kLobby0 = {TextMessage::kId, StateChangeMessage::kId, SubStateChangeMessage::kId,
                     DisconnectMessage::kId, ClubsInfoMessage::kId, SummonPlayerMessage::kId,
                     InviteRequestMessage::kId, TrnLoginRequestMessage::kId, SummonClubNameMessage::kId};

const Ids kClub2 = {TextMessage::kId, SubStateChangeMessage::kId, DisconnectMessage::kId,
                    ClubFileInfoMessage::kId, SummonPlayerMessage::kId};
const Ids kClub3 = {TextMessage::kId, SubStateChangeMessage::kId, SummonPlayerMessage::kId};
const Ids kClub4 = {TextMessage::kId, SubStateChangeMessage::kId, ClubTextureMessage::kId,
                    SummonPlayerMessage::kId};
const Ids kClub0 = {TextMessage::kId, StateChangeMessage::kId, SubStateChangeMessage::kId,
                    DisconnectMessage::kId, TablesDataMessage::kId, TournamentsDataMessage::kId,
                    PlayersBasicInfoMessage::kId, NewsTextMessage::kId, SummonPlayerMessage::kId,
                    Top10Message::kId, InviteRequestMessage::kId, TrnLadderMessage::kId};
const Ids kClub5 = {TextMessage::kId, StateChangeMessage::kId, SubStateChangeMessage::kId,
                    DisconnectMessage::kId};

const Ids kTable6 = {TextMessage::kId, StateChangeMessage::kId, SubStateChangeMessage::kId,
                     DisconnectMessage::kId, GameSettingsMessage::kId, RemovePlayerMessage::kId,
                     GameStartMessage::kId, GameScoreMessage::kId, CorrectBallsDataMessage::kId,
                     GameRemovePlayerMessage::kId, GameAddPlayerMessage::kId, GameClearPlayersMessage::kId,
                     GameActivePlayerMessage::kId, GameTableTapMessage::kId, GamePlayersNumMessage::kId,
                     PlayerDropRequestMessage::kId, GameBallOnTypeMessage::kId, FramesCountMessage::kId,
                     GameFreeballMessage::kId, GameShowJoinPanelMessage::kId, KickListMessage::kId,
                     InviteRequestMessage::kId, GameShotTimeEndRequestMessage::kId, CurrBreakMessage::kId,
                     TableTapIndexMessage::kId, GameShotStartMessage::kId};
const Ids kTable8 = {TextMessage::kId, StateChangeMessage::kId, SubStateChangeMessage::kId,
                     DisconnectMessage::kId, RemovePlayerMessage::kId, CorrectBallsDataMessage::kId,
                     GameRemovePlayerMessage::kId, GameAddPlayerMessage::kId, GameActivePlayerMessage::kId,
                     GameTableTapMessage::kId, PlayerDropRequestMessage::kId, GameFreeballMessage::kId,
                     GameShowJoinPanelMessage::kId, KickListMessage::kId, GameShotTimeEndRequestMessage::kId,
                     TableTapIndexMessage::kId, GameShotStartMessage::kId, FrameEndMessage::kId};
const Ids kTable9 = {TextMessage::kId, StateChangeMessage::kId, SubStateChangeMessage::kId,
                     DisconnectMessage::kId, RemovePlayerMessage::kId, CorrectBallsDataMessage::kId,
                     GameRemovePlayerMessage::kId, GameAddPlayerMessage::kId, GameActivePlayerMessage::kId,
                     GameMovedBallMessage::kId, GameTableTapMessage::kId, PlayerDropRequestMessage::kId,
                     GameFreeballMessage::kId, GameShowJoinPanelMessage::kId, KickListMessage::kId,
                     InviteRequestMessage::kId, GameShotTimeEndRequestMessage::kId, TableTapIndexMessage::kId,
                     GameShotStartMessage::kId, FrameEndMessage::kId, CueDataMessage::kId};
const Ids kTable10 = {TextMessage::kId, StateChangeMessage::kId, SubStateChangeMessage::kId,
                      DisconnectMessage::kId, RemovePlayerMessage::kId, GameScoreMessage::kId,
                      GameShotDataMessage::kId, CorrectBallsDataMessage::kId, GameRemovePlayerMessage::kId,
                      GameAddPlayerMessage::kId, GameActivePlayerMessage::kId, GameTableTapMessage::kId,
                      PlayerDropRequestMessage::kId, GameBallOnTypeMessage::kId, FramesCountMessage::kId,
                      MissedBookedRequestMessage::kId, MissedBookedResponseMessage::kId,
                      GameFreeballMessage::kId, GameShowJoinPanelMessage::kId, InviteRequestMessage::kId,
                      GameShotTimeEndRequestMessage::kId, CurrBreakMessage::kId, TableTapIndexMessage::kId,
                      GameShotStartMessage::kId, FrameEndMessage::kId};
const Ids kTable11 = {TextMessage::kId, SubStateChangeMessage::kId, DisconnectMessage::kId,
                      RemovePlayerMessage::kId, GameRemovePlayerMessage::kId, GameAddPlayerMessage::kId,
                      PlayerDropRequestMessage::kId, RerackRequestMessage::kId, GameShowJoinPanelMessage::kId,
                      TableTapIndexMessage::kId, FrameEndMessage::kId};
const Ids kTable12 = {TextMessage::kId, StateChangeMessage::kId, SubStateChangeMessage::kId,
                      DisconnectMessage::kId, GameRemovePlayerMessage::kId, GameAddPlayerMessage::kId,
                      GameTableTapMessage::kId, FramesCountMessage::kId, GameShowJoinPanelMessage::kId,
                      TableTapIndexMessage::kId};

const Ids kChat0 = {DisconnectMessage::kId, ChatTextMessage::kId, ChatSystemMessage::kId,
                    PrivateMessage::kId};

const Ids kPlayers2 = {SubStateChangeMessage::kId};
const Ids kPlayers0 = {SubStateChangeMessage::kId, PlayersBasicInfoMessage::kId, AddPlayerMessage::kId,
                       RemovePlayerMessage::kId, UpdatePlayerMessage::kId, BuddyListMessage::kId,
                       FullInfoMessage::kId, GameRemoveSpectatorMessage::kId};

// The sub-state links, a -> each of bs.
struct Link {
    int32_t from;
    Ids to;
};
const Link kTableLinks[] = {
    {6, {7, 8, 9, 10}},   {7, {6, 8, 9, 10}}, {8, {10, 11, 12}}, {9, {10, 11, 12}},
    {10, {6, 7, 8, 9, 12}}, {11, {6, 8, 9, 12}}, {12, {6, 8, 9}},
};

// One sub-state of a state: its id and its filter.
struct SubStateRow {
    int32_t id;
    const Ids* accepted;
};

std::vector<std::unique_ptr<State>>& Graph()
{
    static std::vector<std::unique_ptr<State>> states;
    return states;
}

// A state with its sub-states, the first of them the default, each with its own handler.
State* MakeState(int32_t id, std::initializer_list<SubStateRow> subStates)
{
    Graph().push_back(std::make_unique<State>(id));
    State* state = Graph().back().get();
    for (const SubStateRow& entry : subStates) {
        SubState* subState = state->AddSubState(entry.id);
        x::H<MessageHandler> handler(new MessageHandler);
        for (int32_t accepted : *entry.accepted)
            handler->Accept(accepted);
        subState->SetHandler(handler);
    }
    state->SetDefaultSubState(state->FindSubState(subStates.begin()->id));
    return state;
}

void LinkBothWays(State* state, int32_t a, int32_t b)
{
    state->FindSubState(a)->LinkBothWays(state->FindSubState(b));
}

} // namespace

void BuildProtocolGraph()
{
    currentState = nullptr;
    Graph().clear();

    State* login = MakeState(0, {{0, &kLogin0}});
    State* lobby = MakeState(1, {{2, &kLobby2}, {3, &kLobby3}, {4, &kLobby4}, {0, &kLobby0}});
    State* club = MakeState(2, {{2, &kClub2}, {3, &kClub3}, {4, &kClub4}, {0, &kClub0}, {5, &kClub5}});
    State* table = MakeState(3, {{6, &kTable6}, {7, &kTable6}, {8, &kTable8}, {9, &kTable9},
                                 {10, &kTable10}, {11, &kTable11}, {12, &kTable12}});
    State* clubChat = MakeState(4, {{0, &kChat0}});
    State* tableChat = MakeState(4, {{0, &kChat0}});
    State* players = MakeState(5, {{2, &kPlayers2}, {0, &kPlayers0}});

    State::LinkStates(login, lobby);
    State::LinkStates(lobby, club);
    State::LinkStates(club, table);

    club->AddChild(clubChat);
    club->AddChild(players);
    table->AddChild(tableChat);
    table->AddChild(players);

    // Nobody is summoned to a table before logging in.
    for (const auto& state : Graph())
        if (state.get() != login)
            state->SetGameTableState(table);

    lobby->FindSubState(2)->LinkTo(lobby->FindSubState(0));
    LinkBothWays(club, 2, 0);
    LinkBothWays(club, 5, 0);
    for (const Link& link : kTableLinks) {
        for (int32_t to : link.to)
            table->FindSubState(link.from)->LinkTo(table->FindSubState(to));
    }
    LinkBothWays(players, 2, 0);

    currentState = login;
}

bool EnterLinkedState(int32_t stateId)
{
    State* next = currentState ? currentState->FindLinked(stateId) : nullptr;
    if (!next)
        return false;
    currentState = next;
    next->ResetToDefaultSubState();
    return true;
}

bool ChangeSubStateOf(int32_t targetState, int32_t subStateId)
{
    State* state = currentState ? currentState->FindChild(targetState) : nullptr;
    return state && state->ChangeSubState(subStateId);
}

bool SummonToGameTable()
{
    State* table = currentState ? currentState->GetGameTableState() : nullptr;
    if (!table)
        return false;
    currentState = table;
    return true;
}

} // namespace snMsg
