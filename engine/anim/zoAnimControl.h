#pragma once
#include "base/xClassBuilder.h"
#include "base/xException.h"
#include "base/xMathStream.h"
#include "base/xStr.h"
#include "base/xml/xXmlTag.h"
#include "engine/anim/zoAnim.h"
#include "engine/anim/zoAnimFactory.h"
#include "engine/anim/zoAnimValue.h"
#include "engine/frame/zoAutoUpdateObject.h"
#include "engine/frame/zoFrameTime.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace zo {

// The player of a numbered list of curves: plays at most one at a time, adds a base
// value (offset) to what it gives and falls back to a rest curve when nothing plays. It
// advances lazily: the reading accessors bring it up to date at most once a frame, by
// that frame's time, so a control nobody reads stands still.
template <class T>
class AnimControl : public x::ImplementType<AnimControl<T>>, public AutoUpdateObjectConst {
public:
    using AnimHandle = x::H<Anim<T>>;

    AnimControl() = default;
    // The copy shares the curves; it runs at its own normal speed and has not been
    // updated yet.
    AnimControl(const AnimControl& other)
        : x::ImplementType<AnimControl<T>>(other), AutoUpdateObjectConst(other), anims_(other.anims_),
          restAnim_(other.restAnim_), value_(other.value_), offset_(other.offset_), time_(other.time_),
          current_(other.current_)
    {
    }
    // Keeps the target's own speed.
    AnimControl& operator=(const AnimControl& other)
    {
        anims_ = other.anims_;
        restAnim_ = other.restAnim_;
        value_ = other.value_;
        offset_ = other.offset_;
        time_ = other.time_;
        current_ = other.current_;
        return *this;
    }

    // Starts the curve at index from time 0; an index without a curve changes nothing.
    void Play(int32_t index)
    {
        Anim<T>* anim = At(index);
        if (!anim)
            return;
        time_ = 0;
        current_ = index;
        Sample(*anim);
    }

    void Stop()
    {
        value_ = offset_;
        current_ = -1;
    }

    T GetValue()
    {
        UpdateIfNeeded();
        return value_;
    }

    bool IsPlaying()
    {
        UpdateIfNeeded();
        return current_ != -1;
    }

    int32_t GetCurrentAnim() const { return current_; }

    float GetTime()
    {
        UpdateIfNeeded();
        return current_ == -1 ? 0.0f : time_;
    }

    void SetTimeProperty(const float& time) { time_ = time < 0 ? 0.0f : time > 1 ? 1.0f : time; }

    T GetOffset() const { return offset_; }

    // While a curve plays the value takes the new offset at the next advance, which runs
    // here when this frame has not advanced the control yet.
    const T& SetOffset(const T& offset)
    {
        offset_ = offset;
        UpdateIfNeeded();
        if (current_ == -1)
            value_ = offset_;
        return offset_;
    }
    void SetOffsetProperty(const T& offset) { SetOffset(offset); }

    float GetPlaybackSpeed() const { return playbackSpeed_; }
    void SetPlaybackSpeed(float speed) { playbackSpeed_ = speed; }

    void SetCycle(bool on)
    {
        if (Anim<T>* anim = At(current_))
            anim->SetCycle(on);
    }

    std::vector<AnimHandle>& GetAnims() { return anims_; }
    int32_t GetRestAnim() const { return restAnim_; }
    void SetRestAnim(int32_t index) { restAnim_ = index; }

    // The advance, at most once a frame.
    void Update() override
    {
        AutoUpdateObjectConst::Update();
        if (!Names(current_)) {
            current_ = -1;
            if (Names(restAnim_))
                Play(restAnim_);
            return;
        }
        Anim<T>* anim = anims_[static_cast<size_t>(current_)].GetPtr();
        if (!anim) {
            current_ = -1;
            return;
        }
        time_ += FrameTime * playbackSpeed_;
        const float length = anim->GetLength();
        if (time_ >= length) {
            if (!anim->GetCycle()) {
                Finish(*anim);
                return;
            }
            time_ -= length;
            Sample(*anim);
        }
        if (time_ <= 0) {
            if (!anim->GetCycle()) {
                Finish(*anim);
                return;
            }
            time_ += length;
        }
        Sample(*anim);
    }

