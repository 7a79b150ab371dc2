// The mobile emitter and the smoke system: spacing in time and along the path, the
// frame's limit, the countdowns, a seeded emission, the particles' life and fades, the
// lifetime shortening, clones and the reflected description.
#include "tests/engine/particles/ParticleFixture.h"

#include "base/xml/xXmlDocument.h"
#include "engine/particles/zoSmokeParticleSystem.h"

#include <vector>

using test::ParticleFixture;

namespace {

// The tests rely on a frame of 0.1 s and a freshly seeded generator from the base class, unless
// they set FrameTime themselves.
class SmokeSystem : public ParticleFixture {
protected:
    // A white, fading smoke that lives two seconds, placed at the origin and emitting.
    x::H<zo::SmokeParticleSystem> Make(float emitSpeed, bool alongPath = false)
    {
        x::H<zo::SmokeParticleSystem> smoke(new zo::SmokeParticleSystem);
        smoke->lifeTime = 2;
        smoke->initRadius = 0.5f;
        smoke->speedIndependentEmit = alongPath;
        // The emit speed is a spacing: seconds between particles, or units of way between them
        // with speedIndependentEmit.
        smoke->SetEmitSpeed(emitSpeed);
        // Placed before emission is on, so the placing counts as no way travelled.
        smoke->SetPosition({0, 0, 0});
        smoke->SetEmitting(true);
        return smoke;
    }
    static std::vector<float> Xs(const zo::SmokeParticleSystem& smoke)
    {
        std::vector<float> out;
        for (const zo::Particle& p : smoke.particles)
            out.push_back(p.position.x);
        return out;
    }
};

TEST_F(SmokeSystem, EmitSpeedHasAFloorAndANewSystemStartsAtIt)
{
    // The rate is the inverse of the spacing: the floor of 0.01 caps it at 100 a second and keeps
    // zero and negative input from reaching the division.
    struct Case {
        float set, speed, rate;
    } cases[] = {{0.001f, 0.01f, 100}, {0, 0.01f, 100}, {-3, 0.01f, 100}, {0.5f, 0.5f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        zo::MobileParticleSystem mobile;
        mobile.SetEmitSpeed(c.set);
        EXPECT_EQ(mobile.GetEmitSpeed(), c.speed);
        EXPECT_FLOAT_EQ(mobile.GetEmitRate(), c.rate);
    }
    zo::MobileParticleSystem fresh;
    EXPECT_EQ(fresh.GetEmitSpeed(), 0.01f);
}

TEST_F(SmokeSystem, ParticlesAreSpacedAlongThePathBeforeTheStepAdvances)
{
    x::H<zo::SmokeParticleSystem> smoke = Make(1, true);
    smoke->MoveTo({3, 0, 0});
    EXPECT_EQ(smoke->GetStep(), 3.0f);
    // Three units are owed at a spacing of 1. Each particle takes one off, at x = 1 and x = 2, and
    // emission stops when exactly one spacing is left, because a particle is due only above it.
    // That unit stays for the next frame.
    smoke->Emit();
    const std::vector<float> xs = Xs(*smoke);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_FLOAT_EQ(xs[0], 1);
    EXPECT_FLOAT_EQ(xs[1], 2);
    EXPECT_FLOAT_EQ(smoke->GetAccumulator(), 1);

    // Standing still, the path counts the least speed times the frame.
    smoke->SetMinSpeed(20);
    smoke->MoveTo({3, 0, 0});
    // 20 units a second for 0.1 s make 2; with the unit still owed that is 3 again, so two more
    // particles come, at the resting place.
    EXPECT_FLOAT_EQ(smoke->GetStep(), 2);
    smoke->Emit();
    EXPECT_EQ(smoke->particles.size(), 4u);
    EXPECT_EQ(smoke->particles.back().position.x, 3.0f);

    // Moved while not emitting, the emitter is only placed.
    smoke->SetEmitting(false);
    smoke->SetTransform(x::Matrix4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1));
    EXPECT_EQ(smoke->GetPosition(), (x::Vector3_<float>{7, 8, 9}));
    // The previous position follows, so the jump is not a way to be filled with particles later.
    EXPECT_EQ(smoke->GetPreviousPosition(), (x::Vector3_<float>{7, 8, 9}));
}

TEST_F(SmokeSystem, TimeSpacingFrameLimitAndCountdowns)
{
    x::H<zo::SmokeParticleSystem> smoke = Make(0.25f);
    zo::FrameTime = 0;
    smoke->Emit();
    EXPECT_TRUE(smoke->particles.empty()) << "a still frame adds no time";
    zo::FrameTime = 0.6f;
    smoke->Emit();
    EXPECT_EQ(smoke->particles.size(), 2u);

    // 200 particles due at once: 100 now, the rest stays owed, the log says so.
    x::H<zo::SmokeParticleSystem> flood = Make(0.01f);
    zo::FrameTime = 2;
    flood->Emit();
    EXPECT_EQ(flood->particles.size(), 100u);
    EXPECT_NEAR(flood->GetAccumulator(), 1.0f, 1e-4);
    EXPECT_EQ(program->Holding(u"particle limit").size(), 1u);
    EXPECT_EQ(program->Holding(u"particle limit")[0], u"^particle limit exceeded\n");

    zo::FrameTime = 0.1f;
    // A spacing of 10 s keeps this system without particles, so the countdowns alone decide. At
    // 0.1 a frame the active time of 0.15 runs out in the second Emit and the minimum lifetime of
    // 0.25 in the third, which shows that the latter goes on after emission has stopped. Both end
    // at 0, not below.
    x::H<zo::SmokeParticleSystem> timed = Make(10);
    timed->SetMinLifetime(0.25f);
    timed->SetActiveTime(0.15f);
    timed->Emit();
    EXPECT_TRUE(timed->IsEmitting());
    timed->Emit();
    EXPECT_FALSE(timed->IsEmitting());
    EXPECT_EQ(timed->GetActiveTime(), 0.0f);
    EXPECT_FALSE(timed->IsLifetimeOver());
    timed->Emit();
    EXPECT_TRUE(timed->IsLifetimeOver());
    EXPECT_EQ(timed->GetMinLifetime(), 0.0f);
    EXPECT_TRUE(timed->IsFinished());
}

TEST_F(SmokeSystem, SeededEmissionGivesTheGoldenParticle)
{
    // A frame of 1.5 s at a spacing of 1 gives exactly one particle. Its draws come in the order
    // x, y, z, angle, colour, so moving one of them in the emitter changes the numbers below.
    x::H<zo::SmokeParticleSystem> smoke = Make(1);
    smoke->positionVariation = 1;
    smoke->randomizeAngle = true;
    smoke->SetColors({0, 0, 0, 1}, {1, 0.5f, 0.25f, 1});
    smoke->SetInitAlpha(0.5f);
    smoke->direction = {0, 1, 0};
    zo::FrameTime = 1.5f;
    smoke->Emit();
    ASSERT_EQ(smoke->particles.size(), 1u);
    const zo::Particle& p = smoke->particles.front();
    // The first value is 41, and a variation of 1 maps it to 41 / 32767 * 2 - 1 = -0.997497.
    EXPECT_FLOAT_EQ(p.position.x, -0.997497499f);
    EXPECT_FLOAT_EQ(p.position.y, 0.127170682f);
    EXPECT_FLOAT_EQ(p.position.z, -0.613391519f);
    EXPECT_FLOAT_EQ(p.angle, 5.08146667f);
    // One draw blends the whole colour: the share 0.585 between the two limits gives 0.585 * 0.5 =
    // 0.2925 for green and 0.585 * 0.25 = 0.14625 for blue.
    EXPECT_FLOAT_EQ(p.color.r, 0.585009336f);
    EXPECT_FLOAT_EQ(p.color.g, 0.292504668f);
    EXPECT_FLOAT_EQ(p.color.b, 0.146252334f);
    EXPECT_EQ(p.color.a, 0.5f);
    EXPECT_EQ(p.lifeTime, 2.0f);
    EXPECT_EQ(p.age, 0.0f);
    EXPECT_EQ(p.radius, 0.5f);
    EXPECT_EQ(p.velocity, (x::Vector3_<float>{0, 1, 0}));
}

TEST_F(SmokeSystem, ParticlesMoveGrowTurnFadeAndDieAtTheirExactLifetime)
{
    zo::SmokeParticleSystem smoke;
    smoke.initRadius = 1;
    smoke.radiusSpeed = 2;
    smoke.angleSpeed = 4;
    smoke.acceleration = {0, -10, 0};
    // Set in an order that leaves the slopes stale until the last one.
    smoke.SetFadeOutTime(0.5f);
    smoke.SetFadeInTime(0.5f);
    smoke.SetFadeOutAlpha(0.2f);
    smoke.SetInitAlpha(0);
    smoke.SetFadeInAlpha(1);
    // Each slope depends on several setters, (1 - 0) / 0.5 = 2 and (0.2 - 1) / 0.5 = -1.6, so it
    // has to come out right whatever the order of the calls.
    EXPECT_FLOAT_EQ(smoke.GetFadeInSlope(), 2);
    EXPECT_FLOAT_EQ(smoke.GetFadeOutSlope(), -1.6f);

    zo::Particle p;
    p.lifeTime = 1;
    p.velocity = {0, 1, 0};
    zo::FrameTime = 0.25f;
    ASSERT_FALSE(smoke.UpdateParticle(p));
    EXPECT_EQ(p.radius, 1.5f);
    EXPECT_EQ(p.angle, 1.0f);
    // The velocity is advanced before the position: 1 - 10 * 0.25 = -1.5, then -1.5 * 0.25 =
    // -0.375. In the other order y would be 0.25.
    EXPECT_EQ(p.velocity.y, -1.5f);
    EXPECT_EQ(p.position.y, -0.375f);
    EXPECT_EQ(p.color.a, 0.5f);
    EXPECT_EQ(p.color.r, 1.0f);
    ASSERT_FALSE(smoke.UpdateParticle(p));
    ASSERT_FALSE(smoke.UpdateParticle(p));
    EXPECT_FLOAT_EQ(p.color.a, 0.6f);   // a quarter of the way down from 1 to 0.2
    EXPECT_TRUE(smoke.UpdateParticle(p)) << "age equal to the lifetime";

    // No fade-in: the fade-out line from the first update on.
    zo::SmokeParticleSystem flat;
    flat.SetFadeInTime(0);
    flat.SetFadeInAlpha(1);
    flat.SetFadeOutAlpha(0);
    flat.SetFadeOutTime(1);
    // A fade-in of no length gets slope 0 instead of a division by zero.
    EXPECT_EQ(flat.GetFadeInSlope(), 0.0f);
    zo::Particle q;
    q.lifeTime = 1;
    flat.UpdateParticle(q);
    EXPECT_EQ(q.color.a, 0.75f);
}

TEST_F(SmokeSystem, FastEmittersShortenTheLivesOfNewParticles)
{
    // The emitter makes 20 / 0.1 = 200 particles a second. A limit of 100 halves the life of 2;
    // 400 is not reached. Limits of 1 and 0 leave the life alone, though 1 would come to 0.01 by
    // the same rule.
    struct Case {
        float maxPerSecond;
        float lifeTime;
    } cases[] = {{100, 1}, {400, 2}, {1, 2}, {0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxPerSecond);
        x::H<zo::SmokeParticleSystem> smoke = Make(0.1f, true);
        smoke->maxParticlesPerSecond = c.maxPerSecond;
        zo::FrameTime = 0.1f;
        smoke->MoveTo({2, 0, 0});   // 20 units a second: 200 particles a second
        smoke->Emit();
        // 2 units at 0.1 are 20 spacings; the last one falls on the strict limit, where rounding
        // decides between 19 and 20 particles.
        ASSERT_GE(smoke->particles.size(), 19u);
        for (const zo::Particle& p : smoke->particles)
            EXPECT_FLOAT_EQ(p.lifeTime, c.lifeTime);
    }
}

TEST_F(SmokeSystem, UpdateAgesThenEmitsAndFinishesWhenTheLastParticleIsGone)
{
    x::H<zo::SmokeParticleSystem> smoke = Make(0.5f);
    smoke->lifeTime = 0.5f;
    smoke->SetMinLifetime(0.4f);
    zo::FrameTime = 0.3f;
    smoke->Update();   // 0.3 owed: nothing yet
    smoke->Update();   // born at the end of the frame, not aged in it
    ASSERT_EQ(smoke->particles.size(), 1u);
    EXPECT_EQ(smoke->particles.front().age, 0.0f);
    EXPECT_TRUE(smoke->IsLifetimeOver());
    EXPECT_FALSE(smoke->IsFinished());
    smoke->SetEmitting(false);
    smoke->Update();
    smoke->Update();
    EXPECT_TRUE(smoke->particles.empty());
    EXPECT_TRUE(smoke->IsFinished());

    // Filled beforehand to show that an empty system overwrites the box with the default one.
    x::Box_<float> bounds{{1, 1, 1}, {1, 1, 1}};
    smoke->GetParticleBounds(bounds);
    EXPECT_EQ(bounds, x::Box_<float>());
}

TEST_F(SmokeSystem, BoundsHoldEveryParticle)
{
    zo::SmokeParticleSystem smoke;
    zo::Particle a, b;
    a.position = {1, 2, 3};
    a.radius = 1;
    b.position = {-4, 0, 0};
    b.radius = 0.5f;
    smoke.particles = {a, b};
    x::Box_<float> bounds;
    smoke.GetParticleBounds(bounds);
    // Each particle counts with its radius on all axes: b gives the lower corner, -4 - 0.5 and
    // twice 0 - 0.5, and a the upper, 1 + 1, 2 + 1 and 3 + 1.
    EXPECT_EQ(bounds, (x::Box_<float>{{-4.5f, -0.5f, -0.5f}, {2, 3, 4}}));
}

TEST_F(SmokeSystem, CloneCarriesParticlesAndCountdownsWithAMaterialOfItsOwn)
{
    x::H<zo::SmokeParticleSystem> smoke = Make(0.1f);
    smoke->SetMinLifetime(5);
    smoke->SetActiveTime(3);
    smoke->SetColors({0.25f, 0.5f, 0.75f, 1}, {1, 1, 1, 1});
    smoke->SetMaterial(new zo::Material);
    zo::FrameTime = 0.35f;
    // 0.35 s at a spacing of 0.1 leaves three particles, 0.05 owed and both countdowns already
    // running, so a clone built from the starting values would fail below.
    smoke->Update();
    ASSERT_EQ(smoke->particles.size(), 3u);

    x::H<zo::ParticleSystem> copy = smoke->Clone();
    auto* clone = dynamic_cast<zo::SmokeParticleSystem*>(copy.GetPtr());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Xs(*clone), Xs(*smoke));
    EXPECT_EQ(clone->GetMinLifetime(), smoke->GetMinLifetime());
    EXPECT_EQ(clone->GetActiveTime(), smoke->GetActiveTime());
    EXPECT_EQ(clone->GetAccumulator(), smoke->GetAccumulator());
    EXPECT_EQ(clone->GetColorMin().g, 0.5f);
    EXPECT_TRUE(clone->IsEmitting());
    ASSERT_NE(clone->GetMaterial(), nullptr);
    EXPECT_NE(clone->GetMaterial(), smoke->GetMaterial());
    // The copy runs on by itself.
    clone->Update();
    EXPECT_EQ(smoke->particles.size(), 3u);
    EXPECT_GT(clone->particles.size(), 3u);
}

