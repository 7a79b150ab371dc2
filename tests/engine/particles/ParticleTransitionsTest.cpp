// Transitions and deflectors: the age limit, collisions counted while a spawner is set
// with their removal marks, the deflector's bounce and the group's first hit, both
// trails, and a transition into its own state.
#include "tests/engine/particles/StateParticlesSupport.h"

#include "engine/particles/zoParamPlane.h"
#include "engine/particles/zoParticleDeflector.h"
#include "engine/particles/zoParticleTransitionKinds.h"
#include "engine/particles/zoParticleTransitionTrail.h"

using test::StateParticlesTest;

namespace {

// Answers a fixed hit and counts how often it was asked; a hit halves X.
class FixedDeflector : public zo::IParticleDeflector {
public:
    explicit FixedDeflector(bool hits) : hits_(hits) {}
    bool Collide(zo::StateParticle& p) override
    {
        ++asked;
        if (hits_)
            p.position.x *= 0.5f;
        return hits_;
    }
    int asked = 0;

private:
    bool hits_;
};

x::H<zo::ParticleSpawner> OneChild()
{
    return x::H<zo::ParticleSpawner>(new zo::ParticleSpawner);   // chance 1, one child
}

// One parent of age 0 in a state whose transition has a deflector that hits on each call, so one
// UpdateTransitions is one collision.
struct Collisions {
    x::H<zo::ParticleState> state = test::MakeState(8);
    x::H<zo::ParticleState> children = test::MakeState(64);
    x::H<zo::CollisionTransition> transition{new zo::CollisionTransition};

    Collisions()
    {
        transition->deflector = new FixedDeflector(true);
        transition->SetDestState(children.GetPtr());
        state->OnAddTransition(transition.GetPtr());
        state->AddParticle(test::Aged(0));
    }
    // Per hit: the children so far and whether the parent is still there.
    std::vector<std::pair<size_t, bool>> Hits(int n)
    {
        std::vector<std::pair<size_t, bool>> out;
        for (int i = 0; i < n; ++i) {
            state->UpdateTransitions();
            out.push_back({children->GetCount(), state->GetCount() == 1});
        }
        return out;
    }
};

} // namespace

TEST_F(StateParticlesTest, AnAgeTransitionTakesOnlyParticlesStrictlyOlder)
{
    x::H<zo::ParticleState> state = test::MakeState(8), dest = test::MakeState(8);
    x::H<zo::AgeTransition> t(new zo::AgeTransition);
    t->maxAge = 0.5f;
    t->removeParticle = true;
    t->restartParticleAge = true;
    t->SetDestState(dest.GetPtr());
    state->OnAddTransition(t.GetPtr());
    // Age 0.6 is the one value above the limit of 0.5, and the particle of exactly 0.5 has to
    // stay. The collision count is set to show that restarting the age leaves it alone.
    zo::StateParticle old = test::Aged(0.6f);
    old.collisionCount = 2;
    for (const zo::StateParticle& p : {test::Aged(0.5f), old, test::Aged(0.1f)})
        state->AddParticle(p);
    // Has to be read before the pass, which draws this value for the moved particle; modulo 101
    // makes it a percent from 0 to 100.
    const std::vector<int32_t> next = Upcoming(1);
    state->UpdateTransitions();
    EXPECT_EQ(test::Ages(state->GetParticles()), (std::vector<float>{0.5f, 0.1f}));
    ASSERT_EQ(dest->GetCount(), 1u);
    EXPECT_EQ(dest->GetParticles().front().age, 0.0f);   // re-aged before it moved
    EXPECT_EQ(dest->GetParticles().front().randomPercent, next[0] % 101);
    EXPECT_EQ(dest->GetParticles().front().collisionCount, 2);

    t->SetDestState(nullptr);   // with nowhere to go they disappear
    state->GetParticles().front().age = 0.75f;
    state->UpdateTransitions();
    EXPECT_EQ(test::Ages(state->GetParticles()), (std::vector<float>{0.1f}));
    EXPECT_EQ(dest->GetCount(), 1u);
}

