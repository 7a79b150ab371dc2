/*
 * Checks who an event calls, in what order, and what happens when connections change while it
 * fires. Receivers append a line to one global log, and the tests compare that log with the
 * expected sequence. The order follows the creation of the receivers and then the order of
 * connection, so the order in which the tests declare their objects matters.
 */
#include "base/xEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;

// The two callbacks that change connections use the event and other pointers unchecked, so a test
// sets these before it fires.
struct Receiver : x::RefCount {
    explicit Receiver(std::string n) : name(std::move(n)) {}
    void OnA() { gCalls.push_back(name + ".a"); }
    void OnB() { gCalls.push_back(name + ".b"); }
    void OnValue(int v) { gCalls.push_back(name + "=" + std::to_string(v)); }
    void DisconnectSelf() { gCalls.push_back(name + ".self"); event->Disconnect(this, &Receiver::DisconnectSelf); }
    void ConnectOther() { gCalls.push_back(name + ".connect"); event->Connect(other, &Receiver::OnA); }
    std::string name;
    x::Event<>* event = nullptr;
    Receiver* other = nullptr;
};

class EventTest : public ::testing::Test {
protected:
    // The log is global and outlives a test, so it has to be emptied before the next.
    void SetUp() override { gCalls.clear(); }
};

TEST_F(EventTest, EmptyEventFiresWithoutEffect)
{
    x::Event<> e;
    e.Fire();
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(EventTest, ReceiversAreCalledInCreationOrderThenConnectionOrder)
{
    Receiver first("first"), second("second");
    x::Event<> e;
    // second is connected first but was created later, so both calls to first come before it.
    e.Connect(&second, &Receiver::OnA);
    e.Connect(&first, &Receiver::OnB);
    e.Connect(&first, &Receiver::OnA);
    e.Connect(&first, &Receiver::OnB);   // already there: stays once
    e.Fire();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"first.b", "first.a", "second.a"}));
}

TEST_F(EventTest, SelfDisconnectDuringFireIsCalledThisPassOnly)
{
    Receiver r("r");
    x::Event<> e;
    r.event = &e;
    e.Connect(&r, &Receiver::DisconnectSelf);
    e.Connect(&r, &Receiver::OnA);
    // The handler removes itself in mid-walk, yet the walk goes on to r.a. The second pass finds
    // r.a alone.
    e.Fire();
    e.Fire();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.self", "r.a", "r.a"}));
}

TEST_F(EventTest, DisconnectedDuringTheWalkIsStillCalledWhenReached)
{
    struct Killer : x::RefCount {
        void Kill() { gCalls.push_back("kill"); event->Disconnect(victim, &Receiver::OnA); }
        x::Event<>* event;
        Receiver* victim;
    };
    // Created before the victim, so it is walked first and disconnects the victim while that call
    // is still pending. The victim is called once more and is gone in the second pass.
    Killer k;
    Receiver victim("victim");
    x::Event<> e;
    k.event = &e;
    k.victim = &victim;
    e.Connect(&k, &Killer::Kill);
    e.Connect(&victim, &Receiver::OnA);
    e.Fire();
    e.Fire();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"kill", "victim.a", "kill"}));
}

TEST_F(EventTest, ConnectionsMadeDuringTheWalkRunOnlyIfTheySortAfter)
{
    // The declaration order sets the walk order: early, connector, late.
    Receiver early("early"), connector("connector"), late("late");
    x::Event<> e;
    connector.event = &e;
    e.Connect(&connector, &Receiver::ConnectOther);
    connector.other = &late;    // sorts after the connector: called in this walk
    e.Fire();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"connector.connect", "late.a"}));
    gCalls.clear();
    // The first walk left late connected; without this it would be called again below.
    e.Disconnect(&late, &Receiver::OnA);
    connector.other = &early;   // sorts before: first called next time
    e.Fire();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"connector.connect"}));
}

TEST_F(EventTest, DisconnectingAPairNotConnectedChangesNothing)
{
    Receiver r("r");
    x::Event<int> e;
    e.Disconnect(&r, &Receiver::OnValue);
    e.Connect(&r, &Receiver::OnValue);
    e.Fire(7);
    EXPECT_EQ(gCalls, std::vector<std::string>{"r=7"});
}

TEST_F(EventTest, EnumeratorFiresItsEventForEachVisitedObject)
{
    // A plain struct, not derived from RefCount, can be connected as well.
    struct Counter {
        void Seen(int* v) { sum += *v; }
        int sum = 0;
    } counter;
    x::StdEnumerator<int> en;
    en.event.Connect(&counter, &Counter::Seen);
    int a = 2, b = 5;
    en.Visit(&a);
    en.Visit(&b);
    EXPECT_EQ(counter.sum, 7);
}

} // namespace