TEST_F(SmokeSystem, DescriptionReadsThroughTheSettersAndTheMethodsChangeNothing)
{
    // The emitSpeed is written below the floor and the fade values without their slopes, so 0.01
    // and the slopes 2 and -2 show that loading goes through the setters.
    x::xml::Document document;
    document.Parse(u"<SmokeParticleSystem speedIndependentEmit='1' emitSpeed='0.001' minSpeed='2' "
                   u"colorMin='(0, 0, 0, 1)' colorMax='(1, 0.5, 0.25, 1)' fadeInTime='0.5' initAlpha='0' "
                   u"fadeInAlpha='1' fadeOutAlpha='0' fadeOutTime='0.5' direction='(0, 2, 0)' lifeTime='3' "
                   u"randomizeAngle='1' maxParticlesPerSecond='50'/>");
    x::H<x::ManipulatedObject> object(x::ClassRegistry::Instance().CreateObject(document.root.name));
    ASSERT_TRUE(object);
    object->LoadFromTag(document.root);
    auto* smoke = dynamic_cast<zo::SmokeParticleSystem*>(object.GetPtr());
    ASSERT_NE(smoke, nullptr);
    EXPECT_TRUE(smoke->speedIndependentEmit);
    EXPECT_EQ(smoke->GetEmitSpeed(), 0.01f);
    EXPECT_EQ(smoke->GetMinSpeed(), 2.0f);
    EXPECT_EQ(smoke->GetColorMax().g, 0.5f);
    EXPECT_FLOAT_EQ(smoke->GetFadeInSlope(), 2);
    EXPECT_FLOAT_EQ(smoke->GetFadeOutSlope(), -2);
    EXPECT_EQ(smoke->direction.y, 2.0f);
    EXPECT_EQ(smoke->GetMaterial(), nullptr) << "no effect named";

    x::Class* cls = smoke->GetClass();
    // Descriptions are compared letter by letter, the trailing tab of this one included.
    EXPECT_EQ(cls->FindProperty(u"fadeInAlpha")->GetDescription(), u"Максимум альфы\t");
    EXPECT_EQ(cls->FindProperty(u"emitSpeed")->GetDescription(), u"Количествово партиклов в секунду");
    x::ClassMethod* randomize = cls->FindMethod(u"Randomize");
    ASSERT_NE(randomize, nullptr);
    randomize->Invoke(smoke);
    const int32_t drawn = x::Parser(randomize->GetReturnArgument()->GetText()).ReadInt();
    EXPECT_EQ(drawn, 41);   // the first value of the seeded generator
    x::ClassMethod* child = cls->FindMethod(u"GetChild");
    ASSERT_NE(child, nullptr);
    child->Invoke(smoke);
    EXPECT_EQ(child->GetReturnArgument()->GetText(), u"NULL");
    EXPECT_EQ(smoke->GetEmitSpeed(), 0.01f);
    EXPECT_TRUE(smoke->particles.empty());
}

} // namespace
