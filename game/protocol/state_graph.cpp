/*
 * Decides which incoming messages run, by where the client stands in a graph of protocol states.
 * BuildProtocolGraph creates the states with their sub-states and filters, joins them and starts
 * at the login; until it has run, the functions that move the position return false. Dispatch
 * takes a message to a state or one of its children, whose current sub-state supplies the handler
 * that runs accepted ids. Moving to another state or sub-state therefore changes the filter for
 * the messages that follow.
 */
#include "game/protocol/state_graph.h"

#include "game/protocol/message.h"
#include "game/protocol/msg_login.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "game/protocol/msg_tournament.h"
#include "game/protocol/process_states.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace snMsg {

State* currentState = nullptr;

// Inserting at the upper bound keeps the ids sorted whatever order they come in, which the binary
// search in Accepts relies on. An id added twice is stored twice and still matches.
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

// The current sub-state is set along with the default, so a fresh state can filter messages at
// once. With null here, Dispatch and ChangeSubState return false.
void State::SetDefaultSubState(SubState* subState)
{
    default_ = subState;
    current_ = subState;
}

// A second child with the same id is ignored, because emplace keeps the first. The club's and the
// table's chats share an id but have different parents, so they do not collide.
void State::AddChild(State* child)
{
    children_.emplace(child->GetId(), child);
}

void State::LinkStates(State* a, State* b)
{
    a->linked_[b->GetId()] = b;
    b->linked_[a->GetId()] = a;
}

// Looks one level down: -1 or the state's own id gives the state itself, another id must be a
// direct child. From the club, 4 finds its chat, but 3 gives null, since the table is linked and
// not a child.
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

// The move must follow a link of the current sub-state; otherwise nothing changes. Asking for the
// sub-state already current fails too, unless it was linked to itself.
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

// The target's own sub-state picks the filter, so a chat message is judged by the chat's list
// whatever the table is doing. False means the message did not run, whichever step refused it.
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

const Ids kLoginMain = {TextMessage::kId, StateChangeMessage::kId, DisconnectMessage::kId,
                     SummonPlayerMessage::kId, PlayersNameMessage::kId, PhysSyncMessage::kId};

// Of the lobby's four lists only kLobbyMain has StateChangeMessage, so the lobby refuses one while
// it waits for data, idles or loads a picture.
const Ids kLobbyData = {TextMessage::kId, SubStateChangeMessage::kId, DisconnectMessage::kId,
                     ClubsInfoMessage::kId, SummonPlayerMessage::kId};
const Ids kLobbyIdle = {TextMessage::kId, SubStateChangeMessage::kId, SummonPlayerMessage::kId};
const Ids kLobbyPicture = {TextMessage::kId, SubStateChangeMessage::kId, ClubIconMessage::kId,
                     SummonPlayerMessage::kId};
const Ids kLobbyMain = {TextMessage::kId, StateChangeMessage::kId, SubStateChangeMessage::kId,
                     DisconnectMessage::kId, ClubsInfoMessage::kId, SummonPlayerMessage::kId,
                     InviteRequestMessage::kId, TrnLoginRequestMessage::kId, SummonClubNameMessage::kId};

const Ids kClubData = {TextMessage::kId, SubStateChangeMessage::kId, DisconnectMessage::kId,
                    ClubFileInfoMessage::kId, SummonPlayerMessage::kId};
const Ids kClubIdle = {TextMessage::kId, SubStateChangeMessage::kId, SummonPlayerMessage::kId};
const Ids kClubPicture = {TextMessage::kId, SubStateChangeMessage::kId, ClubTextureMessage::kId,
                    SummonPlayerMessage::kId};
const Ids kClubMain = {TextMessage::kId, StateChangeMessage::kId, SubStateChangeMessage::kId,
                    DisconnectMessage::kId, TablesDataMessage::kId, TournamentsDataMessage::kId,
                    PlayersBasicInfoMessage::kId, NewsTextMessage::kId, SummonPlayerMessage::kId,
                    Top10Message::kId, InviteRequestMessage::kId, TrnLadderMessage::kId};
const Ids kClubGameSettings = {TextMessage::kId, StateChangeMessage::kId, SubStateChangeMessage::kId,
                    DisconnectMessage::kId};

// The wait for the opponent filters as the start of the frame does.
const Ids kTableStartFrame = {TextMessage::kId, StateChangeMessage::kId, SubStateChangeMessage::kId,
                     DisconnectMessage::kId, GameSettingsMessage::kId, RemovePlayerMessage::kId,
                     GameStartMessage::kId, GameScoreMessage::kId, CorrectBallsDataMessage::kId,
                     GameRemovePlayerMessage::kId, GameAddPlayerMessage::kId, GameClearPlayersMessage::kId,
                     GameActivePlayerMessage::kId, GameTableTapMessage::kId, GamePlayersNumMessage::kId,
                     PlayerDropRequestMessage::kId, GameBallOnTypeMessage::kId, FramesCountMessage::kId,
                     GameFreeballMessage::kId, GameShowJoinPanelMessage::kId, KickListMessage::kId,
                     InviteRequestMessage::kId, GameShotTimeEndRequestMessage::kId, CurrBreakMessage::kId,
                     TableTapIndexMessage::kId, GameShotStartMessage::kId};
