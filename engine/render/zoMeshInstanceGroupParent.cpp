/*
 * Holds the process-wide instance maker, null until one is set, and moves a parent's world matrix
 * by writing its translation row alone.
 */
#include "engine/render/zoMeshInstanceGroupParent.h"

namespace zo {

namespace {
MeshInstanceMaker gMaker = nullptr;
} // namespace

void MeshInstanceGroupParent::SetTranslation(const x::Vector3_<float>& position)
{
    matrix_.m[3][0] = position.x;
    matrix_.m[3][1] = position.y;
    matrix_.m[3][2] = position.z;
}

MeshInstanceMaker GetMeshInstanceMaker() { return gMaker; }

void SetMeshInstanceMaker(MeshInstanceMaker maker) { gMaker = maker; }

} // namespace zo
