#pragma once
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/scene/zoPhGeom.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zo {

// The shapes of the physics description, creatable by class name. A scene file's physics
// control holds a shape's parameter block, raw little-endian floats with no framing. No
// simulation keeps the parameters of spheres, boxes and cylinders: their setters keep
// nothing, their getters report zero, and their debug shapes have no size.
class PhSphere : public x::ImplementType<PhSphere, PhGeom> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Load(SffReader& reader) override;   // the radius
    void Save(SffWriter& writer) override;
    void DebugDraw(const x::Matrix4x4* parent) override;

    virtual void SetRadius(float radius) { (void)radius; }
    virtual float GetRadius() const { return 0; }
};

class PhBox : public x::ImplementType<PhBox, PhGeom> {
public:
    static void DescribeClass(x::StdClass& cls);

    // The half extents along z, then x, then y, both ways.
    void Load(SffReader& reader) override;
    void Save(SffWriter& writer) override;
    void DebugDraw(const x::Matrix4x4* parent) override;

    virtual void SetHalfsize(const x::Vector3_<float>& halfsize) { (void)halfsize; }
    virtual x::Vector3_<float> GetHalfsize() const { return {0, 0, 0}; }
};

// The capped cylinder and the plain one behave alike.
template <class T>
class PhCylinderShape : public x::ImplementType<T, PhGeom> {
public:
    void Load(SffReader& reader) override;   // the radius, then the length
    void Save(SffWriter& writer) override;
    void DebugDraw(const x::Matrix4x4* parent) override;

    virtual void SetRadius(float radius) { (void)radius; }
    virtual float GetRadius() const { return 0; }
    virtual void SetLength(float length) { (void)length; }
    virtual float GetLength() const { return 0; }

protected:
    static void DescribeCylinder(x::StdClass& cls, const std::u16string& name);
};

// Files know it as "PhCappedCylinder" only.
class PhCCylinder : public PhCylinderShape<PhCCylinder> {
public:
    static void DescribeClass(x::StdClass& cls);
};

class PhCylinder : public PhCylinderShape<PhCylinder> {
public:
    static void DescribeClass(x::StdClass& cls);
};

// A ray keeps what it is given; it has no parameter block and no debug shape.
class PhRay : public x::ImplementType<PhRay, PhGeom> {
public:
    static void DescribeClass(x::StdClass& cls);

    virtual void SetLength(float length) { length_ = length; }
    virtual void SetStart(const x::Vector3_<float>& start) { start_ = start; }
    virtual void SetDir(const x::Vector3_<float>& direction) { direction_ = direction; }
    virtual float GetLength() const { return length_; }
    virtual x::Vector3_<float> GetStart() const { return start_; }
    virtual x::Vector3_<float> GetDir() const { return direction_; }

private:
    x::Vector3_<float> start_{0, 0, 0};
    x::Vector3_<float> direction_{0, 0, 0};
    float length_ = 0;
};

// Vertices and the triangles over them, as the parameter block gives them; it saves
// nothing and draws nothing.
class PhTriangleMesh : public x::ImplementType<PhTriangleMesh, PhGeom> {
public:
    using Triangle = std::array<uint32_t, 3>;

    static void DescribeClass(x::StdClass& cls);

    // An int32 vertex count and the vertices (three floats each), an int32 triangle
    // count and the triangles (three 32-bit vertex indices each). A count of 0 or less
    // reads nothing. A count beyond the bytes that remain, or an index past the vertices,
    // fails in the reader's form and leaves the arrays of an earlier load.
    void Load(SffReader& reader) override;

    int32_t GetVertexCount() const { return static_cast<int32_t>(vertices_.size()); }
    int32_t GetTriangleCount() const { return static_cast<int32_t>(triangles_.size()); }
    const std::vector<x::Vector3_<float>>& GetVertices() const { return vertices_; }
    const std::vector<Triangle>& GetTriangles() const { return triangles_; }

private:
    std::vector<x::Vector3_<float>> vertices_;
    std::vector<Triangle> triangles_;
};

// Places another geometry relative to its body. It draws no shape of its own: it draws
// the wrapped geometry under its own matrix.
class PhGeomTransform : public x::ImplementType<PhGeomTransform, PhGeom> {
public:
    PhGeomTransform() = default;
    PhGeomTransform(const PhGeomTransform&) = delete;
    PhGeomTransform& operator=(const PhGeomTransform&) = delete;
    ~PhGeomTransform() override;   // out of line: the body's class is complete there

    static void DescribeClass(x::StdClass& cls);

    void DebugDraw(const x::Matrix4x4* parent) override;
    // Kept weakly, so that the binding can place the wrapped geometry relative to it.
    void SetBody(PhysicsBody* body) override;
    PhysicsBody* GetBody() const override;

    virtual void SetGeom(PhGeom* geometry);
    virtual PhGeom* GetGeom() const { return geom_.GetPtr(); }

private:
    x::H<PhGeom> geom_;
    x::WH<PhysicsBody> body_;
};

} // namespace zo
