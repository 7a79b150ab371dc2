// Births: a time birth's first particle one interval in, its fractions of the frame,
// the frames too short to count, rates that emit nothing and the cap of a frame; the
// event birth's count.
#include "tests/engine/particles/StateParticlesSupport.h"

#include "engine/particles/zoParticleBirth.h"

using test::StateParticlesTest;

namespace {

// Gives every particle it sets up a speed of 1 along X, so that its place shows the
// fraction of the frame it was born at.
class Moving : public zo::ParticleInitializer {
public:
    void Initialize(zo::StateParticle& p) override { p.velocity = {1, 0, 0}; }
};

struct Fed {
    x::H<zo::ParticleState> state;
    x::H<zo::TimeBirth> birth;
};

Fed TimeBirthInto(uint32_t limit, float rate)
{
    Fed fed{test::MakeState(limit), x::H<zo::TimeBirth>(new zo::TimeBirth)};
    fed.state->initializers.push_back(x::H<zo::ParticleInitializer>(new Moving));
    fed.birth->SetRate(rate);
    fed.birth->SetDestState(fed.state.GetPtr());
    return fed;
}

// The fractions of the particles born, from where they were placed.
std::vector<float> Fractions(const zo::StateParticleList& particles, float dt)
{
    std::vector<float> out;
    for (const zo::StateParticle& p : particles)
        out.push_back(p.position.x / dt);
    return out;
}

class Asker : public x::BasicObject {
public:
    void Ask(uint32_t& n) { n = count; }
    uint32_t count = 0;
};

} // namespace

TEST_F(StateParticlesTest, ATimeBirthWaitsOneIntervalThenEmitsAtItsInstant)
{
    Fed fed = TimeBirthInto(10, 4);
    std::vector<size_t> counts;
    for (int frame = 0; frame < 3; ++frame) {
        fed.birth->Update();
        counts.push_back(fed.state->GetCount());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{0, 0, 1}));
    ASSERT_EQ(fed.state->GetCount(), 1u);
    EXPECT_NEAR(Fractions(fed.state->GetParticles(), 0.1f)[0], 0.5f, 1e-5);
    EXPECT_NEAR(fed.birth->GetAccumulator(), 0.05f, 1e-6);
}

TEST_F(StateParticlesTest, SeveralBirthsOfOneFrameComeInIncreasingFractions)
{
    zo::FrameTime = 0.125f;
    Fed fed = TimeBirthInto(10, 32);
    fed.birth->Update();
    EXPECT_EQ(Fractions(fed.state->GetParticles(), 0.125f), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    // Exactly one interval left waits for the next frame.
    EXPECT_EQ(fed.birth->GetAccumulator(), 0.03125f);
}

TEST_F(StateParticlesTest, FramesRatesAndRoomThatGiveNoBirths)
{
    struct Case {
        const char* what;
        float rate;
        float frame;
        uint32_t limit;
        size_t born;
        float accumulator;
    } cases[] = {
        {"a frame of a ten-thousandth", 1000, 0.0001f, 10, 0, 0},
        {"no frame time", 1000, 0, 10, 0, 0},
        {"rate 0 keeps the old interval but emits nothing", 0, 0.5f, 10, 0, 0},
        {"a negative rate", -5, 0.5f, 10, 0, 0},
        {"exactly one interval waits", 8, 0.125f, 10, 0, 0.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zo::FrameTime = c.frame;
        Fed fed = TimeBirthInto(c.limit, c.rate);
        fed.birth->Update();
        EXPECT_EQ(fed.state->GetCount(), c.born);
        EXPECT_NEAR(fed.birth->GetAccumulator(), c.accumulator, 1e-6);
    }
    Fed kept = TimeBirthInto(10, 4);
    kept.birth->SetRate(0);
    EXPECT_EQ(kept.birth->GetInterval(), 0.25f);
}

TEST_F(StateParticlesTest, AFrameBringsAtMostAStateOfBirths)
{
    zo::FrameTime = 0.5f;
    Fed fed = TimeBirthInto(3, 1000);
    fed.birth->Update();
    EXPECT_EQ(fed.state->GetCount(), 3u);
    EXPECT_GT(fed.birth->GetAccumulator(), 0.0f);
    EXPECT_LE(fed.birth->GetAccumulator(), fed.birth->GetInterval());
    Fed none = TimeBirthInto(0, 1000);
    none.birth->Update();
    EXPECT_LE(none.birth->GetAccumulator(), none.birth->GetInterval());
}

TEST_F(StateParticlesTest, AnEventBirthAddsWhatItsReceiversAskFor)
{
    x::H<zo::ParticleState> state = test::MakeState(10);
    x::H<zo::EventBirth> birth(new zo::EventBirth);
    Asker asker;
    birth->birth.Connect(&asker, &Asker::Ask);
    birth->Update();   // nobody is there yet
    birth->SetDestState(state.GetPtr());
    birth->Update();   // nobody changed the count
    EXPECT_EQ(state->GetCount(), 0u);
    asker.count = 3;
    birth->Update();
    ASSERT_EQ(state->GetCount(), 3u);
    for (const zo::StateParticle& p : state->GetParticles()) {
        EXPECT_EQ(p.position, (x::Vector3_<float>{0, 0, 0}));
        EXPECT_EQ(p.age, 0.0f);
    }
    asker.count = 4000000000u;   // no more than the state holds
    birth->Update();
    EXPECT_EQ(state->GetCount(), 10u);
}
