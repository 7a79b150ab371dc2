#pragma once
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "engine/scene/zoCollisionWorld.h"
#include "engine/scene/zoNode.h"

#include <string>
#include <vector>

namespace zo {

class Cell;
class Frustum;
class LightFilter;
class LightManager;
class Portal;
class SffReader;
class SffWriter;
class VisibleArea;

// The scene's registry of game objects. The game-object layer derives its own and
// installs a factory for it; until then every scene gets an empty one of these.
class SceneGameObjects : public x::RefCount {};
using GameObjectsFactory = SceneGameObjects* (*)();
// Null puts the empty engine-side registry back.
void SetGameObjectsFactory(GameObjectsFactory factory);

// One loaded 3D world: the root tree, a tree of nodes that never move, the cells with
// their portals, and the collision world of every collider in the trees. Once a frame
// its owner calls Update, UpdateVisibility (with cells, after placing the camera) and
// BuildBatch.
class Scene : public x::ImplementType<Scene> {
public:
    // Set by whatever makes a scene active (the program state that shows it) and cleared
    // when that scene goes; loading never sets it.
    static x::H<Scene> current;

    Scene();
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static void DescribeClass(x::StdClass& cls);

    virtual CollisionWorld* GetCollisionWorld() { return &collision_; }
    // The light manager's filter for the text; none for an empty text, so a node that
    // names no filter is lit as its parent is.
    virtual x::H<LightFilter> GetLightFilter(const std::u16string& name);
    LightManager* GetLightManager() const { return lightManager_.GetPtr(); }
    SceneGameObjects* GetGameObjRegistry() const { return gameObjects_.GetPtr(); }

    // The root tree, the cells, then the collision pairs.
    void Update();
    void UpdateVisibility(bool allCells);
    // The root tree, the static tree, then the cells seen this frame.
    void BuildBatch();
    // The scene chunk after its id, up to its close id.
    void LoadChunks(SffReader& reader);
    // The content of the scene chunk: the children of the root and the static node at
    // scene level, the cells, then the portals.
    void Save(SffWriter& writer);
    void FindNodesByName(NodeList& out, const std::u16string& name);
    // Static subtrees of each cell's inner node into its static node (a cell without one
    // keeps them), then those of the root into the static node.
    void MoveStaticSubtrees();
    virtual void Enumerate(x::Enumerator<Node>* enumerator);

    Node* GetRoot() const { return node.GetPtr(); }
    Node* GetStaticNode() const { return staticNode.GetPtr(); }
    void AddCell(Cell* cell);
    void AddPortal(Portal* portal);
    const std::vector<x::H<Cell>>& GetCells() const { return cells; }
    const std::vector<x::H<Portal>>& GetPortals() const { return portals; }
    VisibleArea& GetVisibleArea() const { return *visibleArea_; }

    std::u16string fileName;
    std::u16string levelDir;

protected:
    std::vector<x::H<Cell>> cells;
    std::vector<x::H<Portal>> portals;
    x::H<Node> node;
    x::H<Node> staticNode;

private:
    CollisionWorld collision_;
    x::H<SceneGameObjects> gameObjects_;
    x::H<VisibleArea> visibleArea_;
    x::H<LightManager> lightManager_;
};

// The view of a camera that looks at the triangle's face from a distance that shows it
// whole; for a degenerate triangle, the view from b towards the centre with up along x.
x::Matrix4x4 ViewMatrixFacingTriangle(const x::Vector3_<float>& a, const x::Vector3_<float>& b,
                                      const x::Vector3_<float>& c);

} // namespace zo
