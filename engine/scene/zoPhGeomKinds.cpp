/*
 * Reads, writes and debug-draws the parameter blocks of the concrete collision shapes. Loading
 * passes values from the stream to virtual setters and saving asks the virtual getters, so a
 * derived class that stores them needs no stream code of its own. Drawing goes to the debug panel,
 * when there is one, under the matrix from ShapeMatrix. The triangle mesh instead keeps its arrays
 * itself, and the transform only forwards drawing to the geometry it wraps.
 */
#include "engine/scene/zoPhGeomKinds.h"

#include "base/xColor.h"
#include "base/xStr.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoPhysicsBody.h"

namespace zo {

namespace {

// The debug shapes are white and see-through.
const x::Color4_<float> kShapeColour(1, 1, 1, 0);

// Sizes of one item in the stream, used to check a count against the bytes left.
constexpr uint32_t kVertexBytes = 3 * 4;
constexpr uint32_t kTriangleBytes = 3 * 4;

// The geometry's own matrix, under the parent's when there is one.
x::Matrix4x4 ShapeMatrix(const PhGeom& geom, const x::Matrix4x4* parent)
{
    // The own matrix stands on the left, so it applies within the parent's frame. A shape with the
    // base's identity matrix ends up with the parent's matrix unchanged.
    x::Matrix4x4 matrix;
    geom.GetTransform(matrix);
    if (parent)
        matrix = matrix * *parent;
    return matrix;
}

float ReadFloat(x::Stream& in)
{
    float value = 0;
    in >> value;
    return value;
}

// A mesh count: nothing for 0 or less; more items than the remaining bytes hold fail
// before anything is allocated.
uint32_t ReadMeshCount(SffReader& reader, uint32_t bytesPerItem)
{
    reader.ExpectBytes(4);
    int32_t count = 0;
    reader.GetStream() >> count;
    if (count <= 0)
        return 0;
    // Multiplied in 64 bits: 357913942 items of 12 bytes are 4294967304 bytes, which would wrap to
    // 8 in 32 bits and pass the check.
    if (uint64_t(count) * bytesPerItem > reader.GetStream().Remaining())
        reader.ThrowChunkError(u"Invalid count " + x::IntToStr(count));
    return static_cast<uint32_t>(count);
}

} // namespace

void PhSphere::Load(SffReader& reader)
{
    reader.ExpectBytes(4);
    // The value is taken from the stream even when the setter keeps nothing, so that reading goes
    // on behind the block.
    SetRadius(ReadFloat(reader.GetStream()));
}

void PhSphere::Save(SffWriter& writer) { writer.GetStream() << GetRadius(); }

void PhSphere::DebugDraw(const x::Matrix4x4* parent)
{
    if (DebugPanel* panel = GetDebugPanel())
        panel->AddSphere(GetRadius(), ShapeMatrix(*this, parent), kShapeColour);
}

void PhSphere::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PhSphere", &x::NewObject<PhSphere>);
    cls.AddProtectedProperty(u"Radius", &PhSphere::GetRadius, &PhSphere::SetRadius);
}

void PhBox::Load(SffReader& reader)
{
    reader.ExpectBytes(3 * 4);
    x::Stream& in = reader.GetStream();
    // Separate statements fix the order of the reads. The floats 1, 2, 3 become z = 1, x = 2, y =
    // 3, so the vector is (2, 3, 1); Save writes it back as 1, 2, 3.
    const float z = ReadFloat(in);
    const float x = ReadFloat(in);
    const float y = ReadFloat(in);
    SetHalfsize({x, y, z});
}

void PhBox::Save(SffWriter& writer)
{
    const x::Vector3_<float> half = GetHalfsize();
    writer.GetStream() << half.z << half.x << half.y;
}

void PhBox::DebugDraw(const x::Matrix4x4* parent)
{
    // The panel's box size is the half extents: it scales its unit box by them.
    if (DebugPanel* panel = GetDebugPanel())
        panel->AddBox(GetHalfsize(), ShapeMatrix(*this, parent), kShapeColour);
}

void PhBox::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PhBox", &x::NewObject<PhBox>);
    cls.AddProtectedProperty(u"Halfsize", &PhBox::GetHalfsize, &PhBox::SetHalfsize);
}

