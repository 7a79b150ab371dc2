// The super particle system and its states: limits, copies with fresh percents, the
// registry reached depth first through births and transitions (cycles once), the
// frame's passes with one integration, submission and the debug passes.
#include "tests/engine/particles/StateParticlesSupport.h"

#include "base/xObjectXml.h"
#include "engine/particles/zoParticleBirth.h"
#include "engine/particles/zoParticleTransitionKinds.h"
#include "engine/particles/zoSuperParticleSystem.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/support/LogCapture.h"

using test::StateParticlesTest;

namespace {

// Hands a fixed count to its event birth every frame.
class Asker : public x::BasicObject {
public:
    explicit Asker(uint32_t n) : count(n) {}
    void Ask(uint32_t& n) { n = count; }
    uint32_t count;
};

// Builds a transition that empties the state it is added to: each walk passes all particles on to
// the given state, whatever their age. Several of these in a row carry a particle through more
// than one state within a frame.
x::H<zo::AgeTransition> MoveAll(zo::ParticleState* to)
{
    x::H<zo::AgeTransition> t(new zo::AgeTransition);
    t->maxAge = -1;   // every particle is older
    // Without this the source state would keep its particle, and the counts below would no longer
    // show a move.
    t->removeParticle = true;
    t->SetDestState(to);
    return t;
}

// The birth has nothing connected to its event yet. Tests that need particles connect an Asker;
// the others use the birth only to bring a state into the system.
x::H<zo::EventBirth> BirthInto(zo::ParticleState* state)
{
    x::H<zo::EventBirth> birth(new zo::EventBirth);
    birth->SetDestState(state);
    return birth;
}

std::vector<zo::ParticleState*> Registered(const zo::SuperParticleSystem& system)
{
    std::vector<zo::ParticleState*> out;
    // A system without births has no registry, which gives an empty list here. Otherwise the
    // pointers come in registry order and are borrowed, not owned.
    if (zo::StateRegistry* registry = system.GetRegistry())
        for (const zo::StateRegistry::Entry& e : registry->GetStates())
            out.push_back(e.state.GetPtr());
    return out;
}

} // namespace