TEST_F(StateParticlesTest, CollisionsSpawnCountAndMarkParents)
{
    // A row sets up the transition and lists the state after each hit, as Hits returns it. The two
    // numbers are compared with the collisions counted before the current hit, so both start from
    // zero. The last field is the parent's final count, or -1 where the parent is gone by the end.
    struct Case {
        const char* what;
        bool spawner;
        bool eachCollision;
        int32_t spawnOn;
        // With 3, the hits that find counts 0, 1 and 2 leave the parent; the fourth finds 3 and
        // removes it, though it still gives its child.
        int32_t maxCollisions;
        // Takes effect through the spawner: in the last row it is set, and so is a maximum of 0,
        // yet without a spawner the parent outlives three hits with a count of 0.
        bool deleteParent;
        std::vector<std::pair<size_t, bool>> hits;
        int32_t count;
    } cases[] = {
        {"children at the second hit only", true, false, 1, 99, false, {{0, true}, {1, true}}, 2},
        {"max 0 removes at the first spawning hit", true, true, 0, 0, false, {{1, false}, {1, false}}, -1},
        {"max 3 survives hits 0, 1 and 2", true, true, 0, 3, false, {{1, true}, {2, true}, {3, true}, {4, false}}, -1},
        {"delete parent at once", true, true, 0, 99, true, {{1, false}}, -1},
        {"no spawner counts nothing", false, true, 0, 0, true, {{0, true}, {0, true}, {0, true}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Collisions k;
        if (c.spawner)
            k.transition->spawner = OneChild();
        k.transition->isSpawnOnEachCollision = c.eachCollision;
        k.transition->spawnOnCollisionNumber = c.spawnOn;
        k.transition->maxCollisionNumber = c.maxCollisions;
        k.transition->isDeleteParent = c.deleteParent;
        EXPECT_EQ(k.Hits(int(c.hits.size())), c.hits);
        if (c.count >= 0) {
            ASSERT_EQ(k.state->GetCount(), 1u);
            EXPECT_EQ(k.state->GetParticles().front().collisionCount, c.count);
        }
    }
}

TEST_F(StateParticlesTest, AParentToldToMoveMovesInsteadOfBeingDeleted)
{
    Collisions k;
    x::H<zo::ParticleState> onward = test::MakeState(4);
    k.transition->spawner = OneChild();
    k.transition->isDeleteParent = true;
    k.transition->removeParticle = true;
    k.transition->SetDestState(onward.GetPtr());
    k.state->UpdateTransitions();
    EXPECT_EQ(k.state->GetCount(), 0u);
    // The child and the parent both went to the destination; the parent kept its count.
    ASSERT_EQ(onward->GetCount(), 2u);
    // The child is made before the parent's count goes up, so it carries 0 and the parent 1.
    EXPECT_EQ(onward->GetParticles().front().collisionCount, 0);
    EXPECT_EQ(onward->GetParticles().back().collisionCount, 1);
    // The mark for removal sits in randomPercent, so a parent that took it along would be marked
    // in its new state as well.
    EXPECT_NE(onward->GetParticles().back().randomPercent, zo::StateParticle::kRemovalMark);
}

TEST_F(StateParticlesTest, DeflectorsBounceScaleAndTheGroupStopsAtTheFirstHit)
{
    x::H<zo::ParticleDeflector> plane(new zo::ParticleDeflector);
    plane->collider = new zo::ParamPlane;
    // The step from 0.5 to -0.5 crosses the plane at y = 0. Without deflect the velocity is merely
    // scaled, -10 * 0.5 = -5, and the positions stay. With it the velocity is turned round as
    // well, giving 10 or 5, and both positions are put 0.01 above the plane, so that the next step
    // does not start on the far side.
    struct Case {
        bool deflect;
        float restitution;
        x::Vector3_<float> velocity, position, prev;
    } cases[] = {
        {false, 0.5f, {0, -5, 0}, {0, -0.5f, 0}, {0, 0.5f, 0}},
        {true, 1.0f, {0, 10, 0}, {0, 0.01f, 0}, {0, 0.01f, 0}},
        {true, 0.5f, {0, 5, 0}, {0, 0.01f, 0}, {0, 0.01f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.deflect << " " << c.restitution);
        plane->deflect = c.deflect;
        plane->restitutionCoef = c.restitution;
        zo::StateParticle p;
        p.prevPosition = {0, 0.5f, 0};
        p.position = {0, -0.5f, 0};
        p.velocity = {0, -10, 0};
        EXPECT_TRUE(plane->Collide(p));
        EXPECT_EQ(p.velocity, c.velocity);
        EXPECT_NEAR(p.position.y, c.position.y, 1e-6);
        EXPECT_NEAR(p.prevPosition.y, c.prev.y, 1e-6);
    }
    zo::StateParticle above;
    above.prevPosition = {0, 2, 0};
    above.position = {0, 1, 0};
    EXPECT_FALSE(plane->Collide(above));
    EXPECT_FALSE(x::H<zo::ParticleDeflector>(new zo::ParticleDeflector)->Collide(above));

    x::H<zo::ParticleDeflectorGroup> group(new zo::ParticleDeflectorGroup);
    EXPECT_FALSE(group->Collide(above));
    // The group's handles own the three; the plain pointers stay valid as long as the group holds
    // them and serve to read the counters.
    auto* miss = new FixedDeflector(false);
    auto* hit = new FixedDeflector(true);
    auto* after = new FixedDeflector(true);
    for (zo::IParticleDeflector* d : std::initializer_list<zo::IParticleDeflector*>{miss, hit, after})
        group->deflectors.push_back(x::H<zo::IParticleDeflector>(d));
    // The group asks in order and stops at the hit before this entry, so it does not call itself
    // here.
    group->deflectors.push_back(x::H<zo::IParticleDeflector>(group.GetPtr()));   // itself, through a description
    zo::StateParticle p;
    p.position = {4, 0, 0};
    EXPECT_TRUE(group->Collide(p));
    EXPECT_EQ(p.position.x, 2.0f);   // only the one that was hit acted
    EXPECT_EQ(std::vector<int>({miss->asked, hit->asked, after->asked}), std::vector<int>({1, 1, 0}));
    // The handle to itself would keep the group's reference count above zero for good.
    group->deflectors.back().Reset();
}

TEST_F(StateParticlesTest, ATimeTrailLeavesOneParticleAsTheAgePassesEachSpacing)
{
    zo::FrameTime = 0.02f;
    x::H<zo::ParticleState> state = test::MakeState(4), trail = test::MakeState(64);
    x::H<zo::TrailSpawn> t(new zo::TrailSpawn);
    t->SetTrailNumber(10);
    t->SetValue(1);
    EXPECT_FLOAT_EQ(t->GetTrailSpacing(), 0.1f);
    t->SetDestState(trail.GetPtr());
    state->OnAddTransition(t.GetPtr());
    // The spacing of 0.1 puts a boundary at 0.6. Steps of 0.02 from 0.57 cross it in the second
    // frame, from 0.59 to 0.61, and the later ages up to 0.65 reach no other, hence the counts 0,
    // 1, 1, 1.
    zo::StateParticle p = test::Aged(0.57f);
    p.velocity = {1, 0, 0};
    state->AddParticle(p);
    std::vector<size_t> counts;
    for (int frame = 0; frame < 4; ++frame) {   // ages 0.59, 0.61, 0.63 are walked after steps
        // Integrate comes first, because the trail is laid along the step just made: in the second
        // frame the parent goes from x = 0.02 to 0.04.
        state->GetParticles().front().Integrate(zo::FrameTime);
        state->UpdateTransitions();
        counts.push_back(trail->GetCount());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{0, 1, 1, 1}));
    const zo::StateParticle& left = trail->GetParticles().front();
    EXPECT_EQ(left.age, 0.0f);
    EXPECT_FLOAT_EQ(left.position.x, 0.02f);       // the parent's prevPosition
    EXPECT_FLOAT_EQ(left.prevPosition.x, 0.04f);   // the parent's position
}

TEST_F(StateParticlesTest, TrailsSpreadSeveralParticlesAlongTheLastStep)
{
    // A parent whose age passed four spacings in one frame of 0.4 s.
    zo::FrameTime = 0.4f;
    x::H<zo::ParticleState> trail = test::MakeState(64);
    x::H<zo::TrailSpawn> t(new zo::TrailSpawn);
    t->SetTrailNumber(10);
    t->SetDestState(trail.GetPtr());
    zo::StateParticleList parents;
    // The step began at age 0.05 and ended at 0.45, passing 0.1, 0.2, 0.3 and 0.4. The four
    // particles split the way from x = 0 to 4 evenly, starting at the old position and leaving out
    // the new one.
    zo::StateParticle p = test::Aged(0.45f);
    p.prevPosition = {0, 0, 0};
    p.position = {4, 0, 0};
    parents.push_back(p);
    t->Update(parents);
    std::vector<float> xs, ages;
    for (const zo::StateParticle& q : trail->GetParticles()) {
        xs.push_back(q.position.x);
        ages.push_back(q.age);
    }
    EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 3}));
    ASSERT_EQ(ages.size(), 4u);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(ages[k], 0.1f * float(k));

    // No more than the destination holds; none at all for no number.
    x::H<zo::ParticleState> small = test::MakeState(2);
    t->SetDestState(small.GetPtr());
    // The destination's limit bounds the pass: a billion gives a spacing so far below the frame
    // that hundreds of millions of particles would be due.
    t->SetTrailNumber(1000000000);
    t->Update(parents);
    EXPECT_EQ(small->GetCount(), 2u);
    small->Clear();
    t->SetTrailNumber(0);
    t->Update(parents);
    EXPECT_EQ(small->GetCount(), 0u);
}

