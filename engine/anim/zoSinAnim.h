/*
 * Computes a sine wave directly from the time, with no keys and no cached state. Evaluate reads
 * low, high and period afresh on each call, so a change made through XML, the stream or reflection
 * shows at the next evaluation without a PreCalc.
 */
#pragma once
#include "base/xClone.h"
#include "base/xml/xXmlDocument.h"
#include "engine/anim/zoAnim.h"
#include "engine/anim/zoAnimValue.h"

#include <cmath>

namespace zo {

// An endless oscillation between low and high, starting at the midpoint and rising. An
// int curve does not oscillate: it gives low.
template <class T>
class SinAnim : public x::ImplementType<SinAnim<T>, Anim<T>> {
public:
    int32_t GetAnimType() const override { return kAnimSin; }
    x::ManipulatedObject* Clone() const override { return x::CloneObject(this); }

    void Evaluate(T& out, float time) const override
    {
        // A period near zero would divide by almost nothing; out then keeps what the caller had in
        // it.
        if (std::fabs(period) < 0.0001f)
            return;
        // Maps the sine from [-1, 1] to [0, 1]. With period 4, time 0 gives 0.5, time 1 gives 1
        // (high) and time 3 gives 0 (low). A negative period passes the test above and makes the
        // wave start by falling.
        const float f = std::sin(time / period * 6.2831855f) * 0.5f + 0.5f;
        out = anim::SineValue(low, high, f);
    }

    // So long that a player never reaches the end.
    float GetLength() const override { return 1e38f; }

    void ReadBinary(x::Stream& stream) override
    {
        Anim<T>::ReadBinary(stream);
        // The base part precedes these three, and their order must match WriteBinary.
        stream >> low >> high >> period;
    }

    void WriteBinary(x::Stream& stream) override
    {
        Anim<T>::WriteBinary(stream);
        stream << low << high << period;
    }

    void ReadXml(const x::xml::Tag& tag) override
    {
        // Attributes that are absent leave their fields alone, so a bare tag on a new curve keeps
        // the defaults.
        for (const x::xml::Attribute& attribute : tag.attributes) {
            if (attribute.name == u"period")
                period = x::ToFloat(attribute.value.c_str());
            else if (attribute.name == u"low")
                x::FromText(low, attribute.value);
            else if (attribute.name == u"high")
                x::FromText(high, attribute.value);
            else
                x::xml::ErrorUnknownAttribute(attribute);
        }
        if (!tag.children.empty())
            x::xml::ErrorUnknownTag(*tag.children.front());
    }

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(x::TypedName<T>(u"SinAnim"), &x::NewObject<SinAnim>);
        cls.AddPublicProperty(u"low", &SinAnim::low);
        cls.AddPublicProperty(u"high", &SinAnim::high);
        cls.AddPublicProperty(u"period", &SinAnim::period);
    }

    T low{};
    T high{};
    // In the same unit as the time given to Evaluate.
    float period = 1.0f;
};

} // namespace zo
