#pragma once
#include "base/xFormat.h"
#include "script/xScriptVar.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace zo {

// A console variable: a script value that remembers the value it started with, so that
// the settings can be put back to their defaults.
template <class T, class Base>
class Var : public Base {
public:
    explicit Var(const T& defaultValue) : Base(defaultValue), default_(defaultValue) {}
    ~Var() override = default;

    const T& GetDefault() const { return default_; }
    // A variable still at its default follows the new one; one the player changed keeps
    // the player's value.
    void SetDefault(const T& value)
    {
        if (this->value_ == default_)
            this->Set(value);
        default_ = value;
    }

protected:
    T default_;
};

using IntVar = Var<int32_t, x::script::IntVar>;
using RealVar = Var<double, x::script::RealVar>;
using BoolVar = Var<bool, x::script::BoolVar>;

// "%d" for integers, "%lf" for reals, as the values print themselves.
template <class T>
std::u16string NumberText(T value)
{
    if constexpr (std::is_integral_v<T>)
        return x::FormatString(u"%d", static_cast<int32_t>(value));
    else
        return x::FormatString(u"%lf", static_cast<double>(value));
}

// A number kept between a minimum and a maximum. A value outside is clipped with a
// message, never refused: a settings file from another machine still loads.
template <class T, class Base>
class RangedVar : public Base {
public:
    RangedVar(T defaultValue, T minimum, T maximum) : Base(T{}), min_(minimum), max_(maximum)
    {
        RangedVar::Set(defaultValue);
        this->default_ = defaultValue;
    }
    ~RangedVar() override = default;

    void Set(T value) override
    {
        if (value < min_ || value > max_) {
            const T bound = value < min_ ? min_ : max_;
            x::script::PrintFunc(u"'" + NumberText(value) + u"': clipped to '" + NumberText(bound) + u"'");
            value = bound;
        }
        Base::Set(value);
    }

    // The bounds move the value with them even on a read-only variable: the device's
    // limits outrank the lock.
    virtual void SetMin(T value)
    {
        min_ = value > max_ ? max_ : value;
        if (this->value_ < min_) {
            this->value_ = min_;
            this->changed_ = true;
        }
    }
    virtual void SetMax(T value)
    {
        max_ = value < min_ ? min_ : value;
        if (this->value_ > max_) {
            this->value_ = max_;
            this->changed_ = true;
        }
    }
    virtual T GetMin() const { return min_; }
    virtual T GetMax() const { return max_; }
    virtual T Clamp(T value) const { return value < min_ ? min_ : (value > max_ ? max_ : value); }

protected:
    T min_;
    T max_;
};

using RangedIntVar = RangedVar<int32_t, IntVar>;
using RangedRealVar = RangedVar<double, RealVar>;

} // namespace zo
