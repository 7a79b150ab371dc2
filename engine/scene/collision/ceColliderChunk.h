#pragma once
#include "base/xSmartPtr.h"
#include "engine/scene/collision/ceObject.h"

namespace zo {
class SffReader;
} // namespace zo

namespace ce {

// The collider of the chunk whose id the reader has just read (1400 or 1401), read up
// to and with its close id; a collision type other than box or mesh fails with
// "unknown collision type".
x::H<Object> LoadCollider(zo::SffReader& reader);

} // namespace ce
