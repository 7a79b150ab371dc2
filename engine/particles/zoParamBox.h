#pragma once
#include "engine/particles/zoParamObject.h"

namespace zo {

// A box reaching Size either side of the pivot. In the world it stays axis-aligned: the
// transform's rotation does not turn it, its axis lengths scale it.
class ParamBox : public x::ImplementType<ParamBox, ParamObject> {
public:
    ParamBox();

    static void DescribeClass(x::StdClass& cls);

    void RandomPointInVolume(x::Vector3_<float>& out) override;
    // Each of the six faces is equally likely, whatever its area.
    void RandomPointOnSurface(x::Vector3_<float>& out) override;
    // The slab test: the latest entry, when it comes before the earliest exit and lies
    // on the segment; a segment parallel to an axis must lie within that axis' slab.
    bool Intersect(const x::Vector3_<float>& from, const x::Vector3_<float>& to, x::Vector3_<float>& hitPoint,
                   x::Vector3_<float>& hitNormal) override;
    void DebugRender(const x::Color4_<float>& colour) override;
    void UpdateTransform() override;

    const x::Vector3_<float>& GetSize() const { return size_; }
    void SetSize(const x::Vector3_<float>& size);
    const x::Vector3_<float>& GetHalfExtents() const { return half_; }
    const x::Vector3_<float>& GetMin() const { return min_; }
    const x::Vector3_<float>& GetMax() const { return max_; }

private:
    x::Vector3_<float> size_{1, 1, 1};
    x::Vector3_<float> half_{1, 1, 1};
    x::Vector3_<float> min_{-1, -1, -1};
    x::Vector3_<float> max_{1, 1, 1};
};

} // namespace zo
