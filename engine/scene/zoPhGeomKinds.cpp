#include "engine/scene/zoPhGeomKinds.h"

namespace zo {

void PhSphere::DescribeClass(x::StdClass& cls) { cls.Register(u"PhSphere", &x::NewObject<PhSphere>); }
void PhBox::DescribeClass(x::StdClass& cls) { cls.Register(u"PhBox", &x::NewObject<PhBox>); }
// Object files and scene files know the capped cylinder by this name only.
void PhCCylinder::DescribeClass(x::StdClass& cls) { cls.Register(u"PhCappedCylinder", &x::NewObject<PhCCylinder>); }
void PhCylinder::DescribeClass(x::StdClass& cls) { cls.Register(u"PhCylinder", &x::NewObject<PhCylinder>); }
void PhRay::DescribeClass(x::StdClass& cls) { cls.Register(u"PhRay", &x::NewObject<PhRay>); }
void PhTriangleMesh::DescribeClass(x::StdClass& cls) { cls.Register(u"PhTriangleMesh", &x::NewObject<PhTriangleMesh>); }
void PhGeomTransform::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PhGeomTransform", &x::NewObject<PhGeomTransform>);
}

void PhGeomTransform::SetGeom(PhGeom* geometry)
{
    if (geom_.GetPtr() != geometry)
        geom_ = geometry;
}

} // namespace zo
