/*
 * Turns a failed assertion into an exception by default, through a handler pointer that can be
 * replaced.
 */
#include "base/xAssert.h"

#include "base/xException.h"

#include <cstdlib>

namespace x {

void DefaultAssertionHandler(const std::u16string& file, int32_t line, const std::u16string& message)
{
    std::u16string text = u"Debug Assertion Failed (file = " + file + u", line = ";
    // Digits and a minus sign are ASCII, so widening each char to a UTF-16 unit is exact.
    const std::string digits = std::to_string(line);
    text.append(digits.begin(), digits.end());
    text += u")\n";
    text += message;
    throw Exception(text, 0);
}

AssertionHandlerFunc AssertionHandler = &DefaultAssertionHandler;

void AssertionFailed(const std::u16string& file, int32_t line, const std::u16string& message)
{
    AssertionHandler(file, line, message);
    std::abort();
}

} // namespace x
