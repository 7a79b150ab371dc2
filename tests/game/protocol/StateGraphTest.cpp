#include "engine/net/zoSystemMessages.h"
#include "game/protocol/catalogue.h"
#include "game/protocol/state_graph.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

namespace {

using namespace snMsg;
using Ids = std::vector<int32_t>;

// The filters exactly as the protocol lists them: (state, sub-state) -> accepted ids.
const Ids kTableShared = {300, 302, 303, 304, 321, 328, 330, 332, 334, 337, 338, 339, 341,
                          343, 360, 362, 364, 365, 372, 373, 376, 378, 385, 388, 389, 392};
const std::map<std::pair<int, int>, Ids> kFilters = {
    {{0, 0}, {300, 302, 304, 353, 357, 387}},
    {{1, 2}, {300, 303, 304, 307, 353}},
    {{1, 3}, {300, 303, 353}},
    {{1, 4}, {300, 303, 311, 353}},
    {{1, 0}, {300, 302, 303, 304, 307, 353, 378, 380, 390}},
    {{2, 2}, {300, 303, 304, 315, 353}},
    {{2, 3}, {300, 303, 353}},
    {{2, 4}, {300, 303, 316, 353}},
    {{2, 0}, {300, 302, 303, 304, 318, 320, 325, 348, 353, 354, 378, 382}},
    {{2, 5}, {300, 302, 303, 304}},
    {{3, 6}, kTableShared},
    {{3, 7}, kTableShared},
    {{3, 8}, {300, 302, 303, 304, 328, 334, 337, 338, 341, 343, 362, 372, 373, 376, 385, 389, 392, 393}},
    {{3, 9}, {300, 302, 303, 304, 328, 334, 337, 338, 341, 342, 343, 362, 372, 373, 376, 378, 385, 389, 392, 393, 395}},
    {{3, 10}, {300, 302, 303, 304, 328, 332, 333, 334, 337, 338, 341, 343, 362, 364, 365, 366, 367, 372, 373, 378, 385,
               388, 389, 392, 393}},
    {{3, 11}, {300, 303, 304, 328, 337, 338, 362, 370, 373, 389, 393}},
    {{3, 12}, {300, 302, 303, 304, 337, 338, 343, 365, 373, 389}},
    {{4, 0}, {304, 345, 346, 361}},
    {{5, 2}, {303}},
    {{5, 0}, {303, 325, 327, 328, 329, 351, 359, 391}},
};

// (state, sub-state) -> the sub-states that may follow.
const std::map<std::pair<int, int>, std::set<int>> kLinks = {
    {{0, 0}, {}},
    {{1, 2}, {0}}, {{1, 3}, {}}, {{1, 4}, {}}, {{1, 0}, {}},
    {{2, 2}, {0}}, {{2, 3}, {}}, {{2, 4}, {}}, {{2, 0}, {2, 5}}, {{2, 5}, {0}},
    {{3, 6}, {7, 8, 9, 10}}, {{3, 7}, {6, 8, 9, 10}}, {{3, 8}, {10, 11, 12}}, {{3, 9}, {10, 11, 12}},
    {{3, 10}, {6, 7, 8, 9, 12}}, {{3, 11}, {6, 8, 9, 12}}, {{3, 12}, {6, 8, 9}},
    {{4, 0}, {}},
    {{5, 2}, {0}}, {{5, 0}, {2}},
};

class ProtocolGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildProtocolGraph();
        for (const CatalogueEntry& entry : Catalogue()) {
            SetReaction(entry.id, [this](Message& m) { ran_.push_back(m.GetType()); });
        }
    }
    void TearDown() override { ClearReactions(); }

    // The states reachable from the login state, each once (the player list hangs below two).
    std::vector<State*> AllStates()
    {
        std::vector<State*> states;
        std::deque<State*> queue = {currentState};
        while (!queue.empty()) {
            State* s = queue.front();
            queue.pop_front();
            if (std::find(states.begin(), states.end(), s) != states.end())
                continue;
            states.push_back(s);
            for (auto& [id, linked] : s->GetLinked())
                queue.push_back(linked);
            for (auto& [id, child] : s->GetChildren())
                queue.push_back(child);
        }
        return states;
    }

    // Walks the links of the state's sub-states to the wanted one.
    static void MoveTo(State* state, int32_t wanted)
    {
        std::map<int32_t, int32_t> cameFrom;
        std::deque<int32_t> queue = {state->GetCurrentSubState()->GetId()};
        cameFrom[queue.front()] = queue.front();
        while (!queue.empty() && !cameFrom.count(wanted)) {
            SubState* s = state->FindSubState(queue.front());
            queue.pop_front();
            for (auto& [id, next] : s->GetLinks()) {
                if (cameFrom.emplace(id, s->GetId()).second)
                    queue.push_back(id);
            }
        }
        ASSERT_TRUE(cameFrom.count(wanted)) << "no way to sub-state " << wanted;
        std::vector<int32_t> path;
        for (int32_t at = wanted; at != cameFrom[at]; at = cameFrom[at])
            path.insert(path.begin(), at);
        for (int32_t step : path)
            ASSERT_TRUE(state->ChangeSubState(step));
    }

    static void GoToState(int32_t state)
    {
        BuildProtocolGraph();
        for (int32_t next = 1; next <= state; ++next)
            ASSERT_TRUE(EnterLinkedState(next));
    }

    bool Ran(uint32_t id, int32_t target)
    {
        ran_.clear();
        x::H<Message> m(FindCatalogueEntry(id)->make());
        m->targetState = target;
        const bool dispatched = currentState->Dispatch(m.Get());
        EXPECT_EQ(dispatched, !ran_.empty());
        return dispatched && ran_ == std::vector<uint32_t>{id};
    }

    std::vector<uint32_t> ran_;
};

