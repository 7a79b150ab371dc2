// The spawner: its draws in order (chance, count, then per child speed, three angles,
// scale), its clamped properties, and children of a parent at rest.
#include "tests/engine/particles/StateParticlesSupport.h"

#include "base/xObjectXml.h"
#include "engine/particles/zoParticleSpawner.h"
#include "tests/base/xPackTestSupport.h"

#include <cmath>

using test::StateParticlesTest;

namespace {

// The fields are picked so that a child shows what happened to each: the velocity has length 10
// along one axis, scale[0] of 2 gets multiplied while scale[3] of 5 must come through unchanged,
// the age of 9 must go back to 0 and the collision count of 4 must be carried over.
zo::StateParticle Parent()
{
    zo::StateParticle p;
    p.velocity = {0, 0, 10};
    p.position = {1, 2, 3};
    p.scale[0] = p.scale[1] = p.scale[2] = 2;
    p.scale[3] = 5;
    p.collisionCount = 4;
    p.age = 9;
    return p;
}

// The spawner's arithmetic redone from the generator's values, in the same order.
struct Expected {
    std::vector<x::Vector3_<float>> velocities;
    std::vector<float> scales;
};

// Works on a private generator with the given seed, so the shared one is not moved and Spawn can
// run from the same state. An empty result means that the chance failed, or that the count came
// out as zero. The parent has to be moving: at rest lv below would be 0.
Expected Replay(const zo::ParticleSpawner& spawner, const zo::StateParticle& parent, uint32_t seedState)
{
    x::Rand r(seedState);
    Expected out;
    // The comparison is strict, so with a chance of 1 even the share 32767 / 32767 spawns.
    if (float(r.Next()) / 32767.0f > spawner.GetSpawnable())
        return out;
    const int32_t n = spawner.offspring.Draw(r.Next());
    const float d = spawner.GetDivergenceRadians();
    for (int32_t i = 0; i < n; ++i) {
        const double k = spawner.inheritSpeed.Draw(r.Next());
        const double w[3] = {k * parent.velocity.x, k * parent.velocity.y, k * parent.velocity.z};
        const double length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        double v[3];
        // The angle runs from d for a draw of 0 down to -d for a draw of 32767. Each axis is
        // shifted by the length times that sine, so at 30 degrees and length 10 by at most 5.
        for (int c = 0; c < 3; ++c)
            v[c] = w[c] + length * std::sin(d - float(r.Next()) * (2 * d) / 32767.0f);
        (void)r.Next();   // the copy's percent
        // Scaling the shifted vector back to its former length makes the divergence turn the child
        // without changing its speed.
        const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        out.velocities.push_back({float(v[0] * length / lv), float(v[1] * length / lv), float(v[2] * length / lv)});
        out.scales.push_back(spawner.inheritScale.Draw(r.Next()));
        (void)r.Next();   // the destination's percent
    }
    return out;
}

} // namespace

TEST_F(StateParticlesTest, SpawnedChildrenFollowTheDrawsInOrder)
{
    x::H<zo::ParticleSpawner> spawner(new zo::ParticleSpawner);
    spawner->offspring.SetValue(2);
    spawner->offspring.SetVariation(0.5f);
    spawner->inheritSpeed.SetVariation(0.5f);
    spawner->inheritScale.SetValue(0.5f);
    spawner->inheritScale.SetVariation(0.2f);
    spawner->SetDivergenceSpeed(30);
    const zo::StateParticle parent = Parent();
    int parents = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        x::Rand::Shared().Seed(seed);
        x::H<zo::ParticleState> dest = test::MakeState(16);
        const Expected expected = Replay(*spawner, parent, seed);
        spawner->Spawn(dest.GetPtr(), parent);
        ASSERT_EQ(dest->GetCount(), expected.velocities.size());
        // A value of 2 with variation 0.5 gives one to three children; that no seed gives zero
        // shows in the count of parents after the loop.
        EXPECT_LE(dest->GetCount(), 3u);
        parents += dest->GetCount() > 0;
        size_t i = 0;
        for (const zo::StateParticle& child : dest->GetParticles()) {
            EXPECT_NEAR(child.velocity.x, expected.velocities[i].x, 1e-4);
            EXPECT_NEAR(child.velocity.y, expected.velocities[i].y, 1e-4);
            EXPECT_NEAR(child.velocity.z, expected.velocities[i].z, 1e-4);
            EXPECT_FLOAT_EQ(child.scale[0], 2 * expected.scales[i]);
            EXPECT_EQ(child.scale[3], 5.0f);
            EXPECT_EQ(child.age, 0.0f);
            EXPECT_EQ(child.collisionCount, 4);
            EXPECT_EQ(child.position, parent.position);
            ++i;
        }
        // Chance and count take two draws and each child seven: speed, three angles, percent,
        // scale, percent. Three children make 23. A surplus draw after the last child would leave
        // the children right and show up only here.
        EXPECT_EQ(x::Rand::Shared().GetState(), [&] {
            x::Rand r(seed);
            for (size_t k = 0; k < 2 + 7 * expected.velocities.size(); ++k)
                r.Next();
            return r.GetState();
        }());
    }
    EXPECT_EQ(parents, 40);   // a chance of 1 spawns every time
}

