/*
 * Pulls static meshes out of the matching subtrees and collects them under one group. Run brings
 * the scene up to date, searches it, moves the meshes into a cloned group, attaches that to the
 * root and then calls Build, so an override sees the group filled and in place.
 */
#include "engine/scene/zoHSRBuilder.h"

#include "engine/anim/zoMatrixC.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "script/console/zoConsolePrint.h"

namespace zo {

HSR_Builder::HSR_Builder(std::u16string nodeName, std::u16string secondName, Node* prototype)
    : nodeName(std::move(nodeName)), secondName(std::move(secondName)), prototype(prototype)
{
}

// Run ignores the result, so returning false doesn't undo the moves.
bool HSR_Builder::Build(Node* group)
{
    (void)group;
    return true;
}

std::u16string HSR_Builder::DescribeNode(const Node* node)
{
    if (!node)
        return {};
    return u"(name = " + node->name + u", maxName = " + node->maxName + u")";
}

void HSR_Builder::Run(Scene* scene)
{
    if (!scene || !prototype)
        return;
    scene->Update();
    NodeList found;
    scene->FindNodesByName(found, nodeName);
    if (found.empty())
        return;
    // Cloned after the search, so a name without matches adds no empty group.
    x::H<Node> group(static_cast<Node*>(prototype->Clone()));
    for (const x::H<Node>& node : found)
        if (node)
            MoveStaticMeshes(node.GetPtr(), group.GetPtr());
    scene->GetRoot()->AddChild(group.GetPtr());
    Build(group.GetPtr());
}

void HSR_Builder::MoveStaticMeshes(Node* node, Node* group)
{
    // Holds the node through the gap between leaving its parent and joining the group.
    x::H<Node> keep(node);
    const NodeList children = node->GetChildren();
    for (const x::H<Node>& child : children) {
        if (!child)
            ConsolePrint(u"^3Warning: NULL child of Node\n");
        else
            MoveStaticMeshes(child.GetPtr(), group);
    }
    auto* mesh = x::DynamicCast<MeshNode>(node);
    if (!mesh || !mesh->IsStatic()) {
        ConsolePrint(u"^2Node skipped " + DescribeNode(node) + u") ...Ok");
        return;
    }
    Node* parent = node->GetParent();
    if (!node->GetChildren().empty()) {
        x::H<Node> stand(new Node);
        // Sharing the mesh's control gives the remaining children the same local transform above
        // them as before.
        stand->SetControl(node->GetControl());
        const NodeList remaining = node->GetChildren();
        for (const x::H<Node>& child : remaining) {
            node->RemoveChild(child.GetPtr());
            stand->AddChild(child.GetPtr());
        }
        if (parent) {
            parent->AddChild(stand.GetPtr());
            parent->RemoveChild(node);
        } else {
            ConsolePrint(u"^3Warning: Couldn't detach node. No Parent\r\n");
        }
    } else if (parent) {
        parent->RemoveChild(node);
    } else {
        ConsolePrint(u"^3Warning: Couldn't detach node. No Parent\r\n");
    }
    // Taken before the control is replaced. As the new local matrix it keeps the mesh in place
    // provided the group and root add no transform of their own.
    const x::Matrix4x4 world = node->GetWorldMatrix();
    x::H<MatrixC> control(new MatrixC);
    node->SetControl(control.GetPtr());
    control->SetMatrix(world);
    group->AddChild(node);
    ConsolePrint(u"^2Node added " + DescribeNode(node) + u") ...Ok");
}

} // namespace zo
