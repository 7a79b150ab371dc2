#pragma once
#include "base/xException.h"
#include "platform/os/pfResult.h"

#include <cstdint>
#include <string>

namespace zo {

// "HRESULT: " + the result's name + "; Description: " + its description.
std::u16string GetHResultText(pf::HResult hr);

// A failed DirectX call: the caller's text with the result's text in parentheses; the
// stack is recorded. A driver's internal error is no text for a player: the caller's text
// goes to the run log with its stack, and the player reads the display-adapter message in
// an information box (code 1).
class DXException : public x::Exception {
public:
    DXException(const std::u16string& text, pf::HResult hr, int32_t code = 0);
};

constexpr const char16_t* kDisplayAdapterText =
    u"Application cannot continue because of problems in the display adapter. Please reboot the computer. "
    u"You may need to install the newest stable version of the display driver";

// The result of the last DirectX call: each wrapper stores it before testing it.
pf::HResult GetLastDXResult();
void SetLastDXResult(pf::HResult hr);

// Stores the result and, when it failed, raises DXException with the place of the call
// ("Error (file = F, line = N)\n"). Answers the result.
pf::HResult VerifyDX(pf::HResult hr, const char* file, int32_t line);

} // namespace zo

// A DirectX call checked where it stands.
#define ZO_VERIFY_DX(call) ::zo::VerifyDX((call), __FILE__, __LINE__)
