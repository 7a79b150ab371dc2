#pragma once
#include "base/xClassBuilder.h"
#include "base/xEvent.h"
#include "base/xRand.h"
#include "base/xVector.h"

namespace x {

// A value and how far a value drawn from it may stray: small reflected records that
// data files fill through their two properties, "Value" and "Variation". Made by the
// factory, both start at zero.

// The spread as an absolute amount of the value's own type (int, float, Vector3). Read
// and written like any reflected object; nothing draws from it.
template <class T>
class AbsoluteVariation : public ImplementType<AbsoluteVariation<T>> {
public:
    T GetValue() const { return value_; }
    void SetValue(T value) { value_ = value; }
    T GetVariation() const { return variation_; }
    void SetVariation(T variation) { variation_ = variation; }

    static void DescribeClass(StdClass& cls)
    {
        cls.Register(TypedName<T>(u"AbsoluteVariation"), &NewObject<AbsoluteVariation>);
        cls.AddProtectedProperty(u"Value", &AbsoluteVariation::GetValue, &AbsoluteVariation::SetValue, u"Value");
        cls.AddProtectedProperty(u"Variation", &AbsoluteVariation::GetVariation, &AbsoluteVariation::SetVariation,
                                 u"Variation of value (absolute)");
    }

private:
    T value_{};
    T variation_{};
};

// The spread as a fraction of the value (0 to 1), drawn from with the process's shared
// generator. The changed event fires after every set of either field, once per set.
template <class T>
class PartialVariation : public ImplementType<PartialVariation<T>> {
public:
    PartialVariation() = default;
    PartialVariation(T value, float variation) : value_(value), variation_(Clamp(variation)) {}

    T GetValue() const { return value_; }
    void SetValue(T value)
    {
        value_ = value;
        changed.Fire();
    }
    float GetVariation() const { return variation_; }
    // Held within 0 to 1.
    void SetVariation(float variation)
    {
        variation_ = Clamp(variation);
        changed.Fire();
    }

    // Evenly within value - d to value + d, d = value × variation: the next number r of
    // the shared generator gives (value + d) - d·r·(2 / 32767), so r = 0 gives value + d
    // and r = 32767 gives value - d. An int result is truncated toward zero.
    T GetRandomValue() const { return Draw(Rand::Shared().Next()); }
    T Draw(int32_t r) const;

    Event<> changed;

    static void DescribeClass(StdClass& cls)
    {
        cls.Register(TypedName<T>(u"PartialVariation"), &NewObject<PartialVariation>);
        cls.AddProtectedProperty(u"Value", &PartialVariation::GetValue, &PartialVariation::SetValue, u"Value");
        cls.AddProtectedProperty(u"Variation", &PartialVariation::GetVariation, &PartialVariation::SetVariation,
                                 u"Variation of value (partial)");
    }

private:
    static float Clamp(float variation) { return variation < 0 ? 0.0f : variation > 1 ? 1.0f : variation; }

    T value_{};
    float variation_ = 0;
};

template <class T>
T PartialVariation<T>::Draw(int32_t r) const
{
    // Every client draws the same values: the spread is rounded to float, the rest is
    // computed in extended precision, as the data were tuned with.
    constexpr float k = 2.0f / 32767.0f;
    const float d = static_cast<float>(static_cast<long double>(value_) * variation_);
    const long double result = (static_cast<long double>(value_) + d) - static_cast<long double>(d) * r * k;
    return static_cast<T>(result);
}

extern template class AbsoluteVariation<int32_t>;
extern template class AbsoluteVariation<float>;
extern template class AbsoluteVariation<Vector3_<float>>;
extern template class PartialVariation<int32_t>;
extern template class PartialVariation<float>;

} // namespace x
