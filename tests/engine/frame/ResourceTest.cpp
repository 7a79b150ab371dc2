/*
 * Checks the resource registry: how names map to resources, how loads are shared and in what order
 * the walks go. Named and Unnamed append the calls they get to the global calls list, which the
 * tests compare with the sequence they expect. Unless told to skip the lookup, LoadResource asks
 * for the name first, so the control's lookup signal and its name map decide whether a file is
 * read at all. The fixture empties calls before each test, and the walk test does so again between
 * its steps.
 */
#include "engine/frame/zoResourceControl.h"
#include "engine/frame/zoResourceLoader.h"
#include "tests/support/TestProgram.h"
#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using frametest::Narrow;

std::vector<std::string> calls;

// A named resource that writes down what the registry asks of it.
class Named : public x::RefCount, public zo::Resource {
public:
    ~Named() override = default;
    // Writes the call down and still runs the base Load, which is what puts the resource into the
    // registry under its name.
    void Load(const char16_t* name) override
    {
        calls.push_back("load " + Narrow(name));
        Resource::Load(name);
    }
    bool IsDeviceResource() override { return device; }
    void ReleaseDeviceObjects() override { calls.push_back("release " + Narrow(GetName())); }
    bool device = true;
};

// Has the same resource base as Named but is another type, for the case where a name is found and
// the object does not fit the handle.
class OtherNamed : public x::RefCount, public zo::Resource {};

class Unnamed : public x::RefCount, public zo::CustomResource {
public:
    explicit Unnamed(std::string tag) : tag_(std::move(tag)) {}
    void ReleaseDeviceObjects() override { calls.push_back("release " + tag_); }
    void RestoreDeviceObjects() override { calls.push_back("restore " + tag_); }

private:
    std::string tag_;
};

class ResourceRegistry : public testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    // Counts the places where the log says that the named file loaded; searching on from at + 1
    // finds each place once.
    size_t Loaded(const std::string& log, const std::string& name)
    {
        size_t count = 0;
        for (size_t at = log.find(name + " loaded"); at != std::string::npos; at = log.find(name + " loaded", at + 1))
            ++count;
        return count;
    }
    test::ScopedProgram<> program;
    // Keep this below program: members are initialised in the order they are declared, so the
    // program exists when the instance is asked for.
    zo::ResourceControl& control = *zo::ResourceControl::Instance();
};

TEST_F(ResourceRegistry, TheSameFileLoadsOnceAndIsShared)
{
    x::H<Named> first, second;
    zo::LoadResource(first, u"textures\\wood.dds", false, true);
    zo::LoadResource(second, u"textures\\wood.dds", false, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.GetPtr(), second.GetPtr());
    EXPECT_EQ(calls, (std::vector<std::string>{"load textures\\wood.dds"}));
    EXPECT_EQ(Loaded(frametest::ReadLog(program->runLog), "textures\\wood.dds"), 1u);

    // skipLookup makes a new one; an empty name makes nothing; a file the packs do not
    // hold is left alone when it must come from them.
    x::H<Named> third, none, outside;
    zo::LoadResource(third, u"textures\\wood.dds", true, true);
    EXPECT_NE(third.GetPtr(), first.GetPtr());
    zo::LoadResource(none, u"", false, true);
    EXPECT_FALSE(none);
    zo::LoadResource(outside, u"textures\\not_in_packs.dds", false, false);
    EXPECT_FALSE(outside);
}

TEST_F(ResourceRegistry, AResourceOfAnotherTypeUnderTheNameIsNotTaken)
{
    x::H<OtherNamed> other(new OtherNamed);
    other->SetName(u"shared.fx");
    x::H<Named> named;
    zo::LoadResource(named, u"shared.fx", false, true);
    ASSERT_TRUE(named);
    // The new resource has taken the name over, though other is still alive.
    EXPECT_EQ(control.Find(u"shared.fx"), static_cast<zo::Resource*>(named.GetPtr()));
}

