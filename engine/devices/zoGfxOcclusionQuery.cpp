#include "engine/devices/zoGfxOcclusionQuery.h"

#include "engine/devices/zoGfxDevice.h"
#include "base/xLogOutput.h"
#include "engine/frame/zoDXException.h"

#include <chrono>

namespace zo {

namespace {

// The lines the query's errors have always named; these calls leave the last DirectX
// result alone.
constexpr int32_t kCreateLine = 9, kBeginLine = 14, kEndLine = 19;

// A lost device never answers: the wait gives up after this, on the machine's own clock
// (a test's clock may stand still).
constexpr std::chrono::seconds kLongestWait{2};

void Check(pf::HResult hr, int32_t line)
{
    if (pf::FAILED(hr))
        throw DXException(x::LocatedErrorText(u"dxQuery", line), hr);
}

} // namespace

GfxOcclusionQuery::GfxOcclusionQuery(GfxDevice& device)
{
    pf::IDirect3DQuery9* query = nullptr;
    Check(device.GetInterface() ? device.GetInterface()->CreateQuery(pf::D3DQUERYTYPE_OCCLUSION, &query)
                                : pf::D3DERR_INVALIDCALL,
          kCreateLine);
    Adopt(query);
}

void GfxOcclusionQuery::Begin()
{
    Check(GetInterface()->Issue(pf::D3DISSUE_BEGIN), kBeginLine);
}

void GfxOcclusionQuery::End()
{
    Check(GetInterface()->Issue(pf::D3DISSUE_END), kEndLine);
}

uint32_t GfxOcclusionQuery::GetPixelCount()
{
    uint32_t count = 0;
    const auto giveUp = std::chrono::steady_clock::now() + kLongestWait;
    while (GetInterface()->GetData(&count, sizeof count, pf::D3DGETDATA_FLUSH) == pf::S_FALSE) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            if (!reportedTimeOut_)
                x::LogOutput(u"^1dxQuery: no answer from the device; the pixel count is taken as 0\n");
            reportedTimeOut_ = true;
            return 0;
        }
    }
    return count;
}

} // namespace zo
