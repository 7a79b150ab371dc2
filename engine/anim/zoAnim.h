#pragma once
#include "base/xClassBuilder.h"
#include "base/xStream.h"
#include "base/xml/xXmlTag.h"

#include <cstdint>

namespace zo {

// The kind id of a curve, which a control's binary form writes before each curve.
enum AnimType : int32_t {
    kAnimPlain = 0,   // a plain curve, key curve or cubic curve: no factory makes one
    kAnimNone = 1,    // an empty entry of a control's list
    kAnimLinear = 2,
    kAnimBSpline = 3,
    kAnimBezier = 4,
    kAnimSin = 5,
    kAnimBool = 6,
    kAnimQuat = 8,
};

// A value of type T over time in seconds. A curve writes the value of a moment into the
// caller's variable and keeps no state between evaluations; it knows its length, whether
// it repeats (cycle) and whether its end value becomes its player's new base
// (updateOffset).
template <class T>
class Anim : public x::ImplementType<Anim<T>> {
public:
    static constexpr uint8_t kUpdateOffset = 1;
    static constexpr uint8_t kCycle = 2;

    virtual int32_t GetAnimType() const { return kAnimPlain; }
    // Leaves out as it is when the curve has nothing to give.
    virtual void Evaluate(T& out, float time) const
    {
        (void)out;
        (void)time;
    }
    virtual float GetLength() const { return 0; }
    // The flags byte is kept whole: the bits beyond the two flags travel unchanged.
    virtual void ReadBinary(x::Stream& stream) { stream >> flags_; }
    virtual void ReadXml(const x::xml::Tag& tag) { (void)tag; }
    void WriteBinary(x::Stream& stream) override { stream << flags_; }
    virtual void SetUpdateOffset(bool on) { Set(kUpdateOffset, on); }
    virtual bool GetUpdateOffset() const { return (flags_ & kUpdateOffset) != 0; }
    virtual void SetCycle(bool on) { Set(kCycle, on); }
    virtual bool GetCycle() const { return (flags_ & kCycle) != 0; }

    uint8_t GetFlags() const { return flags_; }

    static void DescribeClass(x::StdClass& cls)
    {
        cls.RegisterAbstract(x::TypedName<T>(u"Anim"));
        cls.AddProtectedProperty(u"updateOffset", &Anim::GetUpdateOffset, &Anim::SetUpdateOffset);
        cls.AddProtectedProperty(u"cycle", &Anim::GetCycle, &Anim::SetCycle);
    }

private:
    void Set(uint8_t bit, bool on) { flags_ = static_cast<uint8_t>(on ? flags_ | bit : flags_ & ~bit); }

    uint8_t flags_ = 0;
};

} // namespace zo
