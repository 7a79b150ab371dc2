#pragma once

namespace zo {

// The 2D layers place everything on a virtual screen of 640 by 480 units, whatever the
// device's resolution; the default viewport covers it.
constexpr float kVirtualScreenWidth = 640;
constexpr float kVirtualScreenHeight = 480;

} // namespace zo