    // value, offset, restAnim, current, the entries: each its kind id (1 for an empty
    // one) and the curve's own record.
    void Write(x::Stream& stream)
        requires(!std::is_same_v<T, x::Vector2_<float>>)
    {
        stream << value_ << offset_ << restAnim_ << current_;
        stream.WritePackedCount(static_cast<uint32_t>(anims_.size()));
        for (AnimHandle& anim : anims_) {
            if (!anim) {
                stream.WritePackedCount(kAnimNone);
                continue;
            }
            stream.WritePackedCount(static_cast<uint32_t>(anim->GetAnimType()));
            anim->WriteBinary(stream);
        }
    }

    // Reads what Write wrote and restarts the stored current curve from time 0. Curve
    // records carry no length, so a kind this control cannot make fails the read rather
    // than reading the rest of the stream out of step.
    void Read(x::Stream& stream)
        requires ReadableAnimValue<T>
    {
        int32_t stored = -1;
        stream >> value_ >> offset_ >> restAnim_ >> stored;
        const uint32_t count = stream.ReadCount(1);
        anims_.resize(count);
        for (AnimHandle& entry : anims_) {
            const uint32_t type = stream.ReadPackedCount();
            entry.Reset();
            if (type == kAnimNone)
                continue;
            AnimHandle made(CreateAnim<T>(static_cast<int32_t>(type)));
            if (!made)
                throw x::Exception(x::TypedName<T>(u"AnimControl") + u"::Read(). Unknown anim type " +
                                   x::UIntToString(type));
            entry = made;
            made->ReadBinary(stream);
        }
        Play(stored);
    }

    // The float control's own XML form (attributes offset, restAnim, autoPlay, animCount;
    // one "anim" child per curve). The attributes an "anim" child gives its player are
    // taken off the child before its curve reads it.
    void ReadXml(x::xml::Tag& tag);

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(x::TypedName<T>(u"AnimControl"), &x::NewObject<AnimControl>);
        cls.AddProtectedProperty(u"offset", &AnimControl::GetOffset, &AnimControl::SetOffsetProperty);
        cls.AddProtectedProperty(u"time", &AnimControl::GetTime, &AnimControl::SetTimeProperty);
        cls.AddPublicProperty(u"playbackSpeed", &AnimControl::playbackSpeed_);
        cls.AddChildHandleList(u"anims", &AnimControl::anims_);
    }

private:
    // Indices compare as unsigned numbers, so -1 never names an entry.
    bool Names(int32_t index) const { return static_cast<uint32_t>(index) < anims_.size(); }
    Anim<T>* At(int32_t index) const
    {
        return Names(index) ? anims_[static_cast<size_t>(index)].GetPtr() : nullptr;
    }

    // The curve at the control's time plus the offset. A curve with nothing to give
    // counts as zero, so the offset is added once, not again at every advance.
    void Sample(const Anim<T>& anim)
    {
        T out = anim::Zero<T>();
        anim.Evaluate(out, time_);
        anim::AddOffset(out, offset_);
        value_ = out;
    }

    // The last value of a curve that does not cycle; with updateOffset it becomes the
    // base of whatever plays next.
    void Finish(const Anim<T>& anim)
    {
        Sample(anim);
        if (anim.GetUpdateOffset())
            offset_ = value_;
        current_ = -1;
    }

    std::vector<AnimHandle> anims_;
    int32_t restAnim_ = -1;
    T value_{};
    T offset_{};
    float time_ = 0;
    float playbackSpeed_ = 1.0f;
    int32_t current_ = -1;
};

template <>
void AnimControl<float>::ReadXml(x::xml::Tag& tag);

} // namespace zo
