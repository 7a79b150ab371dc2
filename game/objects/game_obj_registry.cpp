/*
 * Keeps a scene's game objects alive and finds them by path. Registering puts an object on the
 * keep-alive list and, if its node has a name, into the name map; unregistering undoes both.
 * Searches start from the current path, which is shared by all users of the registry, so a caller
 * sets it just before it searches. A factory installed during static initialisation lets scenes
 * create this registry without knowing its type.
 */
#include "game/objects/game_obj_registry.h"

#include "engine/frame/zoProgram.h"
#include "engine/scene/zoNode.h"
#include "game/objects/game_object.h"
#include "script/console/zoConsolePrint.h"

#include <algorithm>

namespace g {

namespace {

void RegistryLog(const std::u16string& text)
{
    const zo::Program* program = zo::GetProgram();
    if (program && program->IsDebugInfo())
        zo::ConsolePrint(text);
}

const std::u16string kParentFolderPrefix = u"..\\";

// "a\b\" to "a\", "a\" to the empty path.
std::u16string WithoutLastFolder(std::u16string path)
{
    // The closing backslash goes first, or the search below would find it and return the path
    // unchanged. An empty path stays empty, so surplus "..\" prefixes have no further effect.
    if (!path.empty() && path.back() == u'\\')
        path.pop_back();
    const size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

// The comma expression is there for the call; the constant only gives it a place to run during
// static initialisation.
const bool registryFactoryInstalled = (zo::SetGameObjectsFactory(&NewGameObjRegistry), true);

} // namespace

zo::SceneGameObjects* NewGameObjRegistry() { return new GameObjRegistry; }

GameObjRegistry* GetGameObjRegistry(zo::Scene* scene)
{
    return scene ? dynamic_cast<GameObjRegistry*>(scene->GetGameObjRegistry()) : nullptr;
}

void GameObjRegistry::SetCurrentPath(const std::u16string& name)
{
    const size_t slash = name.rfind(u'\\');
    // The backslash is kept so that a name can be appended directly: "a\b\c" gives "a\b\".
    currentPath_ = slash == std::u16string::npos ? std::u16string() : name.substr(0, slash + 1);
}

void GameObjRegistry::RegisterGameObject(GameObject* object)
{
    if (!object)
        return;
    // There is no test for duplicates: an object registered twice is held twice, and one
    // UnregisterGameObject removes both entries.
    kept_.emplace_back(object);
    zo::Node* node = object->GetNode();
    if (!node || node->maxName.empty()) {
        RegistryLog(u"^1GameObjRegistry::RegisterGameObject() - Game object \"" + object->Name +
                    u"\" has no node or node has no name");
        return;
    }
    // Indexing creates an empty entry for a new name, so an empty handle means that the name is
    // free.
    x::H<GameObject>& entry = names_[node->maxName];
    if (!entry) {
        entry = object;
        RegistryLog(u"^2GameObjRegistry::RegisterGameObject-> Name = \"" + node->maxName);
    } else if (entry.GetPtr() != object) {
        // The first object keeps the name; this one stays alive but cannot be found by it.
        RegistryLog(u"^1GameObjRegistry::RegisterGameObject-> Name - \"" + node->maxName + u"\" not unique");
    }
}

// The object's destructor calls this too, when no references are left. A handle taken then would
// destroy the object a second time on release, so keep stays empty in that case.
void GameObjRegistry::UnregisterGameObject(GameObject* object)
{
    if (!object)
        return;
    // The handles dropped here may be the object's last: it dies when this returns.
    x::H<GameObject> keep(object->GetRefCount() > 0 ? object : nullptr);
    // The entry is looked up under the node's present name, so the object must still have the node
    // and name it was registered with.
    if (zo::Node* node = object->GetNode(); node && !node->maxName.empty()) {
        const auto found = names_.find(node->maxName);
        if (found != names_.end() && found->second.GetPtr() == object)
            names_.erase(found);
    }
    std::erase_if(kept_, [object](const x::H<GameObject>& kept) { return kept.GetPtr() == object; });
}

GameObject* GameObjRegistry::FindGameObject(const std::u16string& name)
{
    std::u16string path = currentPath_;
    std::u16string rest = name;
    // From "a\b\", the name "..\x" becomes the path "a\" and the rest "x".
    while (rest.compare(0, kParentFolderPrefix.size(), kParentFolderPrefix) == 0) {
        rest.erase(0, kParentFolderPrefix.size());
        path = WithoutLastFolder(path);
    }
    std::u16string candidate = path + rest;
    // From "a\b\", the name "x" is tried as "a\b\x", "a\x" and "x". A name with folders loses its
    // own first: from "a\", "c\x" is tried as "a\c\x", "a\x" and "x".
    for (;;) {
        const auto found = names_.find(candidate);
        if (found != names_.end() && found->second) {
            RegistryLog(u"^2GameObjRegistry::FindGameObject() - Successfully name = " + candidate);
            return found->second.GetPtr();
        }
        const size_t last = candidate.rfind(u'\\');
        if (last == std::u16string::npos) {
            RegistryLog(u"^1GameObjRegistry::FindGameObject() - Object not found: " + candidate);
            return nullptr;
        }
        // The folder just before the last component goes, with its backslash.
        const size_t before = last == 0 ? std::u16string::npos : candidate.rfind(u'\\', last - 1);
        // A backslash at index 0 is tested for above because last - 1 would wrap round and find
        // the same one again. Each pass removes at least one backslash, so the loop ends.
        const size_t from = before == std::u16string::npos ? 0 : before + 1;
        candidate.erase(from, last + 1 - from);
    }
}

size_t GameObjRegistry::CountKept(const GameObject* object) const
{
    // The result exceeds 1 after repeated registration without an unregistration between.
    return size_t(std::count_if(kept_.begin(), kept_.end(),
                                [object](const x::H<GameObject>& kept) { return kept.GetPtr() == object; }));
}

} // namespace g
