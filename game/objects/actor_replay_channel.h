#pragma once
#include "game/objects/actor.h"
#include "game/objects/replay_channel.h"

namespace g {

// The replay of an actor: its skeleton's blender and its skeleton node's placement, in
// that order. A played frame tells the actor to leave its next Update alone, so that
// its own state machine does not overwrite the replayed pose.
class ActorReplayChannel : public x::ImplementType<ActorReplayChannel, zo::ReplayChannel> {
public:
    void Record(float frameTime) override;
    void Seek(float time) override;
    void Play(float frameTime) override;
    void Clear() override;
    // An actor without skeleton leaves the inner channels' targets as they were.
    void SetTarget(x::ManipulatedObject* object) override;
    void Write(x::Stream& stream) override;
    // Neither part takes its keys unless both were read.
    void Read(x::Stream& stream) override;

    Actor* GetActor() const { return actor_.GetPtr(); }
    zo::AnimBlenderReplayChannel& GetBlenderChannel() { return blender_; }
    zo::TransformReplayChannel& GetTransformChannel() { return transform_; }

    static void DescribeClass(x::StdClass& cls);

private:
    x::H<Actor> actor_;
    zo::AnimBlenderReplayChannel blender_;
    zo::TransformReplayChannel transform_;
};

} // namespace g
