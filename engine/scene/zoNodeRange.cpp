/*
 * Decides whether a point lies within a distance band around the current camera, and writes that
 * band to a scene file.
 */
#include "engine/scene/zoNodeRange.h"

#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoCamera.h"

#include <cmath>

namespace zo {

bool NodeRange::IsInRange(const x::Vector3_<float>& point) const
{
    Camera* camera = Camera::current.Get();
    if (!camera)
        return false;
    const x::Vector3_<float> d = point - camera->GetEye();
    // Comparing squares avoids a root. With 100 and 400 kept, distance 10 is in and 20 is out, so
    // two adjoining ranges never both hold.
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    return min <= d2 && d2 < max;
}

void NodeRange::Save(SffWriter& writer) const
{
    writer.OpenChunk(VisibleRangeID);
    // A negative kept value (only the reflected properties can make one) has no distance.
    writer.GetStream() << std::sqrt(std::max(min, 0.0f)) << std::sqrt(std::max(max, 0.0f));
    writer.CloseChunk();
}

void NodeRange::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"NodeRange", &x::NewObject<NodeRange>);
    cls.AddPublicProperty(u"min", &NodeRange::min);
    cls.AddPublicProperty(u"max", &NodeRange::max);
}

} // namespace zo
