/*
 * Ties an object to its scene's registry and to its relatives. SetScene moves it from one registry
 * to another, and the destructor takes it out of the last. The links to scene, parent and children
 * are weak: they keep nothing alive and give null once their target is gone.
 */
#include "game/objects/game_object.h"

#include "engine/scene/zoNode.h"
#include "engine/scene/zoScene.h"
#include "game/objects/game_obj_registry.h"

namespace g {

GameObject::GameObject(GameObject* parent) : parent_(parent) {}

// The children's own parent links still lead to the original. passingOn_ is not copied, so a copy
// made during a notification can take notifications at once.
GameObject::GameObject(const GameObject& other)
    : x::ImplementType<GameObject, zo::NodeControl>(other),
      BBox(other.BBox),
      Name(other.Name),
      scene_(other.scene_),
      parent_(other.parent_),
      children_(other.children_),
      initialised_(other.initialised_)
{
}

GameObject::~GameObject()
{
    // If the scene died first, its weak handle gives null and there is no registry to leave.
    if (GameObjRegistry* registry = GetGameObjRegistry(scene_.Get()))
        registry->UnregisterGameObject(this);
}

bool GameObject::Notify(const x::Notification& notification)
{
    if (passingOn_)
        return true;
    passingOn_ = true;
    if (GameObject* parent = GetParent())
        parent->Notify(notification);
    // By index: a receiver may add children while it is told.
    for (size_t i = 0; i < children_.size(); ++i)
        if (x::H<GameObject> child = children_[i].Lock())
            child->Notify(notification);
    // Cleared once all the calls have returned; an early return added above would leave the object
    // ignoring every later notification.
    passingOn_ = false;
    return true;
}

x::ManipulatedObject* GameObject::Clone() const { return new GameObject(*this); }

void GameObject::PreRender()
{
    // Without a box the node's visible flag is left as it is.
    if (zo::Node* node = GetNode(); node && BBox)
        BBox->TestVisibility(node, node->GetWorldMatrix());
}

void GameObject::SetScene(zo::Scene* scene)
{
    // Leaving the registry may drop the last handle but the caller's.
    x::H<GameObject> keep(GetRefCount() > 0 ? this : nullptr);
    zo::Scene* old = scene_.Get();
    if (old && old != scene)
        if (GameObjRegistry* registry = GetGameObjRegistry(old))
            registry->UnregisterGameObject(this);
    if (old != scene)
        scene_ = scene;
    GameObjRegistry* registry = GetGameObjRegistry(scene);
    if (!registry)
        return;
    // A node named "a\b" sets the path to "a\", so searches that follow start among its siblings.
    // Registration itself does not read the path.
    if (zo::Node* node = GetNode())
        registry->SetCurrentPath(node->maxName);
    registry->RegisterGameObject(this);
}

void GameObject::AddChild(GameObject* child)
{
    // The child's parent link is not set here; it comes from the child's constructor. A child
    // added twice is notified twice.
    if (child)
        children_.emplace_back(child);
}

void GameObject::SetBoundingBox(BoundingBox* box)
{
    if (BBox.GetPtr() != box)
        BBox = box;
}

void GameObject::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GameObject", &x::NewObject<GameObject>);
    cls.AddChildHandle(u"BBox", &GameObject::BBox);
    cls.AddPublicProperty(u"Name", &GameObject::Name);
}

} // namespace g
