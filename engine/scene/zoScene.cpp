/*
 * Holds a world as two node trees plus cells joined by portals, and drives it through a frame and
 * to and from a file. UpdateVisibility refills the visible area from the camera and BuildBatch
 * draws what that area holds, so the first must run before the second in each frame. Loading hangs
 * scene-level nodes under the root tree only; MoveStaticSubtrees then shifts the unmoving ones to
 * the static tree, which Update leaves out.
 */
#include "engine/scene/zoScene.h"

#include "engine/frame/zoPerformanceScope.h"
#include "engine/render/zoLightFilter.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoCell.h"
#include "engine/scene/zoLightManager.h"
#include "engine/scene/zoPortal.h"
#include "engine/scene/zoSceneFile.h"
#include "engine/scene/zoVisibleArea.h"

#include <cmath>

namespace zo {

namespace {

// Read when a scene is constructed, so a change affects only scenes made afterwards.
GameObjectsFactory gGameObjectsFactory = nullptr;

x::H<Node> MakeTreeRoot(Scene* scene)
{
    x::H<Node> root(new Node(nullptr, scene));
    root->MakeOwnControl();
    return root;
}

} // namespace

void SetGameObjectsFactory(GameObjectsFactory factory) { gGameObjectsFactory = factory; }

x::H<Scene> Scene::current;

// Members are built in declaration order, so the two roots receive the scene before its collision
// world and the members after it exist; they may keep the pointer but not use those members yet.
Scene::Scene()
    : node(MakeTreeRoot(this)),
      staticNode(MakeTreeRoot(this)),
      gameObjects_(gGameObjectsFactory ? gGameObjectsFactory() : new SceneGameObjects),
      visibleArea_(new VisibleArea),
      lightManager_(new LightManager)
{
}

Scene::~Scene()
{
    // Released by hand while the light manager is still there and the trees still know their
    // scene; left to the members' own destruction, the light manager would go first.
    visibleArea_ = nullptr;
    gameObjects_ = nullptr;
    collision_.Clear();
    // A node held elsewhere may outlive the scene: none keeps pointing at it.
    if (node)
        node->SetScene(nullptr);
    if (staticNode)
        staticNode->SetScene(nullptr);
}

x::H<LightFilter> Scene::GetLightFilter(const std::u16string& name)
{
    if (name.empty() || !lightManager_)
        return {};
    return x::H<LightFilter>(lightManager_->GetFilter(name));
}

void Scene::Update()
{
    if (node)
        node->Update();
    // The index and the copied handle keep the loop valid if an update changes the cell list.
    for (size_t i = 0; i < cells.size(); ++i) {
        x::H<Cell> cell = cells[i];
        cell->Update();
    }
    collision_.ProcessCollisions();
}

void Scene::BuildBatch()
{
    PerformanceScope section(u"Scene:BuildBatch");
    if (node)
        node->RenderPass();
    if (staticNode)
        staticNode->RenderPass();
    visibleArea_->Render();
}

void Scene::UpdateVisibility(bool allCells)
{
    VisibleArea& area = *visibleArea_;
    area.Clear();
    Camera* camera = Camera::current.Get();
    if (!camera)
        return;
    const x::Vector3_<float> eye = camera->GetEye();
    // The eye becomes a box 0.0002 wide, so an eye at x = 5 on the wall between cells 0..5 and
    // 5..10 starts the flood from both.
    const x::Vector3_<float> margin{0.0001f, 0.0001f, 0.0001f};
    const x::Box_<float> eyeBox{eye - margin, eye + margin};
    // The flood starts from the camera's own frustum, whatever a cell left on the camera.
    const Frustum start = camera->GetOwnFrustum();
    for (size_t i = 0; i < cells.size(); ++i) {
        Cell* cell = cells[i].GetPtr();
        if (allCells)
            area.AddCell(cell);
        else if (x::Intersects(eyeBox, cell->box))
            cell->CollectVisible(start, area);
    }
}

void Scene::LoadChunks(SffReader& reader)
{
    for (;;) {
        reader.ReadChunkId();
        const uint16_t id = reader.GetChunkId();
        if (id == CloseID)
            return;
        // Nothing at scene level is shared with anything before it.
        if (reader.GetReferencedObject())
            reader.ThrowChunkError(u"Invalid child of Scene");
        if (NodeFactory factory = FindNodeKind(id)) {
            x::H<Node> child(factory());
            child->LoadChunks(reader);
            node->AddChild(child.GetPtr());
        } else if (id == CameraID) {
            // Nothing more is read for a camera; the new one replaces whichever was current.
            Camera::current = new Camera;
        } else if (id == CellID) {
            x::H<Cell> cell(new Cell);
            // Registered so that later portal chunks can refer to it; hence cells come before
            // their portals in the file.
            reader.RegisterObject(cell.GetPtr());
            cell->LoadChunks(reader);
            AddCell(cell.GetPtr());
        } else if (id == PortalID) {
            x::H<Portal> portal(new Portal);
            portal->LoadChunks(reader);
            AddPortal(portal.GetPtr());
        } else {
            reader.ThrowChunkError(u"Invalid child of Scene");
        }
    }
}

void Scene::Save(SffWriter& writer)
{
    // The reader hangs every scene-level node under the new root: writing the children
    // keeps the depth of the trees from one save to the next.
    if (node)
        node->SaveChildren(writer);
    if (staticNode)
        staticNode->SaveChildren(writer);
    // Portal::Save throws when a cell it refers to has not been written, so the cells go first.
    for (const x::H<Cell>& cell : cells)
        cell->Save(writer);
    for (const x::H<Portal>& portal : portals)
        portal->Save(writer);
}

void Scene::FindNodesByName(NodeList& out, const std::u16string& name)
{
    if (node)
        node->FindNodesByName(out, name);
    if (staticNode)
        staticNode->FindNodesByName(out, name);
    for (const x::H<Cell>& cell : cells) {
        if (Node* inner = cell->GetInnerNode())
            inner->FindNodesByName(out, name);
        if (Node* fixed = cell->GetStaticNode())
            fixed->FindNodesByName(out, name);
    }
}

void Scene::MoveStaticSubtrees()
{
    for (const x::H<Cell>& cell : cells)
        cell->MoveStaticSubtrees();
    if (!node || !staticNode)
        return;
    // Brought up to date one last time, since Scene::Update does not reach nodes in the static
    // tree.
    node->Update();
    node->MoveStaticSubtrees(staticNode.GetPtr());
}

void Scene::Enumerate(x::Enumerator<Node>* enumerator)
{
    if (!enumerator)
        return;
    if (node)
        node->Enumerate(enumerator);
    if (staticNode)
        staticNode->Enumerate(enumerator);
    for (size_t i = 0; i < cells.size(); ++i) {
        x::H<Cell> cell = cells[i];
        cell->Enumerate(enumerator);
    }
}

// Null is dropped here, so the loops over the cells use the entries without a test.
void Scene::AddCell(Cell* cell)
{
    if (cell)
        cells.emplace_back(cell);
}

void Scene::AddPortal(Portal* portal)
{
    if (portal)
        portals.emplace_back(portal);
}

void Scene::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Scene", &x::NewObject<Scene>);
    cls.AddChildHandleList(u"cells", &Scene::cells);
    cls.AddChildHandleList(u"portals", &Scene::portals);
    cls.AddChildHandle(u"node", &Scene::node);
    cls.AddChildHandle(u"staticNode", &Scene::staticNode);
    cls.AddPublicProperty(u"fileName", &Scene::fileName);
    cls.AddPublicProperty(u"levelDir", &Scene::levelDir);
}

