/*
 * Derives a box's world centre, half axes, unit axes, inverse matrix and bounds from its local
 * centre, half sizes and matrix, and turns the box into twelve triangles in local or world space.
 * The setters and Load only clear validData, so the derived fields stay stale until UpdateData
 * runs, which the intersection code triggers on demand. Translate instead patches the world centre
 * and the inverse in place.
 */
#include "engine/scene/collision/ceBox.h"

#include "base/xClone.h"
#include "base/xMathStream.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"

#include <cmath>

namespace ce {

namespace {

// Indexes the corners in the order Corners writes them, two triangles per face. The winding makes
// the cross product of the first two edges point outwards: 0, 1, 2 runs along +y and then +x,
// which gives -z, the side those corners lie on.
constexpr int kBoxTriangles[12][3] = {{0, 1, 2}, {0, 2, 3}, {7, 6, 5}, {7, 5, 4}, {4, 5, 1}, {4, 1, 0},
                                      {3, 2, 6}, {3, 6, 7}, {1, 5, 6}, {1, 6, 2}, {4, 0, 3}, {4, 3, 7}};

void Corners(Vector3 (&out)[8], const Vector3& c, const Vector3& ax, const Vector3& ay, const Vector3& az)
{
    out[0] = c - ax - ay - az;
    out[1] = c - ax + ay - az;
    out[2] = c + ax + ay - az;
    out[3] = c + ax - ay - az;
    out[4] = c - ax - ay + az;
    out[5] = c - ax + ay + az;
    out[6] = c + ax + ay + az;
    out[7] = c + ax - ay + az;
}

} // namespace

void Box::UpdateData()
{
    validData = true;
    matrix.GetInverse(inverseMatrix);
    worldHalfAxis[0] = matrix.TransformAxis(halfSize.x, 0);
    worldHalfAxis[1] = matrix.TransformAxis(halfSize.y, 1);
    worldHalfAxis[2] = matrix.TransformAxis(halfSize.z, 2);
    x::Matrix4x4::TransformPoint(worldCenter, center, matrix);
    for (int k = 0; k < 3; ++k) {
        worldExtent[k] = worldHalfAxis[k].Length();
        worldAxis[k] = {matrix.m[k][0], matrix.m[k][1], matrix.m[k][2]};
        worldAxis[k].Normalize();
    }
    x::Matrix4x4::TransformDirection(localVelocity, velocity, inverseMatrix);
    // On each world axis the bounds reach as far as the absolute half axes add up: (1.4, 1.4, 0),
    // (-0.7, 0.7, 0) and (0, 0, 1) give r = (2.1, 2.1, 1).
    const Vector3 r{std::fabs(worldHalfAxis[0].x) + std::fabs(worldHalfAxis[1].x) + std::fabs(worldHalfAxis[2].x),
                    std::fabs(worldHalfAxis[0].y) + std::fabs(worldHalfAxis[1].y) + std::fabs(worldHalfAxis[2].y),
                    std::fabs(worldHalfAxis[0].z) + std::fabs(worldHalfAxis[1].z) + std::fabs(worldHalfAxis[2].z)};
    aabb = {worldCenter - r, worldCenter + r};
}

void Box::Translate(const Vector3& v)
{
    if (v.IsNearZero())
        return;
    Object::Translate(v);
    worldCenter += v;
    // The segment tests map through the inverse: it must see the box where it now is.
    for (int j = 0; j < 3; ++j)
        inverseMatrix.m[3][j] -= v.x * inverseMatrix.m[0][j] + v.y * inverseMatrix.m[1][j] + v.z * inverseMatrix.m[2][j];
}

void Box::GetWorldTriangles(std::vector<Triangle>& out)
{
    // Runs even when validData is set, so a centre or half size written straight to the public
    // fields is picked up.
    UpdateData();
    Vector3 corner[8];
    Corners(corner, worldCenter, worldHalfAxis[0], worldHalfAxis[1], worldHalfAxis[2]);
    out.resize(12);
    for (int i = 0; i < 12; ++i) {
        for (int k = 0; k < 3; ++k)
            out[i].vertex[k] = corner[kBoxTriangles[i][k]];
        out[i].UpdateEdges();
    }
}

void Box::GetLocalTriangles(std::vector<LocalTriangle>& out)
{
    Vector3 corner[8];
    Corners(corner, center, {halfSize.x, 0, 0}, {0, halfSize.y, 0}, {0, 0, halfSize.z});
    out.resize(12);
    for (int i = 0; i < 12; ++i)
        for (int k = 0; k < 3; ++k)
            out[i].vertex[k] = corner[kBoxTriangles[i][k]];
}

void Box::Save(zo::SffWriter& writer)
{
    writer.OpenChunk(zo::CollisionID);
    writer.GetStream() << int32_t(BoxKind) << center << halfSize;
    writer.CloseChunk();
}

void Box::Load(zo::SffReader& reader)
{
    // Six floats; the kind that Save writes before them has already been consumed by LoadCollider
    // to choose the class.
    reader.ExpectBytes(24);
    reader.GetStream() >> center >> halfSize;
    matrix = x::Matrix4x4::Identity;
    validData = false;
}

void Box::SetHalfSize(const Vector3& v)
{
    halfSize = v;
    validData = false;
}

void Box::SetCenter(const Vector3& v)
{
    center = v;
    validData = false;
}

x::ManipulatedObject* Box::Clone() const
{
    return x::CloneObject(this);
}

void Box::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ceBox", &x::NewObject<Box>);
    cls.AddPublicProperty(u"center", &Box::center);
    cls.AddPublicProperty(u"halfSize", &Box::halfSize);
}

} // namespace ce
