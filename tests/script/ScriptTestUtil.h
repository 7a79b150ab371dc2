#pragma once
#include "base/xException.h"
#include "platform/os/pfUtf8.h"

#include <functional>
#include <string>

namespace test {

// The text of the x::Exception that the call throws, or "(no error)".
inline std::u16string ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const x::Exception& e) {
        return e.GetText();
    }
    return u"(no error)";
}

inline std::string Narrow(const std::u16string& text) { return pf::Utf16ToUtf8(text); }

} // namespace test