x::Matrix4x4 ViewMatrixFacingTriangle(const x::Vector3_<float>& a, const x::Vector3_<float>& b,
                                      const x::Vector3_<float>& c)
{
    const x::Vector3_<float> centre = (a + b + c) * 0.3333f;
    const x::Vector3_<float> da = a - centre, db = b - centre, dc = c - centre;
    const float la = da.Length(), lb = db.Length(), lc = dc.Length();
    x::Vector3_<float> up;
    // Up is the longest of the three lines from the centre to a corner, so the farthest corner
    // sets the distance below.
    if (la > lb)
        up = la < lc ? dc : da;
    else
        up = lb < lc ? dc : db;
    const x::Vector3_<float> normal = x::Cross(b - a, c - a);
    const float length = normal.Length();
    x::Matrix4x4 view;
    if (length > 0.0001f) {
        const float upLength = up.Length();
        // The farthest corner ends up 18 degrees (0.31415927 rad) off the view axis: a corner 1
        // unit from the centre puts the eye about 3.08 away. The order of a, b, c decides which
        // side the eye is on.
        const x::Vector3_<float> eye = centre + (normal * (1 / length)) * (upLength / std::tan(0.31415927f));
        view.SetLookAt(eye, centre, up * (1 / upLength));
    } else {
        view.SetLookAt(b, centre, {1, 0, 0});
    }
    return view;
}

} // namespace zo
