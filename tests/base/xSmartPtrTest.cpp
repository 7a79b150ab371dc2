/*
 * Checks when the last x::H handle destroys a counted object, and when x::WH weak handles and
 * other registered watchers learn of its end. Probes and watchers append names to a shared log, so
 * a test can compare both the number and the order of events. Handles and watchers share one list
 * per object, told newest first, and may join or leave it even while it is being told.
 */
#include "base/xException.h"
#include "base/xSmartPtr.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records what happens to it, and what its own weak handles read while it dies.
struct Probe : x::RefCount {
    // A null log keeps the destructor silent, for tests that only look at counts or watchers.
    explicit Probe(std::vector<std::string>* log, std::string name = "probe")
        : log_(log), name_(std::move(name)) {}
    // The hook runs in the destructor body, while the members still exist and the RefCount base is
    // still whole. That lets a test take handles or add watchers at the latest moment a derived
    // class can.
    ~Probe() override
    {
        if (log_) log_->push_back("~" + name_);
        if (onDestroy) onDestroy(this);
    }
    std::vector<std::string>* log_;
    std::string name_;
    std::function<void(Probe*)> onDestroy;
};

// A watcher that remembers the order in which it was told.
struct Watcher : x::BasicObject {
    // The log is borrowed and must outlive the watcher, so tests declare it first.
    Watcher(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    void OnObjectDestroyed(x::BasicObject*) override { log_->push_back(name_); }
    std::vector<std::string>* log_;
    std::string name_;
};

TEST(Handle, CountsFromZeroAndDestroysOnLastRelease)
{
    std::vector<std::string> log;
    Probe* p = new Probe(&log);
    EXPECT_EQ(p->GetRefCount(), 0);
    {
        // The count goes 0, 1, 2 and back to 0 at the closing brace. Only the second release
        // destroys the probe, so the log holds one entry.
        x::H<Probe> h(p);
        EXPECT_EQ(p->GetRefCount(), 1);
        x::H<Probe> copy = h;
        EXPECT_EQ(p->GetRefCount(), 2);
    }
    EXPECT_EQ(log, std::vector<std::string>{"~probe"});
}

TEST(Handle, SelfAndSameObjectAssignmentKeepTheCount)
{
    x::H<Probe> a(new Probe(nullptr));
    x::H<Probe> b = a;
    x::H<Probe>& alias = a;
    // b holds its reference throughout, so each of the three assignments must end at 2: whatever a
    // takes it has to give back, also when it is given the raw pointer.
    a = alias;
    EXPECT_EQ(a->GetRefCount(), 2);
    a = b;
    EXPECT_EQ(a->GetRefCount(), 2);
    a = b.GetPtr();
    EXPECT_EQ(a->GetRefCount(), 2);
}

TEST(Handle, NewObjectKeptAliveOnlyByTheOldOneSurvivesAssignment)
{
    std::vector<std::string> log;
    struct Holder : x::RefCount {
        x::H<Probe> inner;
    };
    x::H<Holder> outer(new Holder);
    outer->inner = new Probe(&log, "inner");
    // A handle to the common base, since it has to hold first the Holder and then the Probe.
    x::H<x::RefCount> h(outer.GetPtr());
    Probe* inner = outer->inner.GetPtr();
    outer.Reset();
    // The new object must be taken before the old one is let go: the probe then counts 1, 2, 1. In
    // the other order the holder's end would bring it from 1 to 0 and h would receive a dead
    // object.
    h = inner;   // the holder dies here, and with it its handle to the probe
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(inner->GetRefCount(), 1);
    h.Reset();
    EXPECT_EQ(log, std::vector<std::string>{"~inner"});
}

TEST(Handle, NullAccessIsAnAssertionFailure)
{
    x::H<Probe> h;
    EXPECT_EQ(h.GetPtr(), nullptr);
    try {
        (void)h->GetRefCount();
        FAIL() << "no exception";
    } catch (const x::Exception& e) {
        // With position 0, rfind can match only at the start, so this tests a prefix and leaves
        // the line number in the message open.
        EXPECT_EQ(e.GetText().rfind(u"Debug Assertion Failed (file = xSmartPtr, line = ", 0), 0u);
    }
}

TEST(Handle, HandleTakenInsideTheDestructorDoesNotDestroyAgain)
{
    std::vector<std::string> log;
    Probe* p = new Probe(&log);
    int32_t countInside = 0;
    // When the count is read, twice has come and gone and again remains, which gives the dying
    // mark plus 1. The mark keeps the count away from zero as these handles let go; a count that
    // fell from 1 to 0 here would start the destructor a second time.
    p->onDestroy = [&](Probe* self) {
        x::H<Probe> again(self);
        { x::H<Probe> twice(self); }
        countInside = self->GetRefCount();
    };
    // The temporary handle dies at the end of this statement and takes the probe with it, so p
    // must not be used below.
    x::H<Probe>{p};
    EXPECT_EQ(countInside, x::RefCount::kDyingMark + 1);
    EXPECT_EQ(log.size(), 1u);
}

TEST(WeakHandle, ReadsNullInsideTheDestructorsAndAfter)
{
    std::vector<std::string> log;
    Probe* p = new Probe(&log);
    x::WH<Probe> w1(p), w2(p);
    bool nullInside = false;
    // Both handles must read null already while ~Probe runs. Clearing them in the base destructor
    // alone would be too late, as that runs after this hook.
    p->onDestroy = [&](Probe*) { nullInside = (w1.Get() == nullptr && w2.Get() == nullptr); };
    x::H<Probe> h(p);
    EXPECT_FALSE(w1.IsLost());
    h.Reset();
    EXPECT_TRUE(nullInside);
    EXPECT_EQ(w1.Get(), nullptr);
    EXPECT_TRUE(w1.IsLost());
    EXPECT_TRUE(w2.IsLost());
}

TEST(WeakHandle, NewestWatcherIsToldFirst)
{
    std::vector<std::string> log;
    x::H<Probe> h(new Probe(nullptr));
    Watcher a(&log, "a"), b(&log, "b"), c(&log, "c");
    h->AddWeakRef(&a);
    h->AddWeakRef(&b);
    h->AddWeakRef(&c);
    // The watchers are declared after h and would die before it, so the object has to go here,
    // while they can still be told.
    h.Reset();
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a"}));
}

TEST(WeakHandle, WatcherRegisteredTwiceLeavesCompletely)
{
    std::vector<std::string> log;
    x::H<Probe> h(new Probe(nullptr));
    Watcher a(&log, "a"), b(&log, "b");
    h->AddWeakRef(&a);
    h->AddWeakRef(&b);
    h->AddWeakRef(&a);
    // One call must take out both entries of a. An entry left behind would be told later, perhaps
    // after its watcher is gone.
    h->RemoveWeakRef(&a);
    h.Reset();
    EXPECT_EQ(log, std::vector<std::string>{"b"});
}

TEST(WeakHandle, WatcherJoiningDuringDestructionIsToldToo)
{
    std::vector<std::string> log;
    Probe* p = new Probe(nullptr);
    Watcher late(&log, "late");
    // This joins after the point where weak handles already read null, so a single round of
    // telling at the last release would miss it.
    p->onDestroy = [&](Probe* self) { self->AddWeakRef(&late); };
    x::H<Probe>{p};
    EXPECT_EQ(log, std::vector<std::string>{"late"});
}

TEST(WeakHandle, ObjectNeverOwnedStillTellsItsWatchers)
{
    x::WH<Probe> w;
    {
        // An object on the stack never sees a last release, so its watchers must also be told by
        // plain destruction.
        Probe onStack(nullptr);
        w = &onStack;
        EXPECT_EQ(w.Get(), &onStack);
    }
    EXPECT_EQ(w.Get(), nullptr);
    EXPECT_TRUE(w.IsLost());
}

TEST(WeakHandle, AssignmentMovesTheWatchAndKeepsTheLostFlag)
{
    x::H<Probe> a(new Probe(nullptr)), b(new Probe(nullptr));
    x::WH<Probe> w(a.GetPtr());
    w = b.GetPtr();
    a.Reset();                 // no longer watched: nothing happens to w
    EXPECT_EQ(w.Get(), b.GetPtr());
    b.Reset();
    EXPECT_TRUE(w.IsLost());
    x::H<Probe> c(new Probe(nullptr));
    // The flag says that some watched object was lost, not that the handle is empty now. After
    // this line IsLost is true although Get returns a live object, so test Get to learn whether
    // there is one.
    w = c.GetPtr();
    EXPECT_TRUE(w.IsLost());   // the flag is left as it is
    EXPECT_EQ(w.Get(), c.GetPtr());
}

TEST(WeakHandle, VectorsOfWeakHandlesCopyTheirWatches)
{
    x::H<Probe> a(new Probe(nullptr));
    // The vector copies the temporary three times, and each copy must enter the list under its own
    // address, because the temporary leaves at the end of the statement.
    std::vector<x::WH<Probe>> v(3, x::WH<Probe>(a.GetPtr()));
    std::vector<x::WH<Probe>> copy = v;
    // Erasing the first element assigns the later ones one place down and destroys the last, so
    // assignment and destruction both have to keep the list right.
    copy.erase(copy.begin());
    a.Reset();
    for (const auto& w : v) EXPECT_TRUE(w.IsLost());
    for (const auto& w : copy) EXPECT_TRUE(w.IsLost());
}

// A weak handle that also logs when it is told, to show its place among the watchers.
struct NamedHandle : x::WH<Probe> {
    NamedHandle(std::vector<std::string>* log, std::string name, Probe* p)
        : x::WH<Probe>(p), log_(log), name_(std::move(name)) {}
    using x::WH<Probe>::operator=;
    void OnObjectDestroyed(x::BasicObject* dying) override
    {
        log_->push_back(name_);
        // The base does the clearing and sets the lost flag; without this call the handle would go
        // on pointing at the dead object.
        x::WH<Probe>::OnObjectDestroyed(dying);
    }
    std::vector<std::string>* log_;
    std::string name_;
};

TEST(WeakHandle, LeavingInAnyOrderKeepsTheOthersWatching)
{
    // Handles a, c, e and added watchers b, d, f join in that order, so the object's list
    // reads f e d c b a: a is its last entry, f its first.
    struct Case {
        const char* leaving;
        std::vector<std::string> told;
    } cases[] = {
        {"", {"f", "e", "d", "c", "b", "a"}},
        {"a", {"f", "e", "d", "c", "b"}},                 // the last entry
        {"f", {"e", "d", "c", "b", "a"}},                 // the first
        {"e", {"f", "d", "c", "b", "a"}},                 // right after the first
        {"c", {"f", "e", "d", "b", "a"}},                 // in the middle, a handle
        {"d", {"f", "e", "c", "b", "a"}},                 // in the middle, a watcher
        {"af", {"e", "d", "c", "b"}},                     // both ends
        {"abcdef", {}},                                   // oldest first
        {"fedcba", {}},                                   // newest first
        {"cdbea", {"f"}},                                 // from the middle outwards
    };
    // Each case builds the full list of six, lets the named ones leave in the order of the
    // letters, and destroys the object. For "cdbea" only f is left to be told.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaving);
        std::vector<std::string> log;
        x::H<Probe> h(new Probe(nullptr));
        std::map<std::string, std::unique_ptr<NamedHandle>> handles;
        std::map<std::string, std::unique_ptr<Watcher>> watchers;
        for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
            // Letters at an even distance from 'a' (a, c, e) become handles, which join by
            // construction; b, d, f are watchers and are added by hand.
            if ((name[0] - 'a') % 2 == 0) {
                handles[name] = std::make_unique<NamedHandle>(&log, name, h.GetPtr());
            } else {
                watchers[name] = std::make_unique<Watcher>(&log, name);
                h->AddWeakRef(watchers[name].get());
            }
        }
        for (const char* l = c.leaving; *l; ++l) {
            const std::string name(1, *l);
            // Erasing a handle destroys it, and its destructor must leave the list. A Watcher has
            // no such destructor, so it is removed by call and stays alive in the map.
            if (handles.count(name))
                handles.erase(name);
            else
                h->RemoveWeakRef(watchers[name].get());
        }
        h.Reset();
        EXPECT_EQ(log, c.told);
        for (const auto& [name, handle] : handles)
            EXPECT_TRUE(handle->IsLost()) << name;
    }
}

