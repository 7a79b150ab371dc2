#pragma once
#include "base/xClassBuilder.h"
#include "base/xSmartPtr.h"

#include <list>

namespace ce {
class Object;
}

namespace zo {

class Node;
class SffWriter;
struct NodeIntersectInfo;

// A list of node trees, described in object files by class name and filled through its
// "nodes" list, that a collision object is tested against in one call. The group leaves
// the nodes' parents and scenes alone.
class NodeGroup : public x::ImplementType<NodeGroup> {
public:
    static void DescribeClass(x::StdClass& cls);

    // Not supported: always throws.
    virtual void Save(SffWriter& writer);
    // Every node's tree is tested, also after a hit, so the info collects them all.
    virtual bool CollideWith(ce::Object* other, NodeIntersectInfo* info);

    std::list<x::H<Node>> nodes;
};

} // namespace zo