// Each particle's age is its index, so the ages left name the survivors. With a limit of 3, adding
// 0, 1, 2, 3 pushes out 0 and leaves {1, 2, 3}. Lowering the limit from 10 to 4 drops 0 to 5 at
// once and leaves {6, 7, 8, 9}. A limit of 0 accepts nothing.
TEST_F(StateParticlesTest, TheLimitDropsTheOldestFirst)
{
    struct Case {
        uint32_t limit;
        int added;
        uint32_t newLimit;
        std::vector<float> left;
    } cases[] = {
        {0, 3, 0, {}},
        {3, 4, 3, {1, 2, 3}},
        {10, 10, 4, {6, 7, 8, 9}},
        {10, 10, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {5, 2, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " " << c.added << " " << c.newLimit);
        x::H<zo::ParticleState> state = test::MakeState(c.limit);
        for (int i = 0; i < c.added; ++i)
            state->AddParticle(test::Aged(float(i)));
        // Rows whose new limit equals the old one check that setting it again drops nothing more.
        state->SetMaxParticles(c.newLimit);
        EXPECT_EQ(test::Ages(state->GetParticles()), c.left);
    }
}

TEST_F(StateParticlesTest, AnOutsizedLimitIsHeldAtTheStatesCeiling)
{
    // The number still fits in uint32_t, so it reaches the setter unchanged and it is the state
    // that cuts it down.
    x::H<zo::ParticleState> state = test::MakeState(4000000000u);
    EXPECT_EQ(state->GetMaxParticles(), zo::ParticleState::kMaxParticlesLimit);
}

TEST_F(StateParticlesTest, EveryCopyDrawsAFreshPercentAndRunsTheInitializersInOrder)
{
    test::CallLog log;
    x::H<zo::ParticleState> state = test::MakeState(4);
    state->initializers.push_back(x::H<zo::ParticleInitializer>(new test::MarkingInitializer(log, "a", 0.25f)));
    state->initializers.push_back(x::H<zo::ParticleInitializer>(new test::MarkingInitializer(log, "b", 0.5f)));
    zo::StateParticle source = test::Aged(2);
    source.randomPercent = 77;
    source.collisionCount = 3;
    source.distance = 1.5f;
    // Must be taken before AddParticle, which draws from the same generator.
    const std::vector<int32_t> next = Upcoming(1);
    state->AddParticle(source);
    const zo::StateParticle& added = state->GetParticles().back();
    // The source's 77 is not carried over. The remainder by 101 lets 100 itself come up, while the
    // collision count, distance and age are copied as they were.
    EXPECT_EQ(added.randomPercent, next[0] % 101);
    EXPECT_EQ(added.collisionCount, 3);
    EXPECT_EQ(added.distance, 1.5f);
    EXPECT_EQ(added.age, 2.0f);
    EXPECT_EQ(added.color.r, 0.5f);   // the later initializer wrote last
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a:init", "b:init"}));

    // Predicted anew because adding the particle has already moved the generator on.
    const std::vector<int32_t> reset = Upcoming(1);
    zo::StateParticle fresh = source;
    fresh.Reset();
    EXPECT_EQ(fresh.randomPercent, reset[0] % 101);
    EXPECT_EQ(fresh.age, 0.0f);
    EXPECT_EQ(fresh.collisionCount, 0);
    EXPECT_EQ(fresh.scale[3], 1.0f);
    EXPECT_EQ(fresh.color.a, 1.0f);
}

TEST_F(StateParticlesTest, AnEmittedParticleIsPlacedAtItsInstantOfTheFrame)
{
    x::H<zo::ParticleState> state = test::MakeState(2);
    zo::StateParticle p;
    p.prevPosition = {0, 0, 0};
    p.position = {2, 0, 0};
    p.velocity = {0, 10, 0};
    // The fraction 0.25 works twice. The path from x = 0 to x = 2 gives 2 * 0.25 = 0.5, and the
    // velocity of 10 over a frame of 0.1 s gives 10 * 0.1 * 0.25 = 0.25 in y.
    state->EmitParticle(p, 0.25f);
    const zo::StateParticle& placed = state->GetParticles().back();
    // Along the emitter's path to a quarter, then its own flight for a quarter frame.
    EXPECT_FLOAT_EQ(placed.position.x, 0.5f);
    EXPECT_FLOAT_EQ(placed.position.y, 0.25f);
    // Both positions start equal, so the emitter's own path does not count as distance the
    // particle has travelled.
    EXPECT_EQ(placed.prevPosition, placed.position);
}

// The transitions are a to b, a to c, b to d and d to a. Going depth first from a gives a, b, d; d
// leads back to a, which is already in, so the walk returns and takes c last.
TEST_F(StateParticlesTest, TheRegistryIsReachedDepthFirstAndACycleJoinsOnce)
{
    x::H<zo::ParticleState> a = test::MakeState(8), b = test::MakeState(8), c = test::MakeState(8),
                            d = test::MakeState(8);
    a->OnAddTransition(MoveAll(b.GetPtr()).GetPtr());
    a->OnAddTransition(MoveAll(c.GetPtr()).GetPtr());
    b->OnAddTransition(MoveAll(d.GetPtr()).GetPtr());
    d->OnAddTransition(MoveAll(a.GetPtr()).GetPtr());   // back to the start
    x::H<zo::SuperParticleSystem> system(new zo::SuperParticleSystem);
    // The registry comes into being with the first birth, so code that reads it must expect null
    // before that.
    EXPECT_EQ(system->GetRegistry(), nullptr);
    system->OnAddBirth(BirthInto(a.GetPtr()).GetPtr());
    // State c was already reached through a, so this second way in must not add another entry.
    system->OnAddBirth(BirthInto(c.GetPtr()).GetPtr());
    EXPECT_EQ(Registered(*system),
              (std::vector<zo::ParticleState*>{a.GetPtr(), b.GetPtr(), d.GetPtr(), c.GetPtr()}));
    // The count stays 1 even for a, reached from its birth and from d, and for c, reached from a
    // and from the second birth.
    for (const zo::StateRegistry::Entry& e : system->GetRegistry()->GetStates())
        EXPECT_EQ(e.count, 1u);
    EXPECT_EQ(a->GetRegistry(), system->GetRegistry());

    // A transition added later still brings its destination in.
    x::H<zo::ParticleState> late = test::MakeState(1);
    // State c already belongs to the registry, so adding to it extends the registry at once, and
    // the new state goes to the end.
    c->OnAddTransition(MoveAll(late.GetPtr()).GetPtr());
    EXPECT_EQ(Registered(*system).back(), late.GetPtr());
}

// A and B lead to each other, so neither is the last one to let go. The weak handles check that
// the end of the system frees both all the same.
TEST_F(StateParticlesTest, StatesLeadingToEachOtherAreFreedWithTheirSystem)
{
    x::WH<zo::ParticleState> watchA, watchB;
    {
        x::H<zo::ParticleState> a = test::MakeState(4), b = test::MakeState(4);
        a->OnAddTransition(MoveAll(b.GetPtr()).GetPtr());
        b->OnAddTransition(MoveAll(a.GetPtr()).GetPtr());
        x::H<zo::SuperParticleSystem> system(new zo::SuperParticleSystem);
        x::H<zo::EventBirth> birth = BirthInto(a.GetPtr());
        Asker asker(1);
        birth->birth.Connect(&asker, &Asker::Ask);
        system->OnAddBirth(birth.GetPtr());
        EXPECT_EQ(Registered(*system).size(), 2u);
        // One particle a frame for three frames makes 3, below the limit of 4, so none is dropped
        // for space and the sum shows that no move loses or doubles a particle.
        for (int frame = 0; frame < 3; ++frame)
            system->Update();
        // Each frame's particle went A to B; B's walk of the same frame sent it on to A.
        EXPECT_EQ(a->GetCount() + b->GetCount(), 3u);
        // Set while the states are still alive; they are read only after the block has released
        // its handles and the system.
        watchA = a.GetPtr();
        watchB = b.GetPtr();
    }
    EXPECT_EQ(watchA.Get(), nullptr);
    EXPECT_EQ(watchB.Get(), nullptr);
}

// The particle is born into A and passes through B into C within a single Update. An age of 0.1 is
// one frame's step; integrating it again in each state on the way would give 0.3.
TEST_F(StateParticlesTest, AParticleMovedOnInTheSameFrameIsIntegratedOnce)
{
    x::H<zo::ParticleState> a = test::MakeState(4), b = test::MakeState(4), c = test::MakeState(4);
    a->OnAddTransition(MoveAll(b.GetPtr()).GetPtr());
    b->OnAddTransition(MoveAll(c.GetPtr()).GetPtr());
    x::H<zo::SuperParticleSystem> system(new zo::SuperParticleSystem);
    x::H<zo::EventBirth> birth = BirthInto(a.GetPtr());
    Asker asker(1);
    birth->birth.Connect(&asker, &Asker::Ask);
    system->OnAddBirth(birth.GetPtr());
    test::CallLog log;
    // Only C has an operator, and it logs the size of the list it is given, which dates the
    // operator pass against the transitions.
    c->operators.push_back(x::H<zo::ParticleOperator>(new test::LoggingOperator(log, "c")));

    system->Update();
    ASSERT_EQ(c->GetCount(), 1u);
    EXPECT_EQ(a->GetCount() + b->GetCount(), 0u);
    const zo::StateParticle& p = c->GetParticles().front();
    EXPECT_FLOAT_EQ(p.age, 0.1f);
    // The operators ran after every transition: the particle was already in C.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"c:update 1"}));
}

// Half a second at velocity (10, 0, -10) moves (1, 2, 3) by (5, 0, -5) to (6, 2, -2), and the
// position before the step is kept in prevPosition. The angular speed is scaled by the same time.
TEST_F(StateParticlesTest, IntegrationStepsPositionAgeAndOrientation)
{
    zo::StateParticle p;
    p.position = {1, 2, 3};
    p.velocity = {10, 0, -10};
    p.angularSpeed = {1, 2, 3};
    p.Integrate(0.5f);
    EXPECT_EQ(p.prevPosition, (x::Vector3_<float>{1, 2, 3}));
    EXPECT_EQ(p.position, (x::Vector3_<float>{6, 2, -2}));
    EXPECT_EQ(p.orientation, (x::Vector3_<float>{0.5f, 1, 1.5f}));
    EXPECT_EQ(p.age, 0.5f);
    // Integrate leaves the distance alone; this call adds the length from prevPosition to
    // position, here sqrt(25 + 25). It therefore belongs after the step and is made once for it.
    p.AddTravelledDistance();
    EXPECT_FLOAT_EQ(p.distance, std::sqrt(50.0f));
    p.prevPosition = p.position;
    p.AddTravelledDistance();   // no step, no path
    EXPECT_FLOAT_EQ(p.distance, std::sqrt(50.0f));
}

TEST_F(StateParticlesTest, DebugDrawingSwitchedOnBeforeTheFirstBirthReachesTheStates)
{
    test::CallLog log;
    x::H<zo::ParticleState> a = test::MakeState(4);
    a->initializers.push_back(x::H<zo::ParticleInitializer>(new test::MarkingInitializer(log, "i", 0)));
    a->operators.push_back(x::H<zo::ParticleOperator>(new test::LoggingOperator(log, "o")));
    a->OnAddTransition(x::H<zo::ConditionalParticleTransition>(new test::LoggingTransition(log, "t")).GetPtr());
    a->SetShape(x::H<zo::ParticleShape>(new test::LoggingShape(log, "s")).GetPtr());
    x::H<zo::SuperParticleSystem> system(new zo::SuperParticleSystem);
    // No state is known to the system yet, so it has to remember the switch and hand it to states
    // as they join.
    system->SetDebugRenderEnable(true);
    EXPECT_FALSE(a->GetDebugRender());
    system->OnAddBirth(BirthInto(a.GetPtr()).GetPtr());
    EXPECT_TRUE(a->GetDebugRender());
    a->Render();
    // The shape draws first, then the initializers, operators and transitions in that order, each
    // kind in its own colour: yellow, blue and red, written as r, g, b, a digits. An empty state
    // is drawn too, hence "render 0".
    EXPECT_EQ(log.calls, (std::vector<std::string>{"s:render 0", "i:debug 1101", "o:debug 0011", "t:debug 1001"}));

    log.calls.clear();
    // Unlike the switch above, this one is passed straight to a state that has already joined.
    system->SetDebugRenderEnable(false);
    a->Render();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"s:render 0"}));
}

