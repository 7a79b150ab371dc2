/*
 * Turns a failing result code into an exception whose text carries the result's name and
 * description, and remembers the latest code in one process-wide variable.
 */
#include "engine/frame/zoDXException.h"

#include "base/xStr.h"
#include "engine/frame/zoProgram.h"

namespace zo {

namespace {

pf::HResult lastResult = pf::S_OK;

} // namespace

std::u16string GetHResultText(pf::HResult hr)
{
    return u"HRESULT: " + pf::GetResultName(hr) + u"; Description: " + pf::GetResultDescription(hr);
}

DXException::DXException(const std::u16string& text, pf::HResult hr, int32_t code)
    : x::Exception(text + u" (" + GetHResultText(hr) + u")", code, true)
{
    // The base already holds the full text; it is replaced only after the caller's own text has
    // been reported with its stack.
    if (hr == pf::D3DERR_DRIVERINTERNALERROR) {
        if (Program* program = GetProgram())
            program->ReportError(text, true);
        SetText(kDisplayAdapterText);
        SetCode(1);
    }
}

pf::HResult GetLastDXResult() { return lastResult; }
void SetLastDXResult(pf::HResult hr) { lastResult = hr; }

pf::HResult VerifyDX(pf::HResult hr, const char* file, int32_t line)
{
    // Stored before the throw, so a handler can still read the failed result.
    lastResult = hr;
    if (pf::FAILED(hr))
        throw DXException(x::LocatedErrorText(x::ToWide(file), line), hr);
    return hr;
}

} // namespace zo
