#pragma once
#include <functional>
#include <string>

namespace test {

// The text of the x::Exception the call throws, or "(no error)".
std::u16string ErrorText(const std::function<void()>& call);

} // namespace test
