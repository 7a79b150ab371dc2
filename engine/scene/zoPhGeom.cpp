/*
 * Implements the parts of the shape base and the shape group that live outside the header: the
 * node link, range-checked child access and the property names.
 */
#include "engine/scene/zoPhGeom.h"

#include "engine/scene/zoNode.h"

namespace zo {

void PhGeom::SetNode(Node* node)
{
    node_ = node;
}

Node* PhGeom::GetNode() const { return node_.Get(); }

void PhGeom::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PhGeom", &x::NewObject<PhGeom>);
    cls.AddPublicProperty(u"BodyName", &PhGeom::bodyName);
    cls.AddPublicProperty(u"Name", &PhGeom::name);
}

PhGeom* PhGeomGroup::GetChild(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= childs.size())
        return nullptr;
    return childs[static_cast<size_t>(index)].GetPtr();
}

// Null is ignored. The base SetContainer keeps nothing, so only a shape that overrides it
// remembers the group.
void PhGeomGroup::Join(PhGeom* geometry)
{
    if (geometry)
        geometry->SetContainer(this);
}

void PhGeomGroup::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PhGeomGroup", &x::NewObject<PhGeomGroup>);
    cls.AddChildHandleList(u"childs", &PhGeomGroup::childs);
}

} // namespace zo
