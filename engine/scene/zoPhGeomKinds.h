#pragma once
#include "engine/scene/zoPhGeom.h"

namespace zo {

// The shapes of the physics description, creatable by class name. Their parameters and
// payloads belong to the rigid-body description that binds them.
#define ZO_PH_GEOM_KIND(Class)                                                                                         \
    class Class : public x::ImplementType<Class, PhGeom> {                                                             \
    public:                                                                                                            \
        static void DescribeClass(x::StdClass& cls);                                                                   \
    };

ZO_PH_GEOM_KIND(PhSphere)
ZO_PH_GEOM_KIND(PhBox)
ZO_PH_GEOM_KIND(PhCCylinder)
ZO_PH_GEOM_KIND(PhCylinder)
ZO_PH_GEOM_KIND(PhRay)
ZO_PH_GEOM_KIND(PhTriangleMesh)
#undef ZO_PH_GEOM_KIND

// Places another geometry relative to its body.
class PhGeomTransform : public x::ImplementType<PhGeomTransform, PhGeom> {
public:
    static void DescribeClass(x::StdClass& cls);

    virtual void SetGeom(PhGeom* geometry);
    virtual PhGeom* GetGeom() const { return geom_.GetPtr(); }

private:
    x::H<PhGeom> geom_;
};

} // namespace zo