TEST_F(StateParticlesTest, SpawnerChanceCountAndNoDestination)
{
    x::H<zo::ParticleSpawner> spawner(new zo::ParticleSpawner);
    spawner->SetSpawnable(0.5f);
    int spawning = 0;
    for (int i = 0; i < 400; ++i) {
        x::H<zo::ParticleState> dest = test::MakeState(4);
        spawner->Spawn(dest.GetPtr(), Parent());
        spawning += dest->GetCount() == 1;
    }
    // Of 400 tries at a chance of 0.5 about 200 spawn, with a standard deviation of 10, so the
    // bounds lie four deviations out on both sides.
    EXPECT_GT(spawning, 160);
    EXPECT_LT(spawning, 240);

    spawner->SetSpawnable(1);
    spawner->offspring.SetValue(3);
    x::H<zo::ParticleState> dest = test::MakeState(8);
    spawner->Spawn(dest.GetPtr(), Parent());
    EXPECT_EQ(dest->GetCount(), 3u);
    const uint32_t before = x::Rand::Shared().GetState();
    spawner->Spawn(nullptr, Parent());   // only the chance is drawn
    x::Rand one(before);
    one.Next();
    EXPECT_EQ(x::Rand::Shared().GetState(), one.GetState());

    // No divergence: straight along the parent's velocity times the speed share.
    spawner->inheritSpeed.SetValue(0.5f);
    dest->Clear();
    spawner->Spawn(dest.GetPtr(), Parent());
    for (const zo::StateParticle& child : dest->GetParticles())
        EXPECT_EQ(child.velocity, (x::Vector3_<float>{0, 0, 5}));

    // A parent at rest gives children at rest, not a division by zero.
    zo::StateParticle resting = Parent();
    // Length and shifted vector are both zero here, so scaling back by their quotient would be 0 /
    // 0. The wide divergence set below makes sure that the angles are in play.
    resting.velocity = {};
    dest->Clear();
    spawner->SetDivergenceSpeed(90);
    spawner->Spawn(dest.GetPtr(), resting);
    for (const zo::StateParticle& child : dest->GetParticles())
        EXPECT_EQ(child.velocity, (x::Vector3_<float>{0, 0, 0}));

    // More children than the destination holds are not made.
    spawner->offspring.SetValue(1000000);
    x::H<zo::ParticleState> two = test::MakeState(2);
    spawner->Spawn(two.GetPtr(), Parent());
    EXPECT_EQ(two->GetCount(), 2u);
}

TEST_F(StateParticlesTest, SpawnerPropertiesAreHeldInTheirRanges)
{
    struct Case {
        const char16_t* property;
        const char16_t* written;
        float read;
    } cases[] = {
        {u"DivergenceSpeed", u"270", 180}, {u"DivergenceSpeed", u"-10", 0}, {u"DivergenceSpeed", u"45", 45},
        {u"Spawnable", u"1.5", 1},        {u"Spawnable", u"-2", 0},        {u"Spawnable", u"0.25", 0.25f},
    };
    test::InTempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(x::ToNarrow(c.property) + "=" + x::ToNarrow(c.written));
        // Each case overwrites the same file with one attribute, so the limits are tested on the
        // path that reads a description.
        folder.Write("spawner.xml", "<ParticleSpawner " + x::ToNarrow(c.property) + "=\"" + x::ToNarrow(c.written) +
                                        "\"><Offspring><PartialVariation_int Value=\"4\" Variation=\"0\"/></Offspring>"
                                        "</ParticleSpawner>");
        x::H<zo::ParticleSpawner> spawner = x::LoadObject<zo::ParticleSpawner>(u"spawner.xml");
        ASSERT_NE(spawner, nullptr);
        // Compared as a string, since two char16_t pointers would compare addresses.
        const float read = c.property == std::u16string(u"Spawnable") ? spawner->GetSpawnable()
                                                                       : spawner->GetDivergenceSpeed();
        EXPECT_NEAR(read, c.read, 1e-4);
        EXPECT_EQ(spawner->offspring.GetValue(), 4);
    }
}
