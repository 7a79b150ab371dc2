#pragma once
#include "base/xClassBuilder.h"
#include "base/xVector.h"

namespace zo {

class SffWriter;

// The distances from the camera's eye at which a node is drawn, kept squared.
class NodeRange : public x::ImplementType<NodeRange> {
public:
    x::ManipulatedObject* Clone() const override { return new NodeRange(*this); }

    // min <= d^2 < max; false while there is no camera.
    bool IsInRange(const x::Vector3_<float>& point) const;
    // Chunk 53 with the distances themselves.
    void Save(SffWriter& writer) const;

    static void DescribeClass(x::StdClass& cls);

    float min = 0;
    float max = 0;
};

} // namespace zo
