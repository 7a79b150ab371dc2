#pragma once
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/zoPhGeom.h"

namespace zo {

// The controller of a node bound to a rigid body: a constant matrix that changes only
// when it is set, the geometry of the body the node stands for, and the matrix the node
// had before it was bound. A clone is a plain MatrixC: a copied node loses the geometry.
class PhysicsObjMatrixControl : public x::ImplementType<PhysicsObjMatrixControl, MatrixC> {
public:
    static void DescribeClass(x::StdClass& cls);

    // Chunk 908 after its id: the geometry's class name and its parameters, the matrix,
    // the close id. A class that is no geometry leaves geom empty and its parameters
    // unread; the reading then normally ends at the missing close id.
    void Load(SffReader& reader) override;
    // A bound node follows its body: it counts as moving.
    bool IsStatic() const override { return false; }

    virtual PhGeom* GetGeom() const;
    void SetGeom(PhGeom* geometry);

    const x::Matrix4x4& GetBindMatrix() const { return bindMatrix_; }
    void SetBindMatrix(const x::Matrix4x4& matrix) { bindMatrix_ = matrix; }

private:
    x::Matrix4x4 bindMatrix_;
    x::H<PhGeom> geom_;
};

} // namespace zo