const Ids kTableShotMode = {TextMessage::kId, StateChangeMessage::kId, SubStateChangeMessage::kId,
                     DisconnectMessage::kId, RemovePlayerMessage::kId, CorrectBallsDataMessage::kId,
                     GameRemovePlayerMessage::kId, GameAddPlayerMessage::kId, GameActivePlayerMessage::kId,
                     GameTableTapMessage::kId, PlayerDropRequestMessage::kId, GameFreeballMessage::kId,
                     GameShowJoinPanelMessage::kId, KickListMessage::kId, GameShotTimeEndRequestMessage::kId,
                     TableTapIndexMessage::kId, GameShotStartMessage::kId, FrameEndMessage::kId};
const Ids kTableWatchMode = {TextMessage::kId, StateChangeMessage::kId, SubStateChangeMessage::kId,
                     DisconnectMessage::kId, RemovePlayerMessage::kId, CorrectBallsDataMessage::kId,
                     GameRemovePlayerMessage::kId, GameAddPlayerMessage::kId, GameActivePlayerMessage::kId,
                     GameMovedBallMessage::kId, GameTableTapMessage::kId, PlayerDropRequestMessage::kId,
                     GameFreeballMessage::kId, GameShowJoinPanelMessage::kId, KickListMessage::kId,
                     InviteRequestMessage::kId, GameShotTimeEndRequestMessage::kId, TableTapIndexMessage::kId,
                     GameShotStartMessage::kId, FrameEndMessage::kId, CueDataMessage::kId};
// The one list with GameShotDataMessage: the table has to be in kSubShotPlayed before the shot
// record is dispatched, or it is refused.
const Ids kTableShotPlayed = {TextMessage::kId, StateChangeMessage::kId, SubStateChangeMessage::kId,
                      DisconnectMessage::kId, RemovePlayerMessage::kId, GameScoreMessage::kId,
                      GameShotDataMessage::kId, CorrectBallsDataMessage::kId, GameRemovePlayerMessage::kId,
                      GameAddPlayerMessage::kId, GameActivePlayerMessage::kId, GameTableTapMessage::kId,
                      PlayerDropRequestMessage::kId, GameBallOnTypeMessage::kId, FramesCountMessage::kId,
                      MissedBookedRequestMessage::kId, MissedBookedResponseMessage::kId,
                      GameFreeballMessage::kId, GameShowJoinPanelMessage::kId, InviteRequestMessage::kId,
                      GameShotTimeEndRequestMessage::kId, CurrBreakMessage::kId, TableTapIndexMessage::kId,
                      GameShotStartMessage::kId, FrameEndMessage::kId};
const Ids kTableRerack = {TextMessage::kId, SubStateChangeMessage::kId, DisconnectMessage::kId,
                      RemovePlayerMessage::kId, GameRemovePlayerMessage::kId, GameAddPlayerMessage::kId,
                      PlayerDropRequestMessage::kId, RerackRequestMessage::kId, GameShowJoinPanelMessage::kId,
                      TableTapIndexMessage::kId, FrameEndMessage::kId};
const Ids kTableGameEnd = {TextMessage::kId, StateChangeMessage::kId, SubStateChangeMessage::kId,
                      DisconnectMessage::kId, GameRemovePlayerMessage::kId, GameAddPlayerMessage::kId,
                      GameTableTapMessage::kId, FramesCountMessage::kId, GameShowJoinPanelMessage::kId,
                      TableTapIndexMessage::kId};

const Ids kChatMain = {DisconnectMessage::kId, ChatTextMessage::kId, ChatSystemMessage::kId,
                    PrivateMessage::kId};

// Until a SubStateChangeMessage moves the player list to kSubMain, its names and updates are
// refused.
const Ids kPlayersData = {SubStateChangeMessage::kId};
const Ids kPlayersMain = {SubStateChangeMessage::kId, PlayersBasicInfoMessage::kId, AddPlayerMessage::kId,
                       RemovePlayerMessage::kId, UpdatePlayerMessage::kId, BuddyListMessage::kId,
                       FullInfoMessage::kId, GameRemoveSpectatorMessage::kId};

// The sub-state links, a -> each of bs.
struct Link {
    int32_t from;
    Ids to;
};
// Links run one way, so a pair that can go back and forth stands in two rows. From kSubShotMode
// (8) to kSubWatchMode (9) there is no direct link; the way leads through kSubShotPlayed (10),
// kSubRerack (11) or kSubGameEnd (12).
const Link kTableLinks[] = {
    {kSubStartFrame, {kSubWaitOpponent, kSubShotMode, kSubWatchMode, kSubShotPlayed}},
    {kSubWaitOpponent, {kSubStartFrame, kSubShotMode, kSubWatchMode, kSubShotPlayed}},
    {kSubShotMode, {kSubShotPlayed, kSubRerack, kSubGameEnd}},
    {kSubWatchMode, {kSubShotPlayed, kSubRerack, kSubGameEnd}},
    {kSubShotPlayed, {kSubStartFrame, kSubWaitOpponent, kSubShotMode, kSubWatchMode, kSubGameEnd}},
    {kSubRerack, {kSubStartFrame, kSubShotMode, kSubWatchMode, kSubGameEnd}},
    {kSubGameEnd, {kSubStartFrame, kSubShotMode, kSubWatchMode}},
};

