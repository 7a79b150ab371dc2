#pragma once
#include <cstdint>
#include <string>

namespace x {

// The system's message for an error number (errno), as the system words it, always in
// the neutral language; 0 and numbers without a message give an empty text.
std::u16string GetErrorText(int32_t code);

// Raises x::WinException with the text and the error number.
[[noreturn]] void ThrowWin32Error(const std::u16string& text, int32_t code);

// The process-wide hook that turns a system error into an exception; it never returns
// normally. ThrowWin32Error for the whole run.
using Win32ErrorHandlerFunc = void (*)(const std::u16string& text, int32_t code);
extern Win32ErrorHandlerFunc Win32ErrorHandler;

} // namespace x