// State a gets a birth, while lost and behindLost are linked only to each other. All three log
// under their own names, so a call that strays outside the registry would show up.
TEST_F(StateParticlesTest, OnlyRegisteredStatesAreSubmittedAndTransformed)
{
    test::CallLog log;
    x::H<zo::ParticleState> a = test::MakeState(4), lost = test::MakeState(4), behindLost = test::MakeState(4);
    lost->OnAddTransition(MoveAll(behindLost.GetPtr()).GetPtr());
    for (auto& [state, name] : {std::pair{a, "a"}, std::pair{lost, "lost"}, std::pair{behindLost, "behind"}}) {
        state->SetShape(x::H<zo::ParticleShape>(new test::LoggingShape(log, name)).GetPtr());
        state->initializers.push_back(x::H<zo::ParticleInitializer>(new test::MarkingInitializer(log, name, 0)));
    }
    x::H<zo::SuperParticleSystem> system(new zo::SuperParticleSystem);
    x::Matrix4x4 moved;
    moved.m[3][0] = 5;
    system->SetTransform(moved);
    system->Submit();
    system->Update();
    EXPECT_TRUE(log.calls.empty());   // no births: nothing at all

    system->OnAddBirth(BirthInto(a.GetPtr()).GetPtr());
    // Sent again because the earlier transform went to no state. The single transform entry in the
    // log also shows that joining does not deliver one by itself.
    system->SetTransform(moved);
    system->Submit();
    // Submitting prepares the shape even when the state holds no particles.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a:transform 5", "a:prepare 0"}));
    EXPECT_EQ(a->GetMaterial(), nullptr);
    EXPECT_EQ(lost->GetRegistry(), nullptr);
}

