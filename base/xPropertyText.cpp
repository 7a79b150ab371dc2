#include "base/xPropertyText.h"

#include "base/xFormat.h"

namespace x {

std::u16string DoubleToStr(double value)
{
    // The formatter grows its text as needed: 1e300 writes all its digits.
    return FormatString(u"%f", value);
}

} // namespace x
