#pragma once
#include "engine/scene/collision/ceContact.h"

namespace ce {

// Pushes two colliders that overlap now apart: the pairs of boxes and triangles that
// overlap add to a displacement of each sliding object, and both objects are moved by
// theirs at the end. True when any pair overlapped.
bool Resolve(Object* a, Object* b, ResolveParams* params);

} // namespace ce