TEST_F(ProtocolGraph, FiltersAndLinksAsListed)
{
    const std::vector<State*> all = AllStates();
    ASSERT_EQ(all.size(), 7u);   // two chat copies, one player list below two states
    std::map<int32_t, State*> byId;   // the chat id names the first copy met
    for (State* state : all)
        byId.emplace(state->GetId(), state);
    State* club = byId.at(2);
    State* table = byId.at(3);
    std::map<std::pair<int, int>, int> seen;
    for (State* state : all) {
        // Nobody is summoned to a table before logging in.
        EXPECT_EQ(state->GetGameTableState(), state->GetId() == 0 ? nullptr : table);
        for (auto& [id, sub] : state->GetSubStates()) {
            const std::pair<int, int> key = {state->GetId(), id};
            SCOPED_TRACE(testing::Message() << "state " << key.first << " sub-state " << key.second);
            ++seen[key];
            ASSERT_TRUE(kFilters.count(key));
            EXPECT_EQ(sub->GetHandler()->GetAccepted(), kFilters.at(key));
            std::set<int> links;
            for (auto& [to, target] : sub->GetLinks())
                links.insert(to);
            EXPECT_EQ(links, kLinks.at(key));
        }
        const int defaults[] = {0, 2, 2, 6, 0, 2};
        EXPECT_EQ(state->GetDefaultSubState()->GetId(), defaults[state->GetId()]) << state->GetId();
        EXPECT_EQ(state->GetCurrentSubState(), state->GetDefaultSubState());
    }
    EXPECT_EQ(seen.size(), kFilters.size());
    EXPECT_EQ(seen[std::make_pair(4, 0)], 2);   // two chat states with equal lists

    EXPECT_NE(club->FindChild(4), table->FindChild(4));
    EXPECT_EQ(club->FindChild(5), table->FindChild(5));
    EXPECT_EQ(club->GetChildren().size(), 2u);
    EXPECT_EQ(table->GetChildren().size(), 2u);
    EXPECT_EQ(byId.at(0)->FindChild(4), nullptr);
    EXPECT_EQ(byId.at(0)->FindLinked(1), byId.at(1));
    EXPECT_EQ(byId.at(1)->FindLinked(0), byId.at(0));
    EXPECT_EQ(club->FindLinked(3), table);
    EXPECT_EQ(byId.at(0)->FindLinked(2), nullptr);
    EXPECT_EQ(currentState, byId.at(0));
    // Each state has its own handler objects.
    EXPECT_NE(table->FindSubState(6)->GetHandler(), table->FindSubState(7)->GetHandler());
}

TEST_F(ProtocolGraph, DispatchEdgeCases)
{
    const struct {
        int32_t state, subState;
        int32_t child, childSubState;   // -1: no child state is moved
        uint32_t id;
        int32_t target;
        bool ran;
    } cases[] = {
        {0, 0, -1, -1, 300, -1, true},
        {0, 0, -1, -1, 300, 0, true},
        {0, 0, -1, -1, 345, 4, false},   // the login state has no children
        {0, 0, -1, -1, 307, -1, false},
        {0, 0, -1, -1, 300, 1, false},   // linked is not a child
        {0, 0, -1, -1, 387, -1, true},
        {1, 2, -1, -1, 302, -1, false},
        {1, 0, -1, -1, 302, -1, true},
        {1, 0, -1, -1, 390, 1, true},
        {2, 0, -1, -1, 345, 4, true},    // the club's chat
        {2, 0, -1, -1, 345, -1, false},
        {2, 0, 5, 2, 325, 5, false},     // the player list still at 2
        {2, 0, 5, 0, 325, 5, true},
        {2, 0, -1, -1, 325, -1, true},
        {2, 5, -1, -1, 318, -1, false},
        {2, 0, -1, -1, 333, 3, false},   // the game table is linked, not a child
        {3, 6, -1, -1, 345, 4, true},    // the table's own chat
        {3, 6, -1, -1, 333, -1, false},
        {3, 7, -1, -1, 392, -1, true},
        {3, 9, -1, -1, 395, -1, true},
        {3, 10, -1, -1, 395, -1, false},
        {3, 10, -1, -1, 333, -1, true},
        {3, 11, -1, -1, 370, -1, true},
        {3, 11, -1, -1, 302, -1, false},
        {3, 12, 5, 0, 391, 5, true},
        {3, 12, -1, -1, 391, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << "/" << c.subState << " id " << c.id << " target "
                                        << c.target);
        GoToState(c.state);
        MoveTo(currentState, c.subState);
        if (c.child >= 0)
            MoveTo(currentState->FindChild(c.child), c.childSubState);
        EXPECT_EQ(Ran(c.id, c.target), c.ran);
    }
}