TEST(WeakHandle, CopiesWatchOnTheirOwn)
{
    x::H<Probe> a(new Probe(nullptr)), b(new Probe(nullptr));
    auto original = std::make_unique<x::WH<Probe>>(a.GetPtr());
    x::WH<Probe> copied(*original);
    x::WH<Probe> assigned(b.GetPtr());
    assigned = *original;                       // leaves b's list, joins a's
    x::WH<Probe> moved(std::move(copied));      // a move copies: both still watch
    std::vector<x::WH<Probe>> grown;
    // Room for one only, so that the nine additions force the vector to grow several times. Even
    // places watch b and odd ones a.
    grown.reserve(1);
    for (int i = 0; i < 9; ++i)                 // regrowth copies every handle anew
        grown.push_back(i % 2 ? *original : x::WH<Probe>(b.GetPtr()));
    // Place 4 watches b. Its removal shifts the rest by assignment, and the swap below goes
    // through a temporary handle, so entries join and leave the lists all along.
    grown.erase(grown.begin() + 4);
    std::swap(grown.front(), grown.back());
    original.reset();
    b.Reset();
    EXPECT_FALSE(assigned.IsLost());
    EXPECT_EQ(assigned.Get(), a.GetPtr());
    // Only b is dead here, so a handle must be lost exactly when it reads null. A watch mixed up
    // by the copying would break one side.
    for (size_t i = 0; i < grown.size(); ++i)
        EXPECT_EQ(grown[i].IsLost(), grown[i].Get() == nullptr) << i;
    a.Reset();
    for (const x::WH<Probe>* w : {&copied, &assigned, &moved})
        EXPECT_TRUE(w->IsLost());
    for (size_t i = 0; i < grown.size(); ++i) {
        EXPECT_TRUE(grown[i].IsLost()) << i;
        EXPECT_EQ(grown[i].Get(), nullptr) << i;
    }
}

