#pragma once
#include "engine/anim/zoAnimBlender.h"
#include "engine/scene/zoSkeletonNode.h"
#include "game/objects/animation_state.h"
#include "game/objects/bounding_box.h"
#include "game/objects/offset_transform.h"
#include "game/objects/state_machine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace g {

// An animated character on a scene node: a skinned skeleton from FolderName ("skin.sff"
// and "animations.xml") under the node, driven by a state machine whose states are
// animation states. The current state's channel is given full target weight and every
// other state's none, so the animation changes when a transition completes. The node's
// colliding skeleton nodes get game objects of their own, owned by the actor.
class Actor : public x::ImplementType<Actor, SingleStateMachine> {
public:
    using x::ImplementType<Actor, SingleStateMachine>::ImplementType;

    void Update() override;
    // An actor does not cull its node by its box: the box goes to the first bone.
    void PreRender() override {}
    // Throws, changing nothing, when the node has no matrix controller.
    void Init() override;
    void EnterState(LogicTransition* transition) override;

    // The child added to every collider object, in their order.
    void AddChildToColliderObjects(GameObject* child);

    zo::SkeletonNode* GetSkeleton() const { return skeleton_.GetPtr(); }
    zo::AnimBlender* GetBlender() const { return blender_.GetPtr(); }
    const std::vector<x::H<GameObject>>& GetColliderObjects() const { return colliderObjects_; }
    BoundingBox* GetCullingBox() const { return cullingBox_.GetPtr(); }
    AnimationState* GetCurrentAnimationState() const { return currentAnimation_.Get(); }
    // The next Update only clears it (a replay plays the actor meanwhile).
    void SetSkipUpdate(bool skip) { skipUpdate_ = skip; }
    bool GetSkipUpdate() const { return skipUpdate_; }

    static void DescribeClass(x::StdClass& cls);

    std::u16string FolderName;
    x::H<g::OffsetTransform> OffsetTransform;

private:
    bool skipUpdate_ = false;
    x::WH<AnimationState> currentAnimation_;
    std::vector<x::H<GameObject>> colliderObjects_;
    x::H<zo::AnimBlender> blender_;
    x::H<zo::SkeletonNode> skeleton_;
    x::H<BoundingBox> cullingBox_;
};

// An actor with a temper. Its values are kept, loaded and saved; nothing reads them.
class Monster : public x::ImplementType<Monster, Actor> {
public:
    enum Reaction : int32_t { StepOver = 0, Fight = 1, Scary = 2 };

    using x::ImplementType<Monster, Actor>::ImplementType;

    // "StepOver", "Fight", "Scary"; "Unknown" for any other value.
    std::u16string GetReactionText() const;
    // Only those three texts, case kept; any other leaves the reaction as it is.
    void SetReactionText(const std::u16string& text);
    int32_t GetReaction() const { return reaction_; }

    static void DescribeClass(x::StdClass& cls);

    bool EarlyReaction = true;
    float FearIncrement = 0;

private:
    int32_t reaction_ = StepOver;
};

// A state machine that stays in the state it was loaded with.
class Bonus : public x::ImplementType<Bonus, SingleStateMachine> {
public:
    using x::ImplementType<Bonus, SingleStateMachine>::ImplementType;

    void Update() override {}

    static void DescribeClass(x::StdClass& cls);
};

} // namespace g
