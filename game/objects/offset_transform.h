#pragma once
#include "base/xClassBuilder.h"
#include "base/xMatrix.h"
#include "base/xVector.h"

namespace g {

// An actor's fixed offset of its skeleton: turned about X, Y and then Z by Angle (in
// degrees), moved to Position and scaled by Scale, scale applied first.
class OffsetTransform : public x::ImplementType<OffsetTransform> {
public:
    // Makes the matrix from the values read.
    void OnLoaded() override;
    const x::Matrix4x4& GetMatrix() const { return matrix_; }

    static void DescribeClass(x::StdClass& cls);

    x::Vector3_<float> Angle{0, 0, 0};
    x::Vector3_<float> Position{0, 0, 0};
    x::Vector3_<float> Scale{1, 1, 1};

private:
    x::Matrix4x4 matrix_;
};

} // namespace g
