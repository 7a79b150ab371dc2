#pragma once
#include "engine/anim/zoSingleAnimationC.h"
#include "engine/spline/zoSpline.h"

namespace zo {

// Places a node on a path: the control's value is the fraction of the path's length
// (0 the start, 1 the end), and with flag bit 0 one axis follows the path. The 3D
// curve of the file is sampled into a spline once, when the constraint is loaded;
// copies share the curve and the spline. Chunk 907: flags, the curve kind, the curve's
// own form when the kind makes one, the float control, the close id.
class PathConstraintC : public SingleAnimationC<float> {
public:
    static constexpr int32_t kOrient = 1;
    static constexpr float kEpsilon = 0.1f;   // the tolerance paths are sampled with

    void Load(SffReader& reader) override;
    void Save(SffWriter& writer) override;
    void Reset() override;   // offset 0 and flags 0
    // The identity without a spline. The axis that follows the path, by (flags >> 1) & 3:
    // X for 0 and 3, Z for 1, Y for 2.
    x::Matrix4x4 GetMatrix() override;
    x::ManipulatedObject* Clone() const override { return x::CloneObject(this); }

    // The curve and its kind; the spline is not rebuilt.
    void SetCurve(const x::H<Anim<x::Vector3_<float>>>& curve);
    void SetFlags(int32_t flags) { flags_ = flags; }
    int32_t GetFlags() const { return flags_; }
    int32_t GetCurveKind() const { return curveKind_; }
    Anim<x::Vector3_<float>>* GetCurve() const { return curve_.GetPtr(); }
    Spline* GetSpline() const { return spline_.GetPtr(); }

private:
    x::H<Anim<x::Vector3_<float>>> curve_;
    int32_t flags_ = 0;
    x::H<Spline> spline_;
    int32_t curveKind_ = kAnimNone;
};

} // namespace zo
