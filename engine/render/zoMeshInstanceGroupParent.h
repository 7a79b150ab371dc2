#pragma once
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"

namespace zo {

class Material;
class RenderQueueElement;

// What a mesh instance asks of its parent: the world matrix it is drawn with.
class MeshInstanceParent {
public:
    virtual ~MeshInstanceParent() = default;
    virtual const x::Matrix4x4& GetWorldMatrix() const = 0;
};

// Places the mesh instance a dynamic texture renders: at the middle of the objects the
// texture is made for.
class MeshInstanceGroupParent : public x::RefCount, public MeshInstanceParent {
public:
    const x::Matrix4x4& GetWorldMatrix() const override { return matrix_; }
    void SetTranslation(const x::Vector3_<float>& position);

private:
    x::Matrix4x4 matrix_;
};

// The scene makes mesh instances: a new one with the material and an empty mesh
// manager, attached to the parent. Null while no scene offers them.
using MeshInstanceMaker = x::H<RenderQueueElement> (*)(Material* material, MeshInstanceParent* parent);
MeshInstanceMaker GetMeshInstanceMaker();
void SetMeshInstanceMaker(MeshInstanceMaker maker);

} // namespace zo
