#pragma once
#include "base/xBox.h"
#include "base/xMatrix.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/collision/ceIntersect.h"
#include "engine/scene/collision/ceMesh.h"

namespace ce {

// The normals of a contact. Each object's points are mapped by its own frame before
// they are compared; identity frames compare both in world space.
struct ContactInfo {
    x::Matrix4x4 frameA = x::Matrix4x4::Identity;
    x::Matrix4x4 frameB = x::Matrix4x4::Identity;
    Vector3 normalA;   // unit, from B towards A: the way A moves to separate
    Vector3 normalB;   // -normalA
};

// The caller's push: along directionB (normalised on a copy), the overlap plus margin.
struct ResolveParams {
    Vector3 directionA;
    Vector3 directionB;
    float margin = 0;
};

// What one resolution pass has found so far: the displacements of A and B and their
// bounds moved with them. The triangle routines see the objects where earlier pushes of
// the same pass put them.
struct ResolveState {
    Vector3 offsetA;
    Vector3 offsetB;
    x::Box_<float> boundsA;
    x::Box_<float> boundsB;
};

// False, leaving the normals, when the axis is not one of the pair's kinds or a triangle
// position is not one of the mesh's world triangles.
bool GetInfoBoxBox(const IntersectInfo& info, ContactInfo& contact);
bool GetInfoBoxMesh(const IntersectInfo& info, ContactInfo& contact);
bool GetInfoMeshMesh(const IntersectInfo& info, ContactInfo& contact);

// Moves the sliding boxes at once; true only when at least one of them moved.
bool ResolveBoxBox(Box& a, Box& b, const ResolveParams& params);
// True when the triangles overlap, pushed or not; the push goes into the state.
bool ResolveTriangleTriangle(const Mesh& a, int32_t i, const Mesh& b, int32_t j, ResolveState& state,
                             const ResolveParams& params);
// The box is A and the mesh B in the state.
bool ResolveBoxTriangle(const Box& box, const Mesh& mesh, int32_t i, ResolveState& state, const ResolveParams& params);

} // namespace ce
