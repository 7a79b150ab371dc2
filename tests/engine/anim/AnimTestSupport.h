#pragma once
#include "engine/anim/zoAnimControl.h"
#include "engine/anim/zoLinearAnim.h"
#include "engine/frame/zoFrameTime.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace animtest {

// A running program frame for the duration of a test.
class FrameTest : public testing::Test {
protected:
    void SetUp() override { program_ = std::make_unique<test::ScopedProgram<>>(); }
    void TearDown() override { StopProgram(); }
    // The program's next frame, which lasts the seconds given; without a program only
    // the frame time changes.
    static void Frame(float seconds)
    {
        if (zo::Program* program = zo::GetProgram())
            ++program->frameCount;
        zo::FrameTime = seconds;
    }
    void StopProgram()
    {
        program_.reset();
        zo::FrameTime = 0;
    }

private:
    std::unique_ptr<test::ScopedProgram<>> program_;
};

// A new key curve with (time, value) keys, its coefficients computed.
template <class Curve, class T>
x::H<Curve> Keyed(std::initializer_list<std::pair<float, T>> keys)
{
    x::H<Curve> curve(new Curve);
    for (const auto& [time, value] : keys) {
        curve->keys.emplace_back();
        curve->keys.back().time = time;
        curve->keys.back().value = value;
    }
    curve->PreCalc();
    return curve;
}

// The curve's value at the time, written over start.
template <class T>
T At(const zo::Anim<T>& curve, float time, T start = T{})
{
    curve.Evaluate(start, time);
    return start;
}

} // namespace animtest