TEST(WeakHandle, WatchersMayLeaveAndJoinWhileTheyAreTold)
{
    std::vector<std::string> log;
    Probe* p = new Probe(nullptr);
    x::H<Probe> h(p);
    auto untold = std::make_unique<NamedHandle>(&log, "untold", p);
    NamedHandle lateHandle(&log, "late handle", nullptr);
    // Told first (newest): drops the handle not yet told and points another at the
    // dying object, which must then be told too rather than left dangling.
    struct Meddler : x::BasicObject {
        std::function<void()> onTold;
        void OnObjectDestroyed(x::BasicObject*) override { onTold(); }
    } meddler, selfRemover;
    meddler.onTold = [&] {
        log.push_back("meddler");
        untold.reset();
        lateHandle = p;
    };
    // Removes the entry being told right now and one told before it; neither may upset the walk
    // through the rest.
    selfRemover.onTold = [&] {
        log.push_back("self remover");
        p->RemoveWeakRef(&selfRemover);
        p->RemoveWeakRef(&meddler);
    };
    // The order of joining sets the order of telling: untold is the oldest, then selfRemover, then
    // meddler. lateHandle starts on null and is in no list yet.
    p->AddWeakRef(&selfRemover);
    p->AddWeakRef(&meddler);
    h.Reset();
    // lateHandle joins as the newest entry, so it comes before the older self remover, and untold
    // has left without being told.
    EXPECT_EQ(log, (std::vector<std::string>{"meddler", "late handle", "self remover"}));
    EXPECT_TRUE(lateHandle.IsLost());
}

TEST(WeakHandle, HandlesOutliveTheirObject)
{
    std::vector<x::WH<Probe>> handles;
    x::H<Probe> h(new Probe(nullptr));
    for (int i = 0; i < 100; ++i)
        handles.emplace_back(h.GetPtr());
    h.Reset();
    // Fifty of the hundred handles go, and the later ones are assigned down over them. All of this
    // happens after the object's end, so none may reach for its list.
    handles.erase(handles.begin() + 10, handles.begin() + 60);   // nothing left to leave
    for (const auto& w : handles)
        EXPECT_TRUE(w.IsLost());
    x::H<Probe> next(new Probe(nullptr));
    // A handle that has lost one object can watch another. Get is checked at the end because the
    // lost flag was set already.
    handles[0] = next.GetPtr();
    next.Reset();
    EXPECT_EQ(handles[0].Get(), nullptr);
}

} // namespace
