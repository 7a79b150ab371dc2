#pragma once
#include "base/xObjectXml.h"
#include "engine/scene/zoNode.h"

#include <string>

namespace g {

// An object file's pointer to a game object by name instead of the object itself,
// resolved after the file is read: relative to the node whose props file held it, in
// the registry of the current scene (none while there is no current scene).
class GameObjectReference : public x::ImplementType<GameObjectReference, x::ManipulatedReference> {
public:
    GameObjectReference() : owner_(zo::Node::loadingNode) {}

    x::ManipulatedObject* Resolve() override;
    zo::Node* GetOwner() const { return owner_.GetPtr(); }

    static void DescribeClass(x::StdClass& cls);

    std::u16string name;

private:
    x::H<zo::Node> owner_;
};

} // namespace g