template <class T>
void PhCylinderShape<T>::Load(SffReader& reader)
{
    reader.ExpectBytes(2 * 4);
    x::Stream& in = reader.GetStream();
    const float radius = ReadFloat(in);
    const float length = ReadFloat(in);
    SetRadius(radius);
    SetLength(length);
}

template <class T>
void PhCylinderShape<T>::Save(SffWriter& writer)
{
    writer.GetStream() << GetRadius() << GetLength();
}

template <class T>
void PhCylinderShape<T>::DebugDraw(const x::Matrix4x4* parent)
{
    if (DebugPanel* panel = GetDebugPanel())
        panel->AddCylinder(GetRadius(), GetLength(), ShapeMatrix(*this, parent), kShapeColour);
}

template <class T>
void PhCylinderShape<T>::DescribeCylinder(x::StdClass& cls, const std::u16string& name)
{
    cls.Register(name, &x::NewObject<T>);
    cls.AddProtectedProperty(u"Radius", &PhCylinderShape::GetRadius, &PhCylinderShape::SetRadius);
    cls.AddProtectedProperty(u"Length", &PhCylinderShape::GetLength, &PhCylinderShape::SetLength);
}

// The member definitions are in this source file, so each shape built on the template needs its
// instantiation here to link.
template class PhCylinderShape<PhCCylinder>;
template class PhCylinderShape<PhCylinder>;

void PhCCylinder::DescribeClass(x::StdClass& cls) { DescribeCylinder(cls, u"PhCappedCylinder"); }

void PhCylinder::DescribeClass(x::StdClass& cls) { DescribeCylinder(cls, u"PhCylinder"); }

void PhRay::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PhRay", &x::NewObject<PhRay>);
    cls.AddProtectedProperty(u"Start", &PhRay::GetStart, &PhRay::SetStart);
    cls.AddProtectedProperty(u"Dir", &PhRay::GetDir, &PhRay::SetDir);
    cls.AddProtectedProperty(u"Length", &PhRay::GetLength, &PhRay::SetLength);
}

void PhTriangleMesh::Load(SffReader& reader)
{
    x::Stream& in = reader.GetStream();
    // Read into local arrays, so that a failure further on leaves the members untouched.
    // ReadMeshCount has already made sure that the bytes for all items are there.
    std::vector<x::Vector3_<float>> vertices(ReadMeshCount(reader, kVertexBytes));
    for (x::Vector3_<float>& vertex : vertices)
        in >> vertex.x >> vertex.y >> vertex.z;
    std::vector<Triangle> triangles(ReadMeshCount(reader, kTriangleBytes));
    for (Triangle& triangle : triangles)
        for (uint32_t& index : triangle) {
            in >> index;
            // With 4 vertices, 0 to 3 are valid and 4 fails; with no vertices, any triangle fails.
            if (index >= vertices.size())
                reader.ThrowChunkError(u"Invalid vertex index " + x::UIntToString(index));
        }
    // Reached only when both arrays were read and checked, so vertices and triangles always change
    // together.
    vertices_.swap(vertices);
    triangles_.swap(triangles);
}

void PhTriangleMesh::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PhTriangleMesh", &x::NewObject<PhTriangleMesh>);
}

PhGeomTransform::~PhGeomTransform() = default;

void PhGeomTransform::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PhGeomTransform", &x::NewObject<PhGeomTransform>);
}

void PhGeomTransform::DebugDraw(const x::Matrix4x4* parent)
{
    if (!GetDebugPanel() || !geom_)
        return;
    // The wrapped geometry takes this matrix as its parent, so nested transforms multiply up from
    // the inside out. It is a local, valid only during the call.
    const x::Matrix4x4 matrix = ShapeMatrix(*this, parent);
    geom_->DebugDraw(&matrix);
}

void PhGeomTransform::SetBody(PhysicsBody* body) { body_ = body; }

PhysicsBody* PhGeomTransform::GetBody() const { return body_.Get(); }

// The wrapped geometry is held by a strong handle, unlike the body; null lets it go.
void PhGeomTransform::SetGeom(PhGeom* geometry)
{
    if (geom_.GetPtr() != geometry)
        geom_ = geometry;
}

} // namespace zo
