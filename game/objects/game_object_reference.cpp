/*
 * Turns a stored name into a live object by pointing the registry's current path at the owner node
 * and searching from there.
 */
#include "game/objects/game_object_reference.h"

#include "engine/scene/zoScene.h"
#include "game/objects/game_obj_registry.h"
#include "game/objects/game_object.h"

namespace g {

x::ManipulatedObject* GameObjectReference::Resolve()
{
    GameObjRegistry* registry = GetGameObjRegistry(zo::Scene::current.GetPtr());
    if (!registry)
        return nullptr;
    // The added backslash makes the owner itself the first folder: "a\b" starts the search in
    // "a\b\" instead of "a\". Without an owner it starts at the top.
    registry->SetCurrentPath(owner_ ? owner_->maxName + u"\\" : std::u16string());
    return registry->FindGameObject(name);
}

void GameObjectReference::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GameObjectReference", &x::NewObject<GameObjectReference>);
    cls.AddPublicProperty(u"name", &GameObjectReference::name);
}

} // namespace g
