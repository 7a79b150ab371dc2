#pragma once
#include "base/xSmartPtr.h"
#include "engine/scene/zoScene.h"

#include <map>
#include <string>
#include <vector>

namespace g {

class GameObject;

// One scene's game objects by their nodes' maxNames (backslash-separated paths, case
// kept, ordered by UTF-16 units), found relative to a current path. It keeps every object
// registered alive, named or not, until the object is unregistered. Its messages go to
// the log only with "/debuginfo".
class GameObjRegistry : public zo::SceneGameObjects {
public:
    // The name up to and including its last backslash; empty without one.
    void SetCurrentPath(const std::u16string& name);
    const std::u16string& GetCurrentPath() const { return currentPath_; }

    void RegisterGameObject(GameObject* object);
    // Off the keep-alive list wholly; its name goes only when the name is the object's.
    void UnregisterGameObject(GameObject* object);
    // In the current folder first, then in each enclosing one, the name's last component
    // kept; every "..\" in front starts one folder higher. No reference is added.
    GameObject* FindGameObject(const std::u16string& name);

    // How often the keep-alive list holds the object.
    size_t CountKept(const GameObject* object) const;

private:
    std::u16string currentPath_;
    std::map<std::u16string, x::H<GameObject>> names_;
    std::vector<x::H<GameObject>> kept_;
};

// What the scenes are given as their registry's factory (installed before main).
zo::SceneGameObjects* NewGameObjRegistry();

// The scene's game-object registry; null without a scene or when the scene was made
// without this layer's factory.
GameObjRegistry* GetGameObjRegistry(zo::Scene* scene);

} // namespace g
