#pragma once
#include "base/xBox.h"
#include "base/xColor.h"
#include "base/xEvent.h"
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/render/zoRenderQueueElement.h"
#include "engine/scene/zoNodeControl.h"
#include "engine/scene/zoNodeRange.h"
#include "engine/scene/collision/ceIntersect.h"
#include "engine/scene/collision/ceObject.h"

#include <string>
#include <vector>

namespace ce {
struct ResolveParams;
struct Segment;
} // namespace ce

namespace zo {

class DebugPanel;
class LightFilter;
class MatrixC;
class Node;
class NodeControl;
class NodeRange;
class Scene;
class SffReader;
class SffWriter;

using NodeList = std::vector<x::H<Node>>;

// What the collision world's swept queries report: the node that must be resolved, the
// one it was tested against, and the nodes merely touched.
struct NodeIntersectInfo : ce::IntersectInfo {
    Node* hitNode = nullptr;
    Node* otherNode = nullptr;
    NodeList touchedNodes;
    NodeList otherTouchedNodes;
};

// Visits pairs of nodes of two trees.
class NodeDualEnumerator {
public:
    virtual ~NodeDualEnumerator() = default;
    virtual void Visit(Node* node, Node* other) = 0;
};

// The element of every scene tree: its names, visibility and range, the controller that
// places it under its parent, its collider and behaviour object, its light filter and
// its children. The scene runs Update and RenderPass over its trees once a frame.
class Node : public x::ImplementType<Node, RenderQueueElement> {
public:
    // Reads one chunk of a node whose id the reader has just read, up to its close id.
    using ChunkReader = void (*)(Node& node, SffReader& reader);
    // Reads a props scene file into a root node whose children the node takes.
    using SceneFileLoader = x::H<Node> (*)(const std::u16string& fileName);

    explicit Node(Node* parent = nullptr, Scene* scene = nullptr);
    // A copy starts free: no parent, no scene, so a clone attaches like any new node.
    Node(const Node& other);
    Node& operator=(const Node&) = delete;
    ~Node() override;

    static void DescribeClass(x::StdClass& cls);

    // The node whose props object is being loaded; null at all other times.
    static Node* loadingNode;
    // Adds (or replaces) the reader of a chunk id for the kinds of later libraries.
    static void SetChunkReader(uint16_t id, ChunkReader reader);
    // The scene loader reads props scene files with its own reader; null puts the plain
    // node-tree reader back.
    static void SetSceneFileLoader(SceneFileLoader loader);

    // Handed to the node control; false without one.
    bool Notify(const x::Notification& notification) override;
    x::ManipulatedObject* Clone() const override;
    x::Vector3_<float> GetPosition() override { return GetWorldPosition(); }
    x::Box_<float> GetBounds() override { return GetWorldBox(); }

    x::Vector3_<float> GetWorldPosition() const;
    virtual x::Box_<float> GetWorldBox();
    virtual void AddChild(Node* child);
    virtual void RemoveChild(Node* child);
    virtual void Update();
    virtual bool IsStatic() const { return static_; }
    // The render pass. Render itself stays the queued element's drawing (empty here): the
    // pipeline calls it once a pass, and it must not run the pass again.
    virtual void RenderPass();
    virtual bool IntersectsLine(const ce::LineSegment& line, Node* skip);
    virtual bool IntersectSegment(ce::Segment* segment, x::H<ce::Object>* result);
    virtual bool CollideWith(ce::Object* other, NodeIntersectInfo* info);
    virtual bool FindClosestPoint(const x::Vector3_<float>& point, float& maxDistance, x::Vector3_<float>& out);
    virtual bool ResolveAgainst(ce::Object* other, ce::ResolveParams* params);
    virtual void SetLocalBox(const x::Box_<float>& box) { localBox_ = box; }
    virtual x::Box_<float> GetLocalBox() const { return localBox_; }
    virtual const x::Matrix4x4& GetRenderMatrix() const { return renderMatrix_; }
    virtual const x::Matrix4x4& GetWorldMatrix() const { return worldMatrix_; }
    virtual void SetWorldMatrix(const x::Matrix4x4& matrix) { worldMatrix_ = matrix; }
    virtual void SetRenderMatrix(const x::Matrix4x4& matrix) { renderMatrix_ = matrix; }
    virtual void DualEnumerate(NodeDualEnumerator* enumerator, Node* other);
    virtual void Enumerate(x::Enumerator<Node>* enumerator);
    virtual void LoadChunks(SffReader& reader);
    bool ReadChunk(SffReader& reader);
    virtual void SetAttribute(SffReader& reader, const std::u16string& key, const std::u16string& value);
    virtual void Save(SffWriter& writer);
    virtual void SaveProperties(SffWriter& writer);
    virtual void SaveChildren(SffWriter& writer);
    virtual void UpdateTransform();
    virtual void UpdateChildren();
    virtual void RenderSelf();
    virtual void RenderChildren();
    virtual void FrustumTest(bool& drawSelf, bool& drawChildren);
    virtual void UpdateRenderMatrix();
    virtual void AddObject(x::ManipulatedObject* object);
    virtual void DetachFromScene();
    virtual void AttachToScene();
    virtual void UpdateStatic();

    MatrixC* GetControl() const { return control_.GetPtr(); }
    void SetControl(MatrixC* control);
    void MakeOwnControl();
    ce::Object* GetCollider() const { return collider_.GetPtr(); }
    void SetCollider(ce::Object* collider);
    NodeControl* GetNodeControl() const { return nodeControl_.GetPtr(); }
    void SetNodeControl(NodeControl* control);
    NodeRange* GetVisibleRange() const { return visibleRange_.GetPtr(); }
    void SetVisibleRange(NodeRange* range) { visibleRange_ = range; }
    Scene* GetScene() const { return scene_; }
    void SetScene(Scene* scene);
    void SetLightFilter(const std::u16string& name);
    LightFilter* GetLightFilter() const { return lightFilter_.GetPtr(); }
    const std::u16string& GetLightFilterName() const { return lightFilterName_; }
    int CountNodes() const;
    Node* FindChildByMaxName(const std::u16string& maxName) const;
    void FindNodesByName(NodeList& out, const std::u16string& name);
    bool MoveStaticSubtrees(Node* target);
    void LoadProps();

    Node* GetParent() const { return parent_; }
    const NodeList& GetChildren() const { return childs_; }
    bool IsMoved() const { return moved_; }

    std::u16string name;
    std::u16string type;
    std::u16string props;
    std::u16string maxName;
    bool visible = true;
    bool lookAtCamera = false;
    bool saveable = true;

protected:
    x::H<NodeRange> visibleRange_;
    x::H<ce::Object> collider_;
    x::H<MatrixC> control_;
    x::Matrix4x4 worldMatrix_;
    x::Matrix4x4 renderMatrix_;
    bool moved_ = false;
    NodeList childs_;
    Node* parent_ = nullptr;
    x::H<NodeControl> nodeControl_;
    x::H<LightFilter> lightFilter_;
    std::u16string lightFilterName_;
    Scene* scene_ = nullptr;
    bool static_ = true;
    x::Box_<float> localBox_{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    bool reportedMatrix_ = false;   // a world matrix that could not be used was logged

private:
    void UpdateColliderMotion();
    void KeepColliderMatrix();
    void LoadSceneProps(const std::u16string& fileName);
};

// The collider's edges on the debug panel: a box's twelve, a mesh's triangles.
void DrawColliderWire(DebugPanel* panel, ce::Object* collider, const x::Color4_<float>& colour);

} // namespace zo
