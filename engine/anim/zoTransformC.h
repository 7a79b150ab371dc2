#pragma once
#include "engine/anim/zoSingleAnimationC.h"

namespace zo {

// The elementary transforms of the composed controller, each from one control: chunks
// 903 to 906, the control's binary form and the close id.

// The value as the translation row.
class PositionC : public SingleAnimationC<x::Vector3_<float>> {
public:
    void Load(SffReader& reader) override;
    void Save(SffWriter& writer) override;
    void Reset() override;   // offset (0, 0, 0)
    x::Matrix4x4 GetMatrix() override;
    x::ManipulatedObject* Clone() const override { return x::CloneObject(this); }
};

// The value's angles (radians): a point turns about X, then Y, then Z (fixed axes).
class RotationC : public SingleAnimationC<x::Vector3_<float>> {
public:
    void Load(SffReader& reader) override;
    void Save(SffWriter& writer) override;
    void Reset() override;   // offset (0, 0, 0)
    x::Matrix4x4 GetMatrix() override;
    x::ManipulatedObject* Clone() const override { return x::CloneObject(this); }
};

// The rotation of the value's quaternion.
class QuatRotationC : public SingleAnimationC<x::Quat> {
public:
    void Load(SffReader& reader) override;
    void Save(SffWriter& writer) override;
    void Reset() override;   // offset (0, 0, 0, 1)
    x::Matrix4x4 GetMatrix() override;
    x::ManipulatedObject* Clone() const override { return x::CloneObject(this); }
};

// The value's factors on the diagonal.
class ScaleC : public SingleAnimationC<x::Vector3_<float>> {
public:
    void Load(SffReader& reader) override;
    void Save(SffWriter& writer) override;
    void Reset() override;   // offset (1, 1, 1)
    x::Matrix4x4 GetMatrix() override;
    x::ManipulatedObject* Clone() const override { return x::CloneObject(this); }
};

} // namespace zo
