#include "base/xWinError.h"

#include "base/xException.h"
#include "platform/os/pfUtf8.h"

#include <cstring>

namespace x {

std::u16string GetErrorText(int32_t code)
{
    if (code == 0)
        return {};
    // The description alone, never translated: the locale must not change what a log says.
    const char* text = strerrordesc_np(code);
    return text ? pf::Utf8ToUtf16(text) : std::u16string();
}

void ThrowWin32Error(const std::u16string& text, int32_t code)
{
    throw WinException(text, code);
}

Win32ErrorHandlerFunc Win32ErrorHandler = &ThrowWin32Error;

} // namespace x
