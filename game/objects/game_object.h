#pragma once
#include "base/xClassBuilder.h"
#include "engine/scene/zoNodeControl.h"
#include "game/objects/bounding_box.h"

#include <string>
#include <vector>

namespace zo {
class Scene;
}

namespace g {

// Game behaviour on one scene node, and the base of every game class. In a scene it is
// registered under its node's maxName, where other objects find it; each frame the node
// updates it and, before drawing, lets it cull the node by its box. An owner given at
// construction and the children added later pass notifications on to each other.
class GameObject : public x::ImplementType<GameObject, zo::NodeControl> {
public:
    explicit GameObject(GameObject* parent = nullptr);
    // Shares the box, the scene, the parent and the children; no node until one is set,
    // and not registered until that node joins a scene.
    GameObject(const GameObject& other);
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    static void DescribeClass(x::StdClass& cls);

    // Passed to the parent, then to each child, their answers ignored. An object that is
    // passing a notification on does not take it again, so links that lead back end.
    bool Notify(const x::Notification& notification) override;
    x::ManipulatedObject* Clone() const override;

    void Update() override {}
    void PreRender() override;
    // Leaves the old scene's registry and joins the new one's; the same scene again
    // registers again.
    void SetScene(zo::Scene* scene) override;

    virtual GameObject* GetParent() const { return parent_.Get(); }
    virtual void AddChild(GameObject* child);
    virtual void Init() { initialised_ = true; }
    virtual void SetBoundingBox(BoundingBox* box);

    zo::Scene* GetScene() const { return scene_.Get(); }
    const std::vector<x::WH<GameObject>>& GetChildren() const { return children_; }
    bool IsInitialised() const { return initialised_; }

    x::H<BoundingBox> BBox;
    std::u16string Name;   // free text for messages; registration uses the node's maxName

private:
    x::WH<zo::Scene> scene_;
    x::WH<GameObject> parent_;
    std::vector<x::WH<GameObject>> children_;
    bool initialised_ = false;
    bool passingOn_ = false;
};

} // namespace g