// One sub-state of a state: its id and its filter.
struct SubStateRow {
    int32_t id;
    const Ids* accepted;
};

// Owns every state; the links between states, the children and currentState only refer to them.
// The vector holds unique_ptrs, so its growth moves the pointers and leaves the states where they
// are.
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
    // The first row is read without a check, so the list of rows must not be empty. For the lobby
    // this makes kSubStateData both default and current.
    state->SetDefaultSubState(state->FindSubState(subStates.begin()->id));
    return state;
}

// Sub-state a must exist, because its pointer is used directly; a missing b is ignored by
// SubState::LinkBothWays.
void LinkBothWays(State* state, int32_t a, int32_t b)
{
    state->FindSubState(a)->LinkBothWays(state->FindSubState(b));
}

} // namespace

void BuildProtocolGraph()
{
    // Cleared first, because the next line destroys the states it may point to. Pointers kept
    // elsewhere from an earlier build are dead from there on.
    currentState = nullptr;
    Graph().clear();

    State* login = MakeState(kProcessLogin, {{kSubMain, &kLoginMain}});
    State* lobby = MakeState(kProcessLobby, {{kSubStateData, &kLobbyData}, {kSubIdle, &kLobbyIdle},
                                             {kSubPicture, &kLobbyPicture}, {kSubMain, &kLobbyMain}});
    State* club = MakeState(kProcessClub, {{kSubStateData, &kClubData}, {kSubIdle, &kClubIdle},
                                           {kSubPicture, &kClubPicture}, {kSubMain, &kClubMain},
                                           {kSubGameSettings, &kClubGameSettings}});
    State* table = MakeState(kProcessGame, {{kSubStartFrame, &kTableStartFrame}, {kSubWaitOpponent, &kTableStartFrame},
                                            {kSubShotMode, &kTableShotMode}, {kSubWatchMode, &kTableWatchMode},
                                            {kSubShotPlayed, &kTableShotPlayed}, {kSubRerack, &kTableRerack},
                                            {kSubGameEnd, &kTableGameEnd}});
    // The two chat states share an id but keep separate sub-states, while the club and the table
    // share the one players state, so its current sub-state is the same seen from either.
    State* clubChat = MakeState(kProcessChat, {{kSubMain, &kChatMain}});
    State* tableChat = MakeState(kProcessChat, {{kSubMain, &kChatMain}});
    State* players = MakeState(kProcessPlayers, {{kSubStateData, &kPlayersData}, {kSubMain, &kPlayersMain}});

    // The states form a chain of login, lobby, club and table, and EnterLinkedState moves one step
    // along it: from the lobby, a request for the login or the club succeeds and one for the table
    // fails.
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

    // One way only: ChangeSubState cannot take the lobby back from kSubMain to kSubStateData;
    // entering the lobby anew through EnterLinkedState resets it.
    lobby->FindSubState(kSubStateData)->LinkTo(lobby->FindSubState(kSubMain));
    LinkBothWays(club, kSubStateData, kSubMain);
    LinkBothWays(club, kSubGameSettings, kSubMain);
    for (const Link& link : kTableLinks) {
        for (int32_t to : link.to)
            table->FindSubState(link.from)->LinkTo(table->FindSubState(to));
    }
    LinkBothWays(players, kSubStateData, kSubMain);

    currentState = login;
}

// An unlinked or unknown id leaves the position as it was. On success the entered state starts
// from its default sub-state, so coming back from the table to the club begins at kSubStateData
// again.
bool EnterLinkedState(int32_t stateId)
{
    State* next = currentState ? currentState->FindLinked(stateId) : nullptr;
    if (!next)
        return false;
    currentState = next;
    next->ResetToDefaultSubState();
    return true;
}

// Reaches the current state or a direct child without moving the position. At the club, target 5
// with sub-state 0 takes the player list from kSubStateData to kSubMain; repeating the call at
// once returns false.
bool ChangeSubStateOf(int32_t targetState, int32_t subStateId)
{
    State* state = currentState ? currentState->FindChild(targetState) : nullptr;
    return state && state->ChangeSubState(subStateId);
}

// Jumps past the links, so it works from the lobby, two steps from the table. Unlike
// EnterLinkedState it does not reset the sub-state: the table goes on in the one it last had.
bool SummonToGameTable()
{
    State* table = currentState ? currentState->GetGameTableState() : nullptr;
    if (!table)
        return false;
    currentState = table;
    return true;
}

} // namespace snMsg
