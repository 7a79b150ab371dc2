#pragma once
#include "base/xBox.h"
#include "base/xClassBuilder.h"
#include "base/xMatrix.h"
#include "engine/scene/collision/ceTriangle.h"

#include <vector>

namespace zo {
class SffReader;
class SffWriter;
} // namespace zo

namespace ce {

// A collider: its shape in local space, a local-to-world matrix and a velocity. The
// world data is derived lazily: every change clears validData, every query refreshes an
// object whose data is not valid.
class Object : public x::ImplementType<Object> {
public:
    enum Kind { BoxKind = 0, MeshKind = 1, PlainKind = 2 };

    bool needResolve = true;
    bool allowSliding = false;
    Vector3 velocity;
    x::Matrix4x4 matrix;
    x::Box_<float> aabb;
    bool validData = false;

    virtual void BuildTree() {}
    virtual void GetWorldTriangles(std::vector<Triangle>& out) { (void)out; }
    virtual void GetLocalTriangles(std::vector<LocalTriangle>& out) { (void)out; }
    // Moves the matrix and the bounds; the derived data moves with them, still valid.
    virtual void Translate(const Vector3& v);
    // The whole chunk: id, payload, close id.
    virtual void Save(zo::SffWriter& writer) { (void)writer; }
    // The payload after the collision type; the caller reads the close id.
    virtual void Load(zo::SffReader& reader) { (void)reader; }
    virtual void UpdateData() { validData = true; }
    virtual int GetSurfaceId(int triangle) const { (void)triangle; return -1; }
    virtual int GetKind() const { return PlainKind; }
    virtual bool FindClosestPoint(const Vector3& point, float& maxDistance, Vector3& closest)
    {
        (void)point, (void)maxDistance, (void)closest;
        return false;
    }

    x::Box_<float> GetBounds();
    x::Box_<float> GetSweptBounds(float time);

    x::ManipulatedObject* Clone() const override;
    static void DescribeClass(x::StdClass& cls);
};

} // namespace ce
