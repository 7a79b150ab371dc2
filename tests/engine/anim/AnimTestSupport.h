#pragma once
#include "engine/anim/zoAnimControl.h"
#include "engine/anim/zoFrameClock.h"
#include "engine/anim/zoLinearAnim.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace animtest {

// A running program frame for the duration of a test.
class FrameTest : public testing::Test {
protected:
    void SetUp() override { zo::FrameClock::Start(); }
    void TearDown() override { zo::FrameClock::Stop(); }
    static void Frame(float seconds) { zo::FrameClock::NextFrame(seconds); }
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
