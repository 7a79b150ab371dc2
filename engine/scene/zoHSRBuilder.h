#pragma once
#include "base/xSmartPtr.h"

#include <string>

namespace zo {

class Node;
class Scene;

// Gathers the static mesh nodes of the named subtrees of a scene under a new group node
// (a clone of the prototype), each keeping its place in the world, hangs the group under
// the scene's root and builds the group's structure. The base builds nothing.
class HSR_Builder {
public:
    HSR_Builder(std::u16string nodeName, std::u16string secondName, Node* prototype);
    virtual ~HSR_Builder() = default;
    HSR_Builder(const HSR_Builder&) = delete;
    HSR_Builder& operator=(const HSR_Builder&) = delete;

    virtual bool Build(Node* group);
    void Run(Scene* scene);
    // Children first; a moved mesh node's remaining children move to a plain node that
    // takes its place under the parent.
    void MoveStaticMeshes(Node* node, Node* group);

    static std::u16string DescribeNode(const Node* node);

    std::u16string nodeName;
    std::u16string secondName;
    x::H<Node> prototype;
};

} // namespace zo
