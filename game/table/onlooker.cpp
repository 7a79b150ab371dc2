/*
 * Runs one spectator as a small state machine over the channels of an animation blender. Init
 * builds the actor and looks the channels up, Show hangs it under the seat, and Update counts the
 * time left down and asks NextMotion for the next channel. Applaud cuts in at any moment, and its
 * channel returns to Idle by the same countdown. Changes of channel go through SwitchTo, which
 * keeps the weights, the current index and the time left in step.
 */
#include "game/table/onlooker.h"

#include "base/xRand.h"
#include "engine/anim/zoAnimBlender.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/zoSkeletonManager.h"

namespace g {

namespace {
constexpr int32_t kApplauseCount = 3;
constexpr int32_t kMotionCount = 5;
} // namespace

// The data's own spelling of the applause channels.
const char16_t* const SnkSpectator::kChannelNames[kChannelCount] = {
    u"Idle",        u"Appllause0",  u"Appllause1",  u"Appllause2", u"RandMotion0",
    u"RandMotion1", u"RandMotion2", u"RandMotion3", u"RandMotion4",
};

void SnkSpectator::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SnkSpectator", &x::NewObject<SnkSpectator>);
    cls.AddPublicProperty(u"row", &SnkSpectator::row, u"");
}

zo::AnimBlenderChannel* SnkSpectator::GetChannel(int32_t index) const
{
    return index >= 0 && index < kChannelCount ? channels_[index].GetPtr() : nullptr;
}

float SnkSpectator::RandomTime(float t) const
{
    // With the variation of 0.15 and t = 25, r = 0 gives 21.25 and the largest r gives 28.75.
    const float r = float(x::Rand::Shared().Next());
    return t * (1 - variation_ + 2 * variation_ * r / x::kRandMax);
}

void SnkSpectator::Init(const std::u16string& skinFile, const std::u16string& animationList)
{
    actor_ = zo::SkeletonManager::CreateSkeleton(skinFile, animationList);
    visualNode_ = new zo::Node;
    if (actor_)
        visualNode_->AddChild(actor_.GetPtr());
    zo::AnimBlender* blender = actor_ ? actor_->GetBlender() : nullptr;
    for (int32_t i = 0; i < kChannelCount; ++i) {
        channels_[i] = blender ? blender->FindChannel(kChannelNames[i]) : nullptr;
        if (zo::AnimBlenderChannel* channel = channels_[i].GetPtr()) {
            channel->SetTargetWeight(i == Idle ? 1.0f : 0.0f);
            // Each channel's length is varied by the same ±15 %, so two spectators with the same
            // skin and motion do not stay in step.
            channel->SetLength(channel->GetLength() * RandomTime(1.0f));
        }
    }
    current_ = Idle;
    // A random part of the first idle, so that the room does not move in step.
    const float first = RandomTime(idleTime_);
    // Anything from zero up to the whole first idle time, so some spectators start a motion almost
    // at once.
    timeLeft_ = first * float(x::Rand::Shared().Next()) / x::kRandMax;
}

void SnkSpectator::SetVisualNode(zo::Node* node)
{
    // A shown spectator shows the new node in place of the old one.
    zo::Node* seat = shown_ ? GetNode() : nullptr;
    if (seat && visualNode_)
        seat->RemoveChild(visualNode_.GetPtr());
    visualNode_ = node;
    if (seat && visualNode_)
        seat->AddChild(visualNode_.GetPtr());
}

int32_t SnkSpectator::DrawChannel(int32_t first, int32_t count) const
{
    // Room for every channel; the ranges asked for, 1 to 3 and 4 to 8, stay inside it.
    int32_t found[kChannelCount];
    int32_t n = 0;
    for (int32_t i = first; i < first + count; ++i)
        if (channels_[i])
            found[n++] = i;
    if (n == 0)
        return -1;
    // The draw is among the channels found, not the whole range: with only 1 and 3 present, found
    // holds {1, 3}, n is 2 and each can be drawn.
    return found[x::Rand::Shared().Next() % n];
}

void SnkSpectator::SwitchTo(int32_t next, float baseTime)
{
    // The old weight is cleared before the new one is set. Applause can draw the channel that is
    // already playing, and in the reverse order that channel would end with weight 0.
    if (zo::AnimBlenderChannel* old = GetChannel(current_))
        old->SetTargetWeight(0);
    current_ = next;
    timeLeft_ = RandomTime(baseTime);
    if (zo::AnimBlenderChannel* now = GetChannel(current_))
        now->SetTargetWeight(1);
}

void SnkSpectator::Applaud(float /*probability*/)
{
    if (!actor_)
        return;
    const int32_t next = DrawChannel(FirstApplause, kApplauseCount);
    if (next >= 0)
        SwitchTo(next, motionTime_);
}

void SnkSpectator::NextMotion()
{
    const bool idle = current_ == Idle;
    // Motions and applause do not follow one another here: both lead back to Idle, and only Idle
    // leads to a random motion.
    const int32_t next = idle ? DrawChannel(FirstMotion, kMotionCount) : (channels_[Idle] ? int32_t(Idle) : -1);
    if (next >= 0) {
        SwitchTo(next, next == Idle ? idleTime_ : motionTime_);
        return;
    }
    // Nowhere to go: the same channel plays on for another while.
    timeLeft_ = RandomTime(idle ? idleTime_ : motionTime_);
}

void SnkSpectator::Update()
{
    if (!actor_ || !shown_)
        return;
    timeLeft_ -= zo::FrameTime;
    // At most one change per frame. The time below zero is not carried over, since the next
    // channel sets a fresh time.
    if (timeLeft_ < 0)
        NextMotion();
}

void SnkSpectator::Show()
{
    if (shown_)
        return;
    // The flag is set even without a seat or visual node; SetVisualNode relies on it to attach a
    // node that is given later.
    shown_ = true;
    if (zo::Node* seat = GetNode(); seat && visualNode_)
        seat->AddChild(visualNode_.GetPtr());
}

void SnkSpectator::Hide()
{
    if (!shown_)
        return;
    shown_ = false;
    if (zo::Node* seat = GetNode(); seat && visualNode_)
        seat->RemoveChild(visualNode_.GetPtr());
}

} // namespace g
