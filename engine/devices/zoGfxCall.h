#pragma once
#include "base/xException.h"
#include "engine/frame/zoDXException.h"

#include <cstdint>

namespace zo {

// Every graphics call of the device layer keeps its result as the last DirectX result.
inline pf::HResult StoreDX(pf::HResult hr)
{
    SetLastDXResult(hr);
    return hr;
}

// A call made without a device or after its object was released.
[[noreturn]] void ReleaseAssertion(int32_t line);

} // namespace zo

// A graphics call whose failure raises the located DirectX error of the device layer.
#define ZO_GFX_VERIFY(call) ::zo::VerifyDX((call), "dxGfx", __LINE__)
#define ZO_GFX_ASSERT(condition)                                                                                       \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::zo::ReleaseAssertion(__LINE__);                                                                          \
    } while (false)
