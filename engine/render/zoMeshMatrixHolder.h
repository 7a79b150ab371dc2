#pragma once
#include "base/xMatrix.h"

#include <cstdint>

namespace zo {

// The matrices of the thing a mesh draws: index 0 is the world matrix, for skinned
// meshes the index is a bone number. Commit applies the per-instance effect parameters
// after the matrices were set and before the draw.
class IMatrixHolder {
public:
    virtual ~IMatrixHolder() = default;
    virtual void GetMatrix(int32_t index, x::Matrix4x4& out) = 0;
    virtual void Commit() = 0;
};

} // namespace zo
