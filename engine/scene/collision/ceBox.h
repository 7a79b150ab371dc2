#pragma once
#include "engine/scene/collision/ceObject.h"

namespace ce {

// An oriented box: a local centre and half sizes, and the world data derived from them.
// The tests take worldAxis as orthonormal; a scale of the matrix lands in worldExtent.
class Box : public x::ImplementType<Box, Object> {
public:
    Vector3 center;
    Vector3 halfSize;
    float worldExtent[3] = {0, 0, 0};
    Vector3 worldCenter;
    Vector3 worldHalfAxis[3];
    Vector3 worldAxis[3];
    Vector3 localVelocity;
    x::Matrix4x4 inverseMatrix;

    void GetWorldTriangles(std::vector<Triangle>& out) override;
    void GetLocalTriangles(std::vector<LocalTriangle>& out) override;
    // Moves below 0.0001 on every axis are ignored.
    void Translate(const Vector3& v) override;
    void Save(zo::SffWriter& writer) override;
    void Load(zo::SffReader& reader) override;
    void UpdateData() override;
    int GetKind() const override { return BoxKind; }

    void SetHalfSize(const Vector3& v);
    void SetCenter(const Vector3& v);

    x::ManipulatedObject* Clone() const override;
    static void DescribeClass(x::StdClass& cls);
};

} // namespace ce
