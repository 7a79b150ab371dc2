/*
 * Replays an actor by passing each call on to two inner channels, one for the blender and one for
 * the skeleton's placement. SetTarget must come after the actor's Init, since the skeleton it
 * connects them to is made there.
 */
#include "game/objects/actor_replay_channel.h"

namespace g {

void ActorReplayChannel::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ActorReplayChannel", &x::NewObject<ActorReplayChannel>);
}

void ActorReplayChannel::Record(float frameTime)
{
    blender_.Record(frameTime);
    transform_.Record(frameTime);
}

void ActorReplayChannel::Seek(float time)
{
    blender_.Seek(time);
    transform_.Seek(time);
}

void ActorReplayChannel::Play(float frameTime)
{
    blender_.Play(frameTime);
    transform_.Play(frameTime);
    // Set again on each played frame, because the actor's Update drops the flag after one skip.
    if (actor_)
        actor_->SetSkipUpdate(true);
}

void ActorReplayChannel::Clear()
{
    blender_.Clear();
    transform_.Clear();
}

void ActorReplayChannel::SetTarget(x::ManipulatedObject* object)
{
    actor_ = x::DynamicCast<Actor>(object);
    if (!actor_)
        return;
    if (zo::SkeletonNode* skeleton = actor_->GetSkeleton()) {
        blender_.SetTarget(skeleton->GetBlender());
        transform_.SetTarget(skeleton);
    }
}

void ActorReplayChannel::Write(x::Stream& stream)
{
    blender_.Write(stream);
    transform_.Write(stream);
}

void ActorReplayChannel::Read(x::Stream& stream)
{
    // Parsed into locals in the order Write used; if the second Parse throws, neither track has
    // been replaced.
    auto animation = zo::AnimBlenderReplayChannel::Track::Parse(stream);
    auto placement = zo::TransformReplayChannel::Track::Parse(stream);
    blender_.GetTrack().Take(std::move(animation));
    transform_.GetTrack().Take(std::move(placement));
}

} // namespace g
