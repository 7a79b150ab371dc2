/*
 * Registers the order entry with the reflection system, with filename as its public property.
 */
#include "engine/render/zoEffectOrderInfo.h"

namespace zo {

void EffectOrderInfo::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectOrderInfo", &x::NewObject<EffectOrderInfo>);
    cls.AddPublicProperty(u"filename", &EffectOrderInfo::filename);
}

} // namespace zo
