// The event list: appending from the pools, finding by sender and code, the owner's loop,
// and the code table; the events sent down a tree.
#include "base/xFixedPool.h"
#include "engine/anim/zoLinearAnim.h"
#include "ui/uiEvent.h"
#include "ui/uiWindow.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace ui;

// Checks how events are queued, searched, consumed and looked up, and how one travels through a
// small window tree. Sender is a stand-alone object whose address serves as an event's origin; it
// handles nothing. Event initialisers read id, a second value that is 0 throughout, code and
// sender. The list tests build their own EventList, so nothing carries over between them.
struct Sender : BaseObject {
    bool HandleEvent(const Event&) override { return false; }
};

TEST(EventList, FindEventBySenderAndCodeTable)
{
    Sender s1, s2;
    struct Case {
        const char* name;
        BaseObject* sender;
        int32_t code;
        // Removal happens only on a match: the rows that ask for it without one still leave four
        // events.
        bool remove;
        BaseObject* found;
        size_t left;
    } cases[] = {
        {"any sender: the first of the code", nullptr, 4, false, &s2, 4},
        {"the given sender", &s1, 4, false, &s1, 4},
        {"no such code", nullptr, 99, true, nullptr, 4},
        {"no such sender", &s2, 13, true, nullptr, 4},
        {"removed", &s1, 13, true, &s1, 3},
    };
    // The list is rebuilt for each row. For code 4, a null sender stops at event 2 from s2, while
    // s1 passes over that one and stops at event 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventList list;
        Append(list, {1, 0, 13, &s1});
        Append(list, {2, 0, 4, &s2});
        Append(list, {3, 0, 4, &s1});
        Append(list, {4, 0, 9, nullptr});
        EXPECT_EQ(FindEvent(list, c.sender, c.code, c.remove), c.found);
        EXPECT_EQ(list.size(), c.left);
    }
}

TEST(EventList, FindEventWithRemoveWalksTheEventsOfACode)
{
    Sender s1, s2;
    EventList list;
    Append(list, {1, 0, 21, &s1});
    Append(list, {2, 0, 13, &s1});
    Append(list, {3, 0, 21, &s2});
    // Removing each match lets repeated calls walk the events of one code in order, until null
    // says there are no more; the event of code 13 in between is untouched.
    EXPECT_EQ(FindEvent(list, nullptr, 21, true), &s1);
    EXPECT_EQ(FindEvent(list, nullptr, 21, true), &s2);
    EXPECT_EQ(FindEvent(list, nullptr, 21, true), nullptr);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().id, 2);
    EXPECT_EQ(FindEventByCode(list, 13), list.begin());
    EXPECT_EQ(FindEventByCode(list, 21), list.end());
}

TEST(EventList, TheOwnersLoopStopsAtMinusOneAndEmptiesTheList)
{
    struct Case {
        // The handler returns -1 at this id. No event has id -1, so the first row runs through all
        // three.
        int32_t stopAt;
        std::vector<int32_t> handled;
    } cases[] = {{-1, {1, 2, 3}}, {1, {1}}, {2, {1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        EventList list;
        for (int32_t id : {1, 2, 3})
            Append(list, {id, 0, kEventPress, nullptr});
        std::vector<int32_t> handled;
        ProcessEvents(list, [&](const Event& e) {
            handled.push_back(e.id);
            // Removing events not read yet leaves the rest in order.
            return e.id == c.stopAt ? -1 : 0;
        });
        EXPECT_EQ(handled, c.handled);
        // The list ends up empty even after an early stop: with stopAt 2, event 3 is never handled
        // but is dropped all the same.
        EXPECT_TRUE(list.empty());
    }
}

TEST(EventList, NodesComeFromThePools)
{
    // The count covers the whole process, so only the growth over this starting value means
    // anything.
    const int64_t before = x::FixedPool::LiveChunks();
    {
        EventList list;
        for (int i = 0; i < 100; ++i)
            Append(list, {i, 0, kEventMouseOver, nullptr});
        // Checked inside the scope, while the list still holds its nodes.
        EXPECT_GT(x::FixedPool::LiveChunks(), before);
    }
}

TEST(EventList, TheCodeTableHoldsEveryCodeOnceInOrder)
{
    int32_t count = 0;
    const EventCodeInfo* codes = GetEventCodes(count);
    ASSERT_EQ(count, 24);
    std::set<std::u16string> names;
    for (int32_t i = 0; i < count; ++i) {
        // Comparing addresses shows that the lookup returns the table's own entry and not a copy.
        EXPECT_EQ(FindEventCode(codes[i].code), &codes[i]);
        if (i > 0) {
            // Strictly rising codes also rule out a repeated one.
            EXPECT_LT(codes[i - 1].code, codes[i].code);
        }
        names.insert(codes[i].name);
    }
    EXPECT_EQ(names.size(), size_t(count));
    EXPECT_EQ(codes[0].code, 4);
    EXPECT_EQ(codes[count - 1].code, 32);
    // The range 4 to 32 has 29 numbers for 24 entries, so there are gaps: 8, 23 and 26 are inside
    // it, the rest of these lie outside.
    for (int32_t missing : {0, 3, 8, 23, 26, 33, -1})
        EXPECT_EQ(FindEventCode(missing), nullptr) << missing;
    EXPECT_EQ(FindEventCode(kEventPlayAnimation)->path, EventPath::Down);
    EXPECT_EQ(FindEventCode(kEventPress)->id, EventId::WindowId);
}

// Code 10 sent down a subtree plays the animation of that number where there is one.
TEST(EventList, PlayAnimationTravelsDownAndOtherCodesAreRefused)
{
    x::H<Window> root(new Window), child(new Window), sibling(new Window);
    root->AddChild(child.GetPtr());
    root->AddChild(sibling.GetPtr());
    x::H<zo::Anim<int32_t>> blink(new zo::LinearAnim<int32_t>);
    ASSERT_NE(blink, nullptr);
    // The only animation gets index 0, which is the number the events below carry as their id.
    child->visible.GetAnims().push_back(blink);
    EXPECT_TRUE(child->HandleEvent({0, 0, kEventPlayAnimation, nullptr}));
    EXPECT_EQ(child->visible.GetCurrentAnim(), 0);
    // Stopping in between means the next check sees a new start and not the animation still
    // running.
    child->visible.Stop();
    EXPECT_FALSE(child->HandleEvent({0, 0, kEventRadioReset, nullptr}));
    root->PropagateEvent({0, 0, kEventPlayAnimation, nullptr});
    EXPECT_EQ(child->visible.GetCurrentAnim(), 0);
    EXPECT_EQ(root->visible.GetCurrentAnim(), -1) << "no animation of that number";
    child->visible.Stop();
    // Sent from the sibling, the event has to reach the child beside it.
    sibling->SendToSiblings({0, 0, kEventPlayAnimation, nullptr});
    EXPECT_EQ(child->visible.GetCurrentAnim(), 0);
}

} // namespace
