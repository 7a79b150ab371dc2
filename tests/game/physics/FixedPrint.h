#pragma once
#include "game/physics/fixed.h"

#include <ostream>

namespace g {

// Failure messages show the raw words.
inline void PrintTo(Fixed v, std::ostream* os) { *os << v.raw; }
inline void PrintTo(WideFixed v, std::ostream* os) { *os << v.raw; }
inline void PrintTo(const FixedVector& v, std::ostream* os) { *os << '(' << v.x.raw << ", " << v.y.raw << ", " << v.z.raw << ')'; }

} // namespace g
