/*
 * Catches only x::Exception while running the call; anything else thrown reaches the caller.
 */
#include "tests/support/ErrorText.h"

#include "base/xException.h"

namespace test {

std::u16string ErrorText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const x::Exception& e) {
        return e.GetText();
    }
    return u"(no error)";
}

} // namespace test
