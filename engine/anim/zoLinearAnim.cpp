/*
 * Supplies what key thinning needs to know about each value type, while ReduceKeyList does the
 * walk over the keys. Each ReduceKeys hands over two functions: one measures the spread of the key
 * values, which scales the tolerance, and one measures how far a blend of two kept keys lands from
 * a dropped key. The blend must match the curve's own Interpolate, or the measured error would not
 * be the one seen in playback.
 */
#include "engine/anim/zoLinearAnim.h"

#include "engine/anim/zoKeyReduction.h"

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

// The per-component minimum and maximum of the key values, from the first key on.
template <class T>
void Bounds(const std::vector<AnimKey<T>>& keys, T& low, T& high)
{
    // Needs at least one key. ReduceKeyList returns early for two keys or fewer, before it asks
    // for the range.
    low = high = keys[0].value;
    for (const AnimKey<T>& key : keys)
        for (int32_t i = 0; i < anim::ComponentCount<T>(); ++i) {
            // Components are bounded separately, so the corners need not be keys: (1, 5) and (3,
            // 2) give low (1, 2) and high (3, 5).
            anim::Component(low, i) = std::min(anim::Component(low, i), anim::Component(key.value, i));
            anim::Component(high, i) = std::max(anim::Component(high, i), anim::Component(key.value, i));
        }
}

} // namespace

template <>
void LinearAnim<float>::ReduceKeys(float tolerance)
{
    // Values from 2 to 6 with tolerance 0.1 allow a summed deviation of 0.4: a key off by 0.3 is
    // dropped, and a next one off by 0.2 brings the sum to 0.5 and is kept.
    anim::ReduceKeyList(
        keys, tolerance, u"LinearAnim<x::Float>",
        [](const std::vector<AnimKey<float>>& all) {
            float low, high;
            Bounds(all, low, high);
            return high - low;
        },
        [](float a, float b, float s, float v) { return std::fabs(anim::LinearBlend(a, b, s) - v); });
}

template <>
void LinearAnim<x::Vector3_<float>>::ReduceKeys(float tolerance)
{
    using V = x::Vector3_<float>;
    anim::ReduceKeyList(
        keys, tolerance, u"LinearAnim<x::Vector3>",
        [](const std::vector<AnimKey<V>>& all) {
            V low, high;
            Bounds(all, low, high);
            // The diagonal of the bounding box, so one tolerance serves all three axes together.
            return (high - low).Length();
        },
        [](const V& a, const V& b, float s, const V& v) { return (x::Lerp(a, b, s) - v).Length(); });
}

void QuatAnim::ReduceKeys(float tolerance)
{
    const auto length = [](const x::Quat& q) { return std::sqrt(x::Dot(q, q)); };
    anim::ReduceKeyList(
        keys, tolerance, u"QuatAnim",
        [length](const std::vector<AnimKey<x::Quat>>& all) {
            x::Quat low, high;
            Bounds(all, low, high);
            return length(high - low);
        },
        [length](const x::Quat& a, const x::Quat& b, float s, const x::Quat& v) {
            // Slerp, as in Interpolate; the error is then the distance between the components, not
            // an angle.
            x::Quat blended;
            x::Quat::Slerp(blended, a, b, s);
            return length(blended - v);
        });
}

} // namespace zo