TEST_F(StateParticlesTest, ADescriptionLoadsRefusingChildrenOfTheWrongClass)
{
    // Two births share the second state: it joins once, reached first through the first.
    test::InTempFolder folder;
    // The first birth leads to a state limited to 5, and that one to a state limited to 3, which
    // the second birth names by its reference id. A ParamBox among the transitions and a
    // ParamSphere among the births are the wrong classes.
    folder.Write("fire.xml",
                 "<SuperParticleSystem DebugRenderEnable=\"1\"><Births>"
                 "<EventBirth><DestState><ParticleState MaxParticles=\"5\"><Transitions>"
                 "<AgeTransition MaxAge=\"0.5\" RemoveParticle=\"1\"><DestState>"
                 "<ParticleState MaxParticles=\"3\" __RefID=\"1\"><Transitions>"
                 "<ParamBox/><TrailSpawn TrailNumber=\"2\"/>"
                 "</Transitions></ParticleState>"
                 "</DestState></AgeTransition></Transitions></ParticleState></DestState></EventBirth>"
                 "<ParamSphere/>"
                 "<TimeBirth Rate=\"20\"><DestState><__Reference __RefID=\"1\"/></DestState></TimeBirth>"
                 "</Births></SuperParticleSystem>");
    // Has to exist before the load, since the refusals are logged while the description is read.
    test::LogCapture capture;
    x::WH<zo::ParticleState> first;
    {
        x::H<zo::SuperParticleSystem> system = x::LoadObject<zo::SuperParticleSystem>(u"fire.xml");
        ASSERT_NE(system, nullptr);
        EXPECT_NE(capture.Text().find("'ConditionalParticleTransition' : expected, but 'ParamBox' found"),
                  std::string::npos);
        EXPECT_NE(capture.Text().find("'ParticleBirth' : expected, but 'ParamSphere' found"), std::string::npos);
        // The refused ParamSphere is left out and reading goes on, so the TimeBirth behind it is
        // still there.
        EXPECT_EQ(system->GetBirths().size(), 2u);
        const std::vector<zo::ParticleState*> states = Registered(*system);
        ASSERT_EQ(states.size(), 2u);
        // The limits 5 and 3 identify the two states and confirm their order.
        EXPECT_EQ(states[0]->GetMaxParticles(), 5u);
        EXPECT_EQ(states[1]->GetMaxParticles(), 3u);
        // The TrailSpawn remains and the refused ParamBox does not count.
        EXPECT_EQ(states[1]->transitions.size(), 1u);
        EXPECT_TRUE(states[1]->GetDebugRender());
        const x::Class* cls = states[0]->GetClass();
        for (const char16_t* method : {u"AddInitializers", u"AddTransitions", u"AddOperators", u"AddShape", u"Clear"})
            EXPECT_NE(cls->FindMethod(method), nullptr) << x::ToNarrow(method);
        EXPECT_NE(system->GetClass()->FindMethod(u"AddBirths"), nullptr);
        first = states[0];
        // The event birth has nothing connected, so the particles come from the time birth: 20 a
        // second over 0.1 s is about 2 a frame, some 6 in three frames, of which the limit keeps
        // 3.
        for (int frame = 0; frame < 3; ++frame)
            system->Update();
        EXPECT_EQ(states[1]->GetCount(), 3u);
    }
    EXPECT_EQ(first.Get(), nullptr);
}