TEST_F(StateParticlesTest, ADistanceTrailCarriesItsRemainderAndARestingParentStops)
{
    x::H<zo::ParticleState> state = test::MakeState(4), trail = test::MakeState(64);
    x::H<zo::TrailSpawn> t(new zo::TrailSpawn);
    t->SetTrailType(true);
    t->SetDestState(trail.GetPtr());
    state->OnAddTransition(t.GetPtr());
    zo::StateParticle p;
    p.velocity = {3, 0, 0};   // 0.3 a step of 0.1 s
    state->AddParticle(p);
    std::vector<size_t> counts;
    std::vector<float> remainders;
    for (int pass = 0; pass < 7; ++pass) {
        state->Integrate(zo::FrameTime);
        state->UpdateTransitions();
        counts.push_back(trail->GetCount());
        remainders.push_back(state->GetParticles().front().distance);
    }
    // The default spacing is 1. Four steps of 0.3 make 1.2, which leaves one particle and 0.2;
    // three more make 1.1, which leaves the second and 0.1. The remainder is kept in the
    // particle's distance between passes.
    EXPECT_EQ(counts, (std::vector<size_t>{0, 0, 0, 1, 1, 1, 2}));
    EXPECT_NEAR(remainders[3], 0.2f, 1e-5);
    EXPECT_NEAR(remainders[6], 0.1f, 1e-5);
    // At rest, the remainder below a spacing leaves nothing more.
    state->GetParticles().front().velocity = {};
    for (int pass = 0; pass < 3; ++pass) {
        state->Integrate(zo::FrameTime);
        state->UpdateTransitions();
    }
    EXPECT_EQ(trail->GetCount(), 2u);
}

