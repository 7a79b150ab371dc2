#pragma once
#include "base/xClassBuilder.h"
#include "base/xMatrix.h"
#include "base/xVector.h"

#include <cstdint>

namespace zo {

// Turns the current camera into the views a dynamic texture renders, one face at a time,
// and gives the camera back afterwards.
class CameraGenerator : public x::ImplementType<CameraGenerator> {
public:
    static void DescribeClass(x::StdClass& cls);

    virtual void Begin(const x::Vector3_<float>& position) = 0;
    virtual void SetFace(int32_t face) = 0;
    virtual void End() = 0;
};

// The six 90-degree square views of a cube map from one point, in the cube's face order
// (+X, -X, +Y, -Y, +Z, -Z).
class CubemapCameraGenerator : public x::ImplementType<CubemapCameraGenerator, CameraGenerator> {
public:
    static constexpr float kFieldOfView = 1.5707964f;
    static constexpr float kNear = 0.1f;
    static constexpr float kFar = 10000.0f;

    static void DescribeClass(x::StdClass& cls);

    // Saves the current camera's matrices.
    void Begin(const x::Vector3_<float>& position) override;
    void SetFace(int32_t face) override;
    void End() override;

private:
    x::Vector3_<float> position_{0, 0, 0};
    x::Matrix4x4 savedView_;
    x::Matrix4x4 savedProjection_;
};

} // namespace zo
