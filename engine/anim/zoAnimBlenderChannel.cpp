/*
 * Plays one animation slot of a blender, chosen by index_, and mixes its value into a bone's pose.
 * Update advances the phase, a fraction of the animation's length, and then moves the weight
 * towards its target. Blend reads the curves at that phase and adds its share according to the
 * weight. SetPhaseNow and SetWeightNow make the next Update leave their value alone, so that it
 * lasts one full frame.
 */
#include "engine/anim/zoAnimBlenderChannel.h"

#include "base/xClone.h"
#include "base/xFormat.h"
#include "base/xRand.h"
#include "engine/anim/zoAnimBlender.h"
#include "engine/anim/zoCompoundAnimC.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/sff/zoTextSink.h"

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

// Phase gained per second: a length of 2 gives 0.5. A length near zero gives 0, so the phase
// stands still instead of being divided by zero.
float InverseOf(float length)
{
    return std::fabs(length) < AnimBlenderChannel::kEpsilon ? 0.0f : 1.0f / length;
}

} // namespace

AnimBlenderChannel::AnimBlenderChannel(const AnimBlenderChannel& other)
    : x::ImplementType<AnimBlenderChannel>(other), name_(other.name_), filename_(other.filename_),
      weight_(other.weight_), targetWeight_(other.targetWeight_), targetspeed_(other.targetspeed_),
      length_(other.length_), index_(other.index_), playing_(other.playing_), phase_(other.phase_),
      autoadvance_(other.autoadvance_), cycle_(other.cycle_), inverseLength_(other.inverseLength_),
      inverseLengthStale_(other.inverseLengthStale_), sets_(other.sets_)
{
    // Goes through the setter, so a copy whose own flag is still off draws a new phase over the
    // copied one when the flag is set in other. Copies then do not move in step.
    SetRndInitPhase(other.rndinitphase_);
}

void AnimBlenderChannel::SetWeight(float weight)
{
    weight_ = std::clamp(weight, 0.0f, 1.0f);
}

void AnimBlenderChannel::SetWeightNow(float weight)
{
    SetWeight(weight);
    weightHeld_ = true;
}

void AnimBlenderChannel::SetTargetWeight(float weight)
{
    targetWeight_ = std::clamp(weight, 0.0f, 1.0f);
}

void AnimBlenderChannel::SetLength(float length)
{
    length_ = length;
    inverseLength_ = InverseOf(length);
}

void AnimBlenderChannel::SetPhaseNow(float phase)
{
    phase_ = phase;
    phaseHeld_ = true;
}

void AnimBlenderChannel::Update()
{
    // A length written through the reflection takes effect here, once.
    if (inverseLengthStale_) {
        inverseLength_ = InverseOf(length_);
        inverseLengthStale_ = false;
    }
    if (phaseHeld_) {
        phaseHeld_ = false;
    } else if (playing_ && autoadvance_) {
        phase_ += FrameTime * inverseLength_;
        WrapPhase();
    }
    ApproachWeight();
}

void AnimBlenderChannel::WrapPhase()
{
    // Exactly 1 is left alone. A phase of 2.3 becomes 0.3 when cycling, however many rounds one
    // long frame covers, and otherwise stops at 1.
    if (phase_ > 1)
        phase_ = cycle_ ? phase_ - std::trunc(phase_) : 1.0f;
}

void AnimBlenderChannel::ApproachWeight()
{
    if (weightHeld_) {
        weightHeld_ = false;
        return;
    }
    if (std::fabs(targetspeed_) < kEpsilon)
        return;
    // The step is cut off at the target: with speed 2 and a frame of 0.1 s, 0.5 goes to 0.7, but
    // 0.9 heading for 1 ends at 1, not 1.1.
    float next = weight_;
    if (weight_ < targetWeight_)
        next = std::min(weight_ + FrameTime * targetspeed_, targetWeight_);
    else if (weight_ > targetWeight_)
        next = std::max(weight_ - FrameTime * targetspeed_, targetWeight_);
    else
        return;
    SetWeight(next);
}

void AnimBlenderChannel::Enumerate(x::Enumerator<AnimBlenderChannel>& enumerator)
{
    enumerator.Visit(this);
}