TEST_F(StateParticlesTest, TrailPassesWithoutADestinationDoNothing)
{
    x::H<zo::TrailSpawn> t(new zo::TrailSpawn);
    t->SetTrailType(true);
    t->restartParticleAge = true;
    zo::StateParticleList particles;
    zo::StateParticle p = test::Aged(3);
    p.position = {5, 0, 0};
    particles.push_back(p);
    t->Update(particles);
    EXPECT_EQ(particles.front().distance, 0.0f);
    EXPECT_EQ(particles.front().age, 3.0f);

    x::H<zo::ParticleState> trail = test::MakeState(8);
    // The age restart waits for a destination as well: the same list gives 3 without one and 0
    // with one.
    t->SetDestState(trail.GetPtr());
    t->Update(particles);
    EXPECT_EQ(particles.front().age, 0.0f);   // every particle meets a trail's condition
}

TEST_F(StateParticlesTest, ATransitionIntoItsOwnStateSeesOnlyTheParticlesItBeganWith)
{
    x::H<zo::ParticleState> state = test::MakeState(3);
    x::H<zo::AgeTransition> t(new zo::AgeTransition);
    // Even the new children of age 0 are older than -1, so the age does not keep them from being
    // taken; the pass has to stop at the particles present when it began.
    t->maxAge = -1;
    t->removeParticle = true;
    t->spawner = OneChild();
    t->SetDestState(state.GetPtr());
    state->OnAddTransition(t.GetPtr());
    for (float age : {1.0f, 2.0f, 3.0f})
        state->AddParticle(test::Aged(age));
    // The arrivals at the back are 0, 1, 0, 2, 0, 3, the child ahead of its parent each time, and
    // a limit of 3 keeps 2, 0, 3.
    state->UpdateTransitions();
    // Three walked, each gave a child (age 0) and moved itself to the back; the limit
    // kept the last three that came.
    EXPECT_EQ(test::Ages(state->GetParticles()), (std::vector<float>{2, 0, 3}));
    state->transitions.clear();   // a state leading to itself holds itself
}