TEST_F(ResourceRegistry, ASecondHolderOfANameReplacesTheFirstAndEitherDeathDropsTheName)
{
    x::H<Named> a(new Named), b(new Named);
    a->SetName(u"x.fx");
    b->SetName(u"x.fx");
    EXPECT_EQ(control.Find(u"x.fx"), static_cast<zo::Resource*>(b.GetPtr()));
    a.Reset();   // the first one's death drops the entry though it points at the second
    EXPECT_EQ(control.Find(u"x.fx"), nullptr);

    x::H<Named> c(new Named);
    c->SetName(u"y.fx");
    // The whole log is compared as text, so even one line about the unchanged name would show.
    const std::string before = frametest::ReadLog(program->runLog);
    c->SetName(u"y.fx");   // the same name: nothing logged, nothing changed
    EXPECT_EQ(frametest::ReadLog(program->runLog), before);
    c->SetName(u"z.fx");
    EXPECT_EQ(control.Find(u"y.fx"), nullptr);
    EXPECT_EQ(control.Find(u"z.fx"), static_cast<zo::Resource*>(c.GetPtr()));
    // Letting go of the name, as a charset does as it goes, leaves no entry to outlive it.
    c->SetName(u"");
    EXPECT_EQ(control.Find(u"z.fx"), nullptr);
    EXPECT_EQ(control.Find(u""), nullptr);
}

// Answers one name through the result pointer in the lookup and leaves the result untouched for
// others, so that the search can go on to the map.
struct Supplier : x::BasicObject {
    void Supply(const zo::ResourceControl::Lookup& lookup)
    {
        if (*lookup.name == u"banner")
            *lookup.result = supplied;
    }
    zo::Resource* supplied = nullptr;
};

TEST_F(ResourceRegistry, ALookupConnectionWinsOverTheNameMap)
{
    x::H<Named> inMap(new Named), fromLookup(new Named);
    inMap->SetName(u"banner");
    Supplier supplier;
    supplier.supplied = fromLookup.GetPtr();
    control.OnLookup.Connect(&supplier, &Supplier::Supply);
    EXPECT_EQ(control.Find(u"banner"), static_cast<zo::Resource*>(fromLookup.GetPtr()));
    x::H<Named> loaded;
    zo::LoadResource(loaded, u"banner", false, true);
    EXPECT_EQ(loaded.GetPtr(), fromLookup.GetPtr());
    // Disconnected while supplier still exists. The map's entry is found again, so the connection
    // hid it and did not replace it.
    control.OnLookup.Disconnect(&supplier, &Supplier::Supply);
    EXPECT_EQ(control.Find(u"banner"), static_cast<zo::Resource*>(inMap.GetPtr()));
}

struct ChangeCounter : x::BasicObject {
    void Changed() { ++count; }
    int count = 0;
};

TEST_F(ResourceRegistry, WalksGoNamedByNameThenUnnamedByCreation)
{
    // u1 is made first in spite of its handle's name, and b is named before a: the walks must sort
    // the named ones but keep the unnamed in the order they were made.
    x::H<Unnamed> late(new Unnamed("u1")), early(new Unnamed("u2"));
    x::H<Named> b(new Named), a(new Named), texture(new Named);
    b->SetName(u"b");
    a->SetName(u"a");
    texture->SetName(u"t");
    texture->device = false;   // a managed texture survives a reset
    calls.clear();

    control.ReleaseDeviceResources();
    EXPECT_EQ(calls, (std::vector<std::string>{"release a", "release b", "release u1", "release u2"}));
    calls.clear();
    control.RestoreDeviceResources();
    // A named resource is restored by loading it again, hence "load" and not "restore"; t is
    // missing because it was not released either.
    EXPECT_EQ(calls, (std::vector<std::string>{"load a", "load b", "restore u1", "restore u2"}));
    calls.clear();
    // Reloading reads every named one again, the texture too.
    control.ReloadAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"load a", "load b", "load t", "restore u1", "restore u2"}));

    std::vector<zo::BaseResource*> seen;
    struct Collect : x::Enumerator<zo::BaseResource> {
        explicit Collect(std::vector<zo::BaseResource*>& out) : out(out) {}
        void Visit(zo::BaseResource* r) override { out.push_back(r); }
        std::vector<zo::BaseResource*>& out;
    } collect(seen);
    control.Enumerate(collect);
    // Three named and two unnamed; the custom list below holds just the unnamed, and loses one
    // when early lets go of it.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(control.GetCustomResources().size(), 2u);
    early.Reset();
    EXPECT_EQ(control.GetCustomResources().size(), 1u);
}

// Without a name there is nothing to load, yet whoever listens to OnChanged still has to hear of
// the restore, once.
TEST_F(ResourceRegistry, AnUnnamedRestoreStillFiresChanged)
{
    x::H<Named> unnamed(new Named);
    ChangeCounter counter;
    unnamed->OnChanged.Connect(&counter, &ChangeCounter::Changed);
    unnamed->RestoreDeviceObjects();
    EXPECT_EQ(counter.count, 1);
    EXPECT_TRUE(calls.empty());   // nothing to read
}

} // namespace
