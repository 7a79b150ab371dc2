#include "base/xException.h"
#include "base/xSmartPtr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records what happens to it, and what its own weak handles read while it dies.
struct Probe : x::RefCount {
    explicit Probe(std::vector<std::string>* log, std::string name = "probe")
        : log_(log), name_(std::move(name)) {}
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
    x::H<x::RefCount> h(outer.GetPtr());
    Probe* inner = outer->inner.GetPtr();
    outer.Reset();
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
        EXPECT_EQ(e.GetText().rfind(u"Debug Assertion Failed (file = xSmartPtr, line = ", 0), 0u);
    }
}

TEST(Handle, HandleTakenInsideTheDestructorDoesNotDestroyAgain)
{
    std::vector<std::string> log;
    Probe* p = new Probe(&log);
    int32_t countInside = 0;
    p->onDestroy = [&](Probe* self) {
        x::H<Probe> again(self);
        { x::H<Probe> twice(self); }
        countInside = self->GetRefCount();
    };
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
    h->RemoveWeakRef(&a);
    h.Reset();
    EXPECT_EQ(log, std::vector<std::string>{"b"});
}

TEST(WeakHandle, WatcherJoiningDuringDestructionIsToldToo)
{
    std::vector<std::string> log;
    Probe* p = new Probe(nullptr);
    Watcher late(&log, "late");
    p->onDestroy = [&](Probe* self) { self->AddWeakRef(&late); };
    x::H<Probe>{p};
    EXPECT_EQ(log, std::vector<std::string>{"late"});
}

TEST(WeakHandle, ObjectNeverOwnedStillTellsItsWatchers)
{
    x::WH<Probe> w;
    {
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
    w = c.GetPtr();
    EXPECT_TRUE(w.IsLost());   // the flag is left as it is
    EXPECT_EQ(w.Get(), c.GetPtr());
}

TEST(WeakHandle, VectorsOfWeakHandlesCopyTheirWatches)
{
    x::H<Probe> a(new Probe(nullptr));
    std::vector<x::WH<Probe>> v(3, x::WH<Probe>(a.GetPtr()));
    std::vector<x::WH<Probe>> copy = v;
    copy.erase(copy.begin());
    a.Reset();
    for (const auto& w : v) EXPECT_TRUE(w.IsLost());
    for (const auto& w : copy) EXPECT_TRUE(w.IsLost());
}

} // namespace
