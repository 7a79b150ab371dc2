/*
 * Joins a scene node to the mesh instances it draws. Loading offers each chunk to the node side
 * first and to the mesh side second; updating derives the world box from the instances' local box,
 * and rendering queues the instances. When an instance is split, its second half moves to a new
 * sibling node and the world box is marked stale until the next UpdateTransform.
 */
#include "engine/scene/zoMeshNode.h"

#include "base/xClone.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"

namespace zo {

MeshNode::MeshNode(const MeshNode& other)
    : x::ImplementType<MeshNode, Node>(other), MeshObj(other), isAabb(other.isAabb), aabb(other.aabb)
{
    CopyInstances(other);
}

MeshNode::~MeshNode() = default;

x::ManipulatedObject* MeshNode::Clone() const { return x::CloneObject(this); }

void MeshNode::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"MeshNode", &x::NewObject<MeshNode>);
    cls.AddPublicProperty(u"worldMatrix", &MeshNode::worldMatrix);
    cls.AddPublicProperty(u"isAabb", &MeshNode::isAabb);
    cls.AddPublicProperty(u"aabb", &MeshNode::aabb);
    cls.AddProtectedProperty(u"localAabb", &MeshNode::GetLocalAabb, &MeshNode::SetLocalAabb);
    cls.AddProtectedProperty(u"isLocalAabb", &MeshNode::GetIsLocalAabb, &MeshNode::SetIsLocalAabb);
    cls.AddChildHandleList(u"meshInstances", &MeshNode::instancesProxy_, &MeshNode::AddMeshInstance);
}

void MeshNode::LoadChunks(SffReader& reader)
{
    for (;;) {
        reader.ReadChunkId();
        if (reader.GetChunkId() == CloseID)
            return;
        if (Node::ReadChunk(reader))
            continue;
        if (!MeshObj::ReadChunk(reader))
            reader.ThrowChunkError(u"Invalid child of MeshNode");
    }
}

void MeshNode::SetAttribute(SffReader& reader, const std::u16string& key, const std::u16string& value)
{
    Node::SetAttribute(reader, key, value);
}

void MeshNode::Save(SffWriter& writer)
{
    writer.OpenChunk(MeshNodeID);
    SaveProperties(writer);
    SaveChildren(writer);
    SaveInstances(writer);
    writer.CloseChunk();
}

void MeshNode::UpdateTransform()
{
    Node::UpdateTransform();
    // A node at rest keeps its box; clearing isAabb, as a split does, forces a new one without any
    // movement.
    if (moved_ || !isAabb) {
        const x::Box_<float> local = MeshObj::GetLocalBox();
        // Has to come before TransformBox, which is passed only the matrix and works on the stored
        // local box.
        SetLocalBox(local);
        // A node without a control still stands where its parent is.
        aabb = TransformBox(worldMatrix_);
        isAabb = true;
    }
}

void MeshNode::RenderSelf()
{
    Node::RenderSelf();
    QueueInstances();
}

const x::Matrix4x4& MeshNode::GetMatrix(int32_t index)
{
    (void)index;
    return GetRenderMatrix();
}

void MeshNode::OnInstanceSplit(MeshInstance* split, MeshInstance* copy)
{
    MeshObj::OnInstanceSplit(split, copy);
    isAabb = false;
    // A root has no parent to put a sibling under, so the copy is given up and no node is made.
    if (!parent_) {
        ForgetSplitInstance(copy);
        return;
    }
    x::H<MeshNode> part(new MeshNode);
    part->AddInstance(copy);
    part->name = name + u" part";
    // The part gets a control of its own, cloned from this node's, so it is placed the same way
    // without sharing the object.
    if (control_)
        part->SetControl(static_cast<MatrixC*>(control_->Clone()));
    parent_->AddChild(part.GetPtr());
}

void SplitMeshNode(Node* node, int32_t size)
{
    auto* mesh = x::DynamicCast<MeshNode>(node);
    // A size equal to the part count already fits: 8 parts are left alone at 8 and split at 7.
    if (!mesh || size >= mesh->CountParts())
        return;
    // Keeps the node alive while the split changes the tree around it.
    x::H<Node> keep(node);
    mesh->SplitInstances(size);
}

void MeshNodeVisitor::Visit(Node* node)
{
    if (auto* mesh = x::DynamicCast<MeshNode>(node))
        mesh->Render();
}

} // namespace zo
