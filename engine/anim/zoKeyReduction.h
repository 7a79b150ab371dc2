#pragma once
#include "base/xLogOutput.h"
#include "base/xStr.h"
#include "engine/anim/zoAnimKey.h"

#include <cmath>
#include <string>
#include <vector>

namespace zo::anim {

// Thins out a linearly blended key list: keeps the first and the last key and, walking
// forward, each inner key at which the deviations of the keys dropped since the last kept
// one add up to more than range × tolerance. Each dropped key is measured against the
// chord from the last kept key to the key after it. Writes one log line.
//
// Range (keys) gives the spread of the values; Deviation (a, b, s, v) how far the
// reconstruction of a and b at s lies from v.
template <class T, class Range, class Deviation>
void ReduceKeyList(std::vector<AnimKey<T>>& keys, float tolerance, const std::u16string& name, Range range,
                   Deviation deviation)
{
    const size_t n = keys.size();
    if (n <= 2) {
        x::LogOutput(name + u"::ReduceKeys(). Keys are not reduced: count of keys is " +
                     x::IntToStr(static_cast<int32_t>(n)));
        return;
    }
    const float spread = range(keys);
    const float tol = spread * tolerance;
    std::vector<AnimKey<T>> kept;
    kept.push_back(keys[0]);
    std::u16string text = name + u"::ReduceKeys(" + x::FloatToStr(tol) + u"). Keys that are not reduce: 0, ";
    if (!(std::fabs(spread) < 0.0001f)) {
        size_t last = 0;
        float acc = 0;
        for (size_t l = 2; l < n; ++l) {
            const AnimKey<T>& a = keys[last];
            const AnimKey<T>& b = keys[l];
            const size_t o = l - 1;
            const float span = b.time - a.time;
            // Keys at one moment: the later one stands for the chord.
            const float s = span == 0 ? 1.0f : (keys[o].time - a.time) / span;
            acc += deviation(a.value, b.value, s, keys[o].value);
            if (acc > tol) {
                kept.push_back(keys[o]);
                text += x::IntToStr(static_cast<int32_t>(o)) + u", ";
                last = o;
                acc = 0;
            }
        }
    }
    kept.push_back(keys[n - 1]);
    text += x::IntToStr(static_cast<int32_t>(n - 1));
    x::LogOutput(text);
    keys.clear();
    for (const AnimKey<T>& key : kept)
        keys.push_back(key);
}

} // namespace zo::anim
