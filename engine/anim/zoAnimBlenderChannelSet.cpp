/*
 * Advances a group of channels on a shared phase and mixes their tracks into one pose. Once a
 * frame, Update moves the phase, copies it to the children that do not advance themselves, and
 * then updates the children. Blend runs afterwards with those phases and weights: the children
 * first mix among themselves into a local pose, and only that result enters the caller's pose. The
 * totals passed by reference carry the weight mixed in so far, so the order of the children
 * matters.
 */
#include "engine/anim/zoAnimBlenderChannelSet.h"

#include "base/xClone.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/sff/zoTextSink.h"

#include <cmath>

namespace zo {

namespace {

constexpr float kIndent = 20;   // pixels a level of the printed tree moves right

} // namespace

AnimBlenderChannelSet::AnimBlenderChannelSet(const AnimBlenderChannelSet& other)
    : x::ImplementType<AnimBlenderChannelSet, AnimBlenderChannel>(other)
{
    // Cloning gives the copy phases and weights of its own. A null entry stays null, so positions
    // in the list match the source.
    children_.reserve(other.children_.size());
    for (const x::H<AnimBlenderChannel>& child : other.children_) {
        children_.emplace_back(child ? static_cast<AnimBlenderChannel*>(child->Clone()) : nullptr);
    }
}

void AnimBlenderChannelSet::Update()
{
    // A held phase lasts for this one call, and the driven children are not synced during it
    // either.
    if (IsPhaseHeld()) {
        ReleasePhase();
    } else if (GetAutoAdvance() && IsPlaying()) {
        float weights = 0, weightedLengths = 0;
        for (const x::H<AnimBlenderChannel>& child : children_) {
            if (child && !child->GetAutoAdvance()) {
                weights += child->GetWeight();
                weightedLengths += child->GetWeight() * child->GetLength();
            }
        }
        // Driven children without a length would run the phase at an infinite speed.
        if (weights > 0 && std::fabs(weightedLengths) >= kEpsilon) {
            // The rate is one over the weighted mean length. Two driven children of weight 1 with
            // lengths 2 and 4 give 2 / 6, so a full cycle takes 3 seconds.
            SetPhase(GetPhase() + FrameTime * weights / weightedLengths);
            WrapPhase();
        }
        // This runs even when the phase could not advance. A child at weight 0 keeps its old phase
        // until it gains weight.
        for (const x::H<AnimBlenderChannel>& child : children_) {
            if (child && child->GetWeight() > 0 && !child->GetAutoAdvance() && child->IsPlaying())
                child->SyncPhase(GetPhase());
        }
    }
    // The fade stands outside the branches above, so it continues while the set is stopped or its
    // phase is held.
    ApproachWeight();
    for (const x::H<AnimBlenderChannel>& child : children_) {
        if (child)
            child->Update();
    }
}

void AnimBlenderChannelSet::Enumerate(x::Enumerator<AnimBlenderChannel>& enumerator)
{
    enumerator.Visit(this);
    for (const x::H<AnimBlenderChannel>& child : children_) {
        if (child)
            child->Enumerate(enumerator);
    }
}

void AnimBlenderChannelSet::DebugDraw(TextSink* font, float& x, float& y)
{
    if (!font)
        return;
    AnimBlenderChannel::DebugDraw(font, x, y);
    x += kIndent;
    // y is left at the last line printed, so whatever follows a nested set starts below its whole
    // subtree; x is put back at the end.
    for (const x::H<AnimBlenderChannel>& child : children_) {
        if (!child)
            continue;
        y += font->GetLineSpacing();
        child->DebugDraw(font, x, y);
    }
    x -= kIndent;
}

void AnimBlenderChannelSet::Blend(BlendPose& pose, float& total, CompoundAnimC& source)
{
    BlendChildren(pose, total, source, false);
}

void AnimBlenderChannelSet::BlendChildren(BlendPose& pose, float& total, CompoundAnimC& source, bool byPriority)
{
    if (!(GetWeight() > 0))
        return;
    BlendPose local;
    float localTotal = 0;
    for (const x::H<AnimBlenderChannel>& child : children_) {
        if (!child)
            continue;
        // This overwrites the child's own weight for each bone blended. If a nested set adds 0.4
        // to localTotal, the next child gets 0.6.
        if (byPriority)
            child->SetWeight(1 - localTotal);
        child->Blend(local, localTotal, source);
    }
    if (!(localTotal > 0))
        return;
    // With localTotal 0.5 and a set weight of 0.5, w is 0.25; if the caller's total was 0.75 it
    // becomes 1, and the local pose gets a quarter share.
    const float w = localTotal * GetWeight();
    total += w;
    if (total == 0)
        return;
    MixPose(pose, local.position, local.rotation, local.scale, w / total);
}

void AnimBlenderChannelSet::AddChannel(const x::H<AnimBlenderChannel>& channel)
{
    children_.push_back(channel);
}

x::ManipulatedObject* AnimBlenderChannelSet::Clone() const
{
    return x::CloneObject(this);
}

void AnimBlenderChannelSet::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"AnimBlenderChannelSet", &x::NewObject<AnimBlenderChannelSet>);
    cls.AddChildHandleList(u"Channels", &AnimBlenderChannelSet::children_);
}

void AnimBlenderPriorityChannelSet::Blend(BlendPose& pose, float& total, CompoundAnimC& source)
{
    BlendChildren(pose, total, source, true);
}

x::ManipulatedObject* AnimBlenderPriorityChannelSet::Clone() const
{
    return x::CloneObject(this);
}

void AnimBlenderPriorityChannelSet::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"AnimBlenderPriorityChannelSet", &x::NewObject<AnimBlenderPriorityChannelSet>);
}

} // namespace zo
