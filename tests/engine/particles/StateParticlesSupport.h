#pragma once
#include "base/xRand.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/particles/zoParticleInitializer.h"
#include "engine/particles/zoParticleOperator.h"
#include "engine/particles/zoParticleShape.h"
#include "engine/particles/zoParticleState.h"
#include "engine/particles/zoParticleTransition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

// What the small behaviour objects below were asked to do, in order, as "who:what".
struct CallLog {
    std::vector<std::string> calls;
};

// Writes its mark into every particle it sets up (the colour's red), and logs.
class MarkingInitializer : public zo::ParticleInitializer {
public:
    MarkingInitializer(CallLog& log, std::string name, float mark) : log_(log), name_(std::move(name)), mark_(mark) {}
    void Initialize(zo::StateParticle& particle) override
    {
        // Overwrites instead of adding, so after several of these the red channel tells which one
        // ran last.
        particle.color.r = mark_;
        log_.calls.push_back(name_ + ":init");
    }
    void SetTransform(const x::Matrix4x4& world) override
    {
        // Element [3][0] is the x translation, cut to a whole number: a matrix moved by 5 along x
        // logs "transform 5".
        log_.calls.push_back(name_ + ":transform " + std::to_string(static_cast<int>(world.m[3][0])));
    }
    void DebugRender(const x::Color4_<float>& c) override { log_.calls.push_back(name_ + ":debug " + Colour(c)); }
    // Cuts each channel to a whole number and joins them in the order r, g, b, a, so (1, 1, 0, 1)
    // becomes "1101". A fraction such as 0.5 would show as 0.
    static std::string Colour(const x::Color4_<float>& c)
    {
        return std::to_string(int(c.r)) + std::to_string(int(c.g)) + std::to_string(int(c.b)) + std::to_string(int(c.a));
    }

private:
    CallLog& log_;
    std::string name_;
    float mark_;
};

class LoggingOperator : public zo::ParticleOperator {
public:
    LoggingOperator(CallLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    void Update(zo::StateParticleList& particles) override
    {
        // Logs the size of the list at the moment of the call, which shows whether particles had
        // already arrived or left.
        log_.calls.push_back(name_ + ":update " + std::to_string(particles.size()));
    }
    void DebugRender(const x::Color4_<float>& c) override
    {
        log_.calls.push_back(name_ + ":debug " + MarkingInitializer::Colour(c));
    }

private:
    CallLog& log_;
    std::string name_;
};

class LoggingShape : public zo::ParticleShape {
public:
    LoggingShape(CallLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    void Prepare(zo::StateParticleList& particles) override
    {
        log_.calls.push_back(name_ + ":prepare " + std::to_string(particles.size()));
    }
    void Render(zo::StateParticleList& particles) override
    {
        log_.calls.push_back(name_ + ":render " + std::to_string(particles.size()));
    }

private:
    CallLog& log_;
    std::string name_;
};

// Logs its walks and gizmo; acts on nothing.
class LoggingTransition : public zo::ConditionalParticleTransition {
public:
    LoggingTransition(CallLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    // Overrides the walk itself, so no condition is tested and the particles stay where they are.
    void Update(zo::StateParticleList& particles) override
    {
        log_.calls.push_back(name_ + ":walk " + std::to_string(particles.size()));
    }
    void DebugRender(const x::Color4_<float>& c) override
    {
        log_.calls.push_back(name_ + ":debug " + MarkingInitializer::Colour(c));
    }

private:
    CallLog& log_;
    std::string name_;
};

inline x::H<zo::ParticleState> MakeState(uint32_t limit)
{
    x::H<zo::ParticleState> state(new zo::ParticleState);
    state->SetMaxParticles(limit);
    return state;
}

// A particle told apart by its age.
inline zo::StateParticle Aged(float age)
{
    zo::StateParticle p;
    p.age = age;
    return p;
}

// Keeps the order of the list, so comparing with {1, 2, 3} checks both which particles are left
// and how they are ordered.
inline std::vector<float> Ages(const zo::StateParticleList& particles)
{
    std::vector<float> out;
    for (const zo::StateParticle& p : particles)
        out.push_back(p.age);
    return out;
}

// The shared generator seeded, the frame time set, both put back afterwards.
class StateParticlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Seeding before each test keeps its draws independent of the tests that ran earlier.
        x::Rand::Shared().Seed(7);
        zo::FrameTime = 0.1f;
    }
    // The frame time is global and would otherwise carry over into other tests.
    void TearDown() override { zo::FrameTime = 0; }
    // The next values the shared generator will give, without taking them.
    static std::vector<int32_t> Upcoming(size_t n)
    {
        // The copy starts from the shared generator's state and only the copy is advanced. Call
        // this before the action whose draws are to be predicted.
        x::Rand copy(x::Rand::Shared().GetState());
        std::vector<int32_t> out;
        for (size_t i = 0; i < n; ++i)
            out.push_back(copy.Next());
        return out;
    }
};

} // namespace test
