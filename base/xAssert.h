#pragma once
#include <cstdint>
#include <string>

namespace x {

// Called when an assertion of the code fails; it never returns normally.
using AssertionHandlerFunc = void (*)(const std::u16string& file, int32_t line,
                                      const std::u16string& message);
extern AssertionHandlerFunc AssertionHandler;

// Throws x::Exception "Debug Assertion Failed (file = F, line = N)\n" + message.
[[noreturn]] void DefaultAssertionHandler(const std::u16string& file, int32_t line,
                                          const std::u16string& message);

// Calls the current handler; should a replaced handler return, the program ends.
[[noreturn]] void AssertionFailed(const std::u16string& file, int32_t line,
                                  const std::u16string& message = {});

} // namespace x
