/*
 * Builds an animated character under a scene node and keeps its skeleton, sounds and colliders in
 * step with a state machine. Init loads the skeleton, binds the animation states to its blender
 * and gives colliding parts their own game objects. Each Update lets the base machine run first,
 * then shows whatever state is current and applies the offset. EnterState handles what belongs to
 * the moment of a transition: restarting movement, resetting the phase and switching collision
 * resolving.
 */
#include "game/objects/actor.h"

#include "base/xEvent.h"
#include "base/xException.h"
#include "base/xPath.h"
#include "engine/scene/zoBoneNode.h"
#include "engine/scene/zoSkeletonManager.h"
#include "game/objects/game_obj_matrix_control.h"

namespace g {

namespace {

// Every node of a tree, the root first, then each child's subtree in order.
class ActorNodeWalk : public x::Enumerator<zo::Node> {
public:
    void Visit(zo::Node* node) override { nodes.push_back(node); }
    std::vector<zo::Node*> nodes;
};

// Takes the first bone in the walk's order, or null when the tree holds none.
zo::BoneNode* FirstBone(zo::Node* root)
{
    ActorNodeWalk walk;
    root->Enumerate(&walk);
    for (zo::Node* node : walk.nodes)
        if (auto* bone = x::DynamicCast<zo::BoneNode>(node))
            return bone;
    return nullptr;
}

} // namespace

void Actor::Init()
{
    zo::Node* node = GetNode();
    if (!node || !node->GetControl())
        throw x::Exception(u"В узле типа Actor отсутствует контроллер матрицы", 0, true);
    // The folder comes from a file: outside the data folders nothing is made (logged).
    if (!x::file::CheckDataName(FolderName))
        return;
    TakeOverNode(node);
    // The file names are appended directly, so the folder must end in a separator: "bear" becomes
    // "bear\" and then "bear\skin.sff".
    if (FolderName.empty() || FolderName.back() != u'\\')
        FolderName += u'\\';

    skeleton_ = zo::SkeletonManager::CreateSkeleton(FolderName + u"skin.sff", FolderName + u"animations.xml");
    skeleton_->saveable = false;
    blender_ = skeleton_->GetBlender();
    node->AddChild(skeleton_.GetPtr());

    // Binding needs the blender, so it has to follow the skeleton's creation.
    for (const x::H<LogicState>& state : States)
        if (auto* animation = x::DynamicCast<AnimationState>(state.GetPtr()))
            animation->Bind(node, blender_.GetPtr());

    // The nodes are gathered before any is given a new control, so the tree is not altered while
    // it is being enumerated.
    ActorNodeWalk walk;
    skeleton_->Enumerate(&walk);
    for (zo::Node* part : walk.nodes)
        if (part->GetCollider()) {
            x::H<GameObject> object(new GameObject(this));
            part->SetNodeControl(object.GetPtr());
            colliderObjects_.push_back(object);
        }

    // The offset applies at the first Update, which sees the controller changed.
    if (OffsetTransform)
        if (zo::MatrixC* control = skeleton_->GetControl())
            control->SetMatrix(control->GetMatrix());

    if (BBox)
        if (zo::BoneNode* bone = FirstBone(skeleton_.GetPtr())) {
            // The box is stored as its two corners: centre 1 and radius 0.5 on an axis span 0.5 to
            // 1.5.
            bone->SetLocalBox({BBox->Center - BBox->Radius, BBox->Center + BBox->Radius});
            bone->SetCullUpdate(true);
        }
    cullingBox_ = std::move(BBox);

    SingleStateMachine::Init();
}

void Actor::Update()
{
    // Tested before anything else, so a skipped frame neither runs the state machine nor touches
    // weights, sounds or the offset over a replayed pose.
    if (skipUpdate_) {
        skipUpdate_ = false;
        return;
    }
    if (!IsInitialised())
        return;
    SingleStateMachine::Update();

    // Read after the base Update, which may have moved on to another state.
    const int32_t current = GetCurrentState();
    for (size_t i = 0; i < States.size(); ++i)
        if (int32_t(i) != current)
            if (auto* other = x::DynamicCast<AnimationState>(States[i].GetPtr()); other && other->GetChannel())
                other->GetChannel()->SetTargetWeight(0);

    if (LogicState* state = GetCurrentStatePtr()) {
        x::H<AnimationState> shown(x::DynamicCast<AnimationState>(state));
        if (shown) {
            shown->Apply(skeleton_.GetPtr());
            if (shown->IsFinished())
                SetStateFinished(true);
        }
        // Comparing with the last shown state makes sound and movement start once per change, not
        // on every frame. A state that is no animation gives null here, which only stops the old
        // sound. Entering the same state again is no change; EnterState covers that case.
        if (shown.GetPtr() != currentAnimation_.Get()) {
            if (AnimationState* old = currentAnimation_.Get(); old && old->SoundParams)
                old->SoundParams->Stop();
            currentAnimation_ = shown.GetPtr();
            if (shown && shown->SoundParams)
                shown->SoundParams->Play();
            if (shown && shown->MoveState)
                shown->MoveState->Start();
        }
        if (AnimationState* playing = currentAnimation_.Get(); playing && playing->SoundParams && skeleton_) {
            const x::Matrix4x4& world = skeleton_->GetWorldMatrix();
            playing->SoundParams->SetPosition({world.m[3][0], world.m[3][1], world.m[3][2]});
        }
    }

    // The product goes back into the same controller, so multiplying without the changed test
    // would add the offset anew each frame: a shift of 2 would become 4, then 6. The offset stands
    // on the left and so acts in the skeleton's own space, before its placement.
    if (OffsetTransform && skeleton_)
        if (zo::MatrixC* control = skeleton_->GetControl(); control && control->IsChanged())
            control->SetMatrix(OffsetTransform->GetMatrix() * control->GetMatrix());
}

void Actor::EnterState(LogicTransition* transition)
{
    SingleStateMachine::EnterState(transition);
    auto* animated = x::DynamicCast<AnimationTransition>(transition);
    auto* state = x::DynamicCast<AnimationState>(GetCurrentStatePtr());
    // A transition or state of another kind ends here, and the colliders keep the resolve setting
    // of the state before.
    if (!animated || !state)
        return;
    if (animated->StartMoveState && state->MoveState)
        state->MoveState->Start();
    if (animated->ResetPhase && state->GetChannel())
        state->GetChannel()->SetPhase(0);
    for (const x::H<GameObject>& object : colliderObjects_)
        if (zo::Node* node = object ? object->GetNode() : nullptr)
            if (ce::Object* collider = node->GetCollider())
                collider->needResolve = state->GetResolveCollisions();
}

void Actor::AddChildToColliderObjects(GameObject* child)
{
    for (const x::H<GameObject>& object : colliderObjects_)
        if (object)
            object->AddChild(child);
}

void Actor::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Actor", &x::NewObject<Actor>);
    cls.AddPublicProperty(u"FolderName", &Actor::FolderName);
    cls.AddChildHandle(u"OffsetTransform", &Actor::OffsetTransform);
}

std::u16string Monster::GetReactionText() const
{
    switch (reaction_) {
    case StepOver: return u"StepOver";
    case Fight: return u"Fight";
    case Scary: return u"Scary";
    default: return u"Unknown";
    }
}

void Monster::SetReactionText(const std::u16string& text)
{
    if (text == u"StepOver")
        reaction_ = StepOver;
    else if (text == u"Fight")
        reaction_ = Fight;
    else if (text == u"Scary")
        reaction_ = Scary;
}

void Monster::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Monster", &x::NewObject<Monster>);
    cls.AddPublicProperty(u"FearIncrement", &Monster::FearIncrement);
    // Reaction is exchanged as text, so the getter and setter must know the same words: one the
    // setter does not know leaves a new Monster at StepOver.
    cls.AddProtectedProperty(u"Reaction", &Monster::GetReactionText, &Monster::SetReactionText);
    cls.AddPublicProperty(u"EarlyReaction", &Monster::EarlyReaction);
}

void Bonus::DescribeClass(x::StdClass& cls) { cls.Register(u"Bonus", &x::NewObject<Bonus>); }

} // namespace g
