#pragma once
#include "base/xSmartPtr.h"
#include "engine/net/zoNetMessage.h"

#include <cstdint>
#include <map>
#include <vector>

namespace snMsg {

// The client follows the server through a fixed graph of protocol states (login, lobby,
// club, game table, and the chat and player-list states below the club and the table).
// Each state has sub-states, and each sub-state a filter: the ids whose reaction may run
// while it is current. Everything else is dropped without a word.

// The accepted ids, kept in ascending order.
class MessageHandler : public x::RefCount {
public:
    void Accept(int32_t id);
    bool Accepts(int32_t id) const;
    // Runs the message's reaction when its id is accepted.
    bool Process(zo::NetMsg::Message& message) const;
    const std::vector<int32_t>& GetAccepted() const { return accepted_; }

private:
    std::vector<int32_t> accepted_;
};

class SubState : public x::RefCount {
public:
    explicit SubState(int32_t id) : id_(id) {}

    void LinkTo(SubState* target);          // target may follow this one; null does nothing
    void LinkBothWays(SubState* other);
    void SetHandler(x::H<MessageHandler> handler) { handler_ = std::move(handler); }

    int32_t GetId() const { return id_; }
    MessageHandler* GetHandler() const { return handler_.GetPtr(); }
    const std::map<int32_t, x::WH<SubState>>& GetLinks() const { return links_; }

private:
    int32_t id_;
    x::H<MessageHandler> handler_;
    std::map<int32_t, x::WH<SubState>> links_;
};

// One protocol state. The graph builder owns every state.
class State {
public:
    explicit State(int32_t id) : id_(id) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    SubState* AddSubState(int32_t id);
    SubState* FindSubState(int32_t id) const;
    void SetDefaultSubState(SubState* subState);   // also makes it current
    void AddChild(State* child);                   // the first child of an id stays
    static void LinkStates(State* a, State* b);
    void SetGameTableState(State* state) { gameTable_ = state; }

    // This state for -1 and for its own id, else the child of that id, else null.
    State* FindChild(int32_t target);
    State* FindLinked(int32_t id) const;
    // Moves to a sub-state that the current one links to; false and no change otherwise.
    bool ChangeSubState(int32_t id);
    // Runs a game message's reaction when its target's current filter accepts it.
    bool Dispatch(zo::NetMsg::Message* message);

    int32_t GetId() const { return id_; }
    SubState* GetCurrentSubState() const { return current_.Get(); }
    SubState* GetDefaultSubState() const { return default_.Get(); }
    void ResetToDefaultSubState() { current_ = default_.Get(); }
    State* GetGameTableState() const { return gameTable_; }
    const std::map<int32_t, State*>& GetChildren() const { return children_; }
    const std::map<int32_t, State*>& GetLinked() const { return linked_; }
    const std::map<int32_t, x::H<SubState>>& GetSubStates() const { return subStates_; }

private:
    std::map<int32_t, x::H<SubState>> subStates_;
    int32_t id_;
    x::WH<SubState> default_;
    x::WH<SubState> current_;
    std::map<int32_t, State*> children_;
    std::map<int32_t, State*> linked_;
    State* gameTable_ = nullptr;
};

// The state messages are dispatched to; null before the graph is built and after the
// network is shut down.
extern State* currentState;

// Builds the whole graph anew, discarding the previous one, and makes the login state
// current with every state at its default sub-state.
void BuildProtocolGraph();

// The moves the server orders. StateChange: to a state linked to the current one, at its
// default sub-state. SubStateChange: within the named state (-1 the current one). Summon:
// to the game table, at the sub-state it had, never from the login state. Each answers
// whether it moved.
bool EnterLinkedState(int32_t stateId);
bool ChangeSubStateOf(int32_t targetState, int32_t subStateId);
bool SummonToGameTable();

} // namespace snMsg