std::u16string AnimBlenderChannel::DebugLine() const
{
    // The name comes from the description: it is appended, never part of the format.
    std::u16string line = name_ + x::FormatString(u"     w=%.2f   tw=%.2f   p=%.2f   l=%.2f", weight_,
                                                  targetWeight_, phase_, length_);
    if (autoadvance_)
        line += u" aa";
    if (playing_)
        line += u" p";
    return line;
}

void AnimBlenderChannel::DebugDraw(TextSink* font, float& x, float& y)
{
    if (!font)
        return;
    const x::Color4_<float> previous = font->GetTextColor();
    font->SetTextColor({1, 1, 0, 1});
    font->DrawText(x, y, DebugLine().c_str(), 1);
    font->SetTextColor(previous);
}

void AnimBlenderChannel::Blend(BlendPose& pose, float& total, CompoundAnimC& source)
{
    CompoundAnimC::AnimInfo* entry = source.GetAnimInfo(index_);
    if (!entry)
        return;
    const float w = weight_ * entry->m_fWeight;
    if (std::fabs(w) < kEpsilon)
        return;
    if (!entry->positionAnim || !entry->rotationAnim || !entry->scaleAnim)
        return;
    // The position curve's length sets the time for all three curves, which keeps them on the same
    // moment.
    const float t = phase_ * entry->positionAnim->GetLength();
    // Evaluate may leave its output untouched, so position and scale start from a defined value.
    x::Vector3_<float> p{0, 0, 0}, s{0, 0, 0};
    x::Quat q;
    entry->positionAnim->Evaluate(p, t);
    entry->rotationAnim->Evaluate(q, t);
    entry->scaleAnim->Evaluate(s, t);
    total += w;
    // Weights read from a description may be negative and cancel the total out.
    if (total == 0)
        return;
    // total is the running sum over the channels blended so far, this one included. Weights of 0.5
    // and then 0.25 pass shares of 1 and 0.25 / 0.75, a third; the caller must therefore carry the
    // same total from channel to channel.
    MixPose(pose, p, q, s, w / total);
}

float AnimBlenderChannel::GetBoneWeight(AnimBlender& blender, const std::u16string& bonePath)
{
    // Without a set name the channel applies to every bone. A name the blender does not know masks
    // it from all of them.
    return sets_.empty() || blender.IsBoneInSet(sets_, bonePath) ? 1.0f : 0.0f;
}

void AnimBlenderChannel::OnBoneBound(AnimBlender& blender, BoneNode* bone)
{
    (void)blender;
    (void)bone;
}

void AnimBlenderChannel::SetRndInitPhase(bool on)
{
    // Only the change from off to on draws a phase; setting the flag again keeps the current one.
    if (on && on != rndinitphase_)
        SetPhase(static_cast<float>(x::Rand::Shared().Next()) / static_cast<float>(x::Rand::kMax));
    rndinitphase_ = on;
}

x::ManipulatedObject* AnimBlenderChannel::Clone() const
{
    return x::CloneObject(this);
}

void AnimBlenderChannel::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"AnimBlenderChannel", &x::NewObject<AnimBlenderChannel>);
    // These properties are bound to the fields and bypass the setters: a weight is not clamped,
    // and a length leaves inverseLength_ to Update. Only rndinitphase runs its setter.
    cls.AddPublicProperty(u"name", &AnimBlenderChannel::name_);
    cls.AddPublicProperty(u"filename", &AnimBlenderChannel::filename_);
    cls.AddPublicProperty(u"weight", &AnimBlenderChannel::weight_);
    cls.AddPublicProperty(u"targetspeed", &AnimBlenderChannel::targetspeed_);
    cls.AddPublicProperty(u"length", &AnimBlenderChannel::length_);
    cls.AddPublicProperty(u"playing", &AnimBlenderChannel::playing_);
    cls.AddPublicProperty(u"phase", &AnimBlenderChannel::phase_);
    cls.AddPublicProperty(u"autoadvance", &AnimBlenderChannel::autoadvance_);
    cls.AddPublicProperty(u"cycle", &AnimBlenderChannel::cycle_);
    cls.AddPublicProperty(u"sets", &AnimBlenderChannel::sets_);
    cls.AddProtectedProperty(u"rndinitphase", &AnimBlenderChannel::GetRndInitPhase,
                             &AnimBlenderChannel::SetRndInitPhase, u"1 - set initial phase to random value");
}

} // namespace zo
