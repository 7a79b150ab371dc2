#pragma once
#include "engine/anim/zoAnimBlender.h"
#include "engine/anim/zoAnimBlenderChannel.h"
#include "game/objects/move_state.h"
#include "game/objects/sound_params.h"
#include "game/objects/state_machine.h"

#include <string>

namespace zo {
class Node;
}

namespace g {

// A state of an actor: the blender channel it plays, how it moves the character, its
// sound, whether the character is shown and whether its colliders are resolved.
class AnimationState : public x::ImplementType<AnimationState, LogicState> {
public:
    // True when its move has finished.
    virtual bool IsFinished();
    virtual bool GetResolveCollisions() const { return ResolveCollisions; }

    // The channel found by name in the blender (none when it has no such channel), and
    // the move bound to the actor's node.
    void Bind(zo::Node* node, zo::AnimBlender* blender);
    // A frame as the current state: the channel towards full weight, the move, the
    // skeleton's visibility, then its transitions' controls updated.
    void Apply(zo::Node* skeleton);

    zo::AnimBlenderChannel* GetChannel() const { return channel_.GetPtr(); }

    static void DescribeClass(x::StdClass& cls);

    x::H<g::SoundParams> SoundParams;
    bool Visible = true;
    bool ResolveCollisions = true;
    std::u16string AnimChannelName;
    x::H<g::MoveState> MoveState;

private:
    x::H<zo::AnimBlenderChannel> channel_;
    x::H<zo::AnimBlender> blender_;
};

// A transition of an actor, which may restart the destination's move and rewind its
// animation when it completes.
class AnimationTransition : public x::ImplementType<AnimationTransition, LogicTransition> {
public:
    static void DescribeClass(x::StdClass& cls);

    bool StartMoveState = false;
    bool ResetPhase = false;
};

} // namespace g
