/*
 * Tests a collision object against a list of node trees and registers that list for object files.
 */
#include "engine/scene/zoNodeGroup.h"

#include "base/xException.h"
#include "engine/scene/zoNode.h"

namespace zo {

void NodeGroup::Save(SffWriter&)
{
    throw x::Exception(u"don't NodeGroup::Save implement!");
}

bool NodeGroup::CollideWith(ce::Object* other, NodeIntersectInfo* info)
{
    if (!other)
        return false;
    bool hit = false;
    for (const x::H<Node>& node : nodes) {
        // The call stands before ||, so an earlier hit can't short-circuit it away.
        if (node)
            hit = node->CollideWith(other, info) || hit;
    }
    return hit;
}

void NodeGroup::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"NodeGroup", &x::NewObject<NodeGroup>);
    cls.AddChildHandleList(u"nodes", &NodeGroup::nodes);
}

} // namespace zo
