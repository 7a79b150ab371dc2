/*
 * Turns a failed assertion of the device layer into an exception.
 */
#include "engine/devices/zoGfxCall.h"

#include "base/xFormat.h"

namespace zo {

void ReleaseAssertion(int32_t line)
{
    throw x::Exception(x::FormatString(u"Release Assertion Failed (file = dxGfx, line = %d)\n", line));
}

} // namespace zo