TEST_F(ProtocolGraph, SystemMessagesAreNeverAccepted)
{
    for (int32_t state = 0; state <= 3; ++state) {
        GoToState(state);
        x::H<zo::NetMsg::Message> lost(new zo::NetMsg::ConnectionLost);
        EXPECT_FALSE(currentState->Dispatch(lost.Get()));
        EXPECT_TRUE(ran_.empty());
    }
}

TEST_F(ProtocolGraph, StateMoves)
{
    // Not linked: login to club changes nothing, nor does a summon before any login.
    EXPECT_FALSE(EnterLinkedState(2));
    EXPECT_FALSE(SummonToGameTable());
    EXPECT_EQ(currentState->GetId(), 0);
    ASSERT_TRUE(EnterLinkedState(1));

    // In the lobby, 3 and 4 can never be entered; 2 -> 0 can, and 0 leads nowhere.
    EXPECT_FALSE(ChangeSubStateOf(-1, 3));
    EXPECT_FALSE(ChangeSubStateOf(-1, 4));
    EXPECT_TRUE(ChangeSubStateOf(-1, 0));
    EXPECT_FALSE(ChangeSubStateOf(-1, 2));
    EXPECT_FALSE(ChangeSubStateOf(-1, 0));   // 0 links nowhere, not even to itself

    // Summoned from the club, the table comes up at 6 the first time.
    ASSERT_TRUE(EnterLinkedState(2));
    EXPECT_TRUE(SummonToGameTable());
    EXPECT_EQ(currentState->GetId(), 3);
    EXPECT_EQ(currentState->GetCurrentSubState()->GetId(), 6);

    // 8 -> 9 is refused; 8 -> 10 -> 9 is not.
    EXPECT_TRUE(ChangeSubStateOf(-1, 8));
    EXPECT_FALSE(ChangeSubStateOf(3, 9));
    EXPECT_TRUE(ChangeSubStateOf(3, 10));
    EXPECT_TRUE(ChangeSubStateOf(3, 9));
    EXPECT_FALSE(ChangeSubStateOf(7, 0));   // no state 7 below the table

    // Back to the club and summoned again: the sub-state it had when it was left.
    ASSERT_TRUE(EnterLinkedState(2));
    EXPECT_TRUE(SummonToGameTable());
    EXPECT_EQ(currentState->GetCurrentSubState()->GetId(), 9);
    // A state change resets it to its default.
    ASSERT_TRUE(EnterLinkedState(2));
    ASSERT_TRUE(EnterLinkedState(3));
    EXPECT_EQ(currentState->GetCurrentSubState()->GetId(), 6);

    // The player list below the table moves independently.
    EXPECT_TRUE(ChangeSubStateOf(5, 0));
    EXPECT_EQ(currentState->FindChild(5)->GetCurrentSubState()->GetId(), 0);

    currentState = nullptr;
    EXPECT_FALSE(EnterLinkedState(1));
    EXPECT_FALSE(ChangeSubStateOf(-1, 0));
    EXPECT_FALSE(SummonToGameTable());
}

TEST(MessageHandler, KeepsIdsSortedAndRunsOnlyAccepted)
{
    x::H<MessageHandler> handler(new MessageHandler);
    for (int32_t id : {345, 300, 320})
        handler->Accept(id);
    EXPECT_EQ(handler->GetAccepted(), (Ids{300, 320, 345}));
    int runs = 0;
    SetReaction(345, [&](Message&) { ++runs; });
    x::H<Message> chat(FindCatalogueEntry(345)->make());
    x::H<Message> text(FindCatalogueEntry(301)->make());
    EXPECT_TRUE(handler->Process(*chat));
    EXPECT_FALSE(handler->Process(*text));
    EXPECT_EQ(runs, 1);
    ClearReactions();
    // Without a reaction an accepted message still counts as handled, and does nothing.
    EXPECT_TRUE(handler->Process(*chat));
    EXPECT_EQ(runs, 1);
}

} // namespace
