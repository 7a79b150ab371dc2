/*
 * Drives one state of an actor in two stages. Bind looks up the blender channel and binds the
 * move, and Apply then uses both for a frame. Until a Bind has found a channel, Apply leaves the
 * animation weights alone. A finished move ends the state's own work, but Apply does not test for
 * it.
 */
#include "game/objects/animation_state.h"

#include "engine/scene/zoNode.h"

namespace g {

// A state without a move never counts as finished.
bool AnimationState::IsFinished() { return MoveState && MoveState->IsFinished(); }

void AnimationState::Bind(zo::Node* node, zo::AnimBlender* blender)
{
    blender_ = blender;
    if (blender)
        channel_ = blender->FindChannel(AnimChannelName);
    if (MoveState)
        MoveState->Bind(node);
}

void AnimationState::Apply(zo::Node* skeleton)
{
    // Only this state's channel is raised; the weights of the other channels are not lowered here.
    if (channel_)
        channel_->SetTargetWeight(1);
    if (MoveState)
        MoveState->Move(skeleton);
    if (skeleton)
        skeleton->visible = Visible;
    // The controls come last, so they see this frame's move already made. The local handle keeps a
    // transition alive while its control updates.
    for (size_t i = 0; i < Transitions.size(); ++i)
        if (x::H<LogicTransition> transition = Transitions[i]; transition && transition->Control)
            transition->Control->Update();
}

void AnimationState::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"AnimationState", &x::NewObject<AnimationState>);
    cls.AddPublicProperty(u"AnimChannelName", &AnimationState::AnimChannelName);
    cls.AddPublicProperty(u"Visible", &AnimationState::Visible);
    cls.AddPublicProperty(u"ResolveCollisions", &AnimationState::ResolveCollisions);
    cls.AddChildHandle(u"MoveState", &AnimationState::MoveState);
    cls.AddChildHandle(u"SoundParams", &AnimationState::SoundParams);
}

void AnimationTransition::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"AnimationTransition", &x::NewObject<AnimationTransition>);
    cls.AddPublicProperty(u"StartMoveState", &AnimationTransition::StartMoveState);
    cls.AddPublicProperty(u"ResetPhase", &AnimationTransition::ResetPhase);
}

} // namespace g
