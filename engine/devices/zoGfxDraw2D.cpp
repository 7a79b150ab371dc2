/*
 * Loads ddraw.dll at run time, creates a DirectDraw 7 object from it and reads the driver and
 * emulation capabilities once, in the constructor. The interface's code lives in the loaded
 * library, so the interface must be released before the library is freed.
 */
#include "engine/devices/zoGfxDraw2D.h"

#include "base/xException.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoProgram.h"

#include <cerrno>

namespace zo {

namespace {

constexpr uint32_t kCapsSize = 380;

void LogStep(const char16_t* text)
{
    if (Program* program = GetProgram())
        program->Log(text, false);
}

} // namespace

// A constructor that throws does not get its destructor run, so each failure after the load frees
// the library itself.
GfxDraw2D::GfxDraw2D()
{
    LogStep(u"Creating DirectDraw7...");
    int32_t error = 0;
    if (!pf::ddraw::LoadLibrary(u"ddraw.dll", library_, error))
        throw x::WinException(u"Missing DirectX component. Try to reinstall DirectX. Failed to load ddraw.dll - ", error);
    create_ = pf::ddraw::GetProcAddress(library_, "DirectDrawCreateEx");
    if (!create_) {
        // Saved first, because freeing the library may overwrite errno.
        const int32_t missing = errno;
        pf::ddraw::FreeLibrary(library_);
        throw x::WinException(u"Failed to get DirectDrawCreateEx - ", missing);
    }
    void* created = nullptr;
    pf::HResult hr = create_(nullptr, &created, pf::ddraw::IID_IDirectDraw7, nullptr);
    SetLastDXResult(hr);
    if (pf::FAILED(hr) || !created) {
        pf::ddraw::FreeLibrary(library_);
        // Success without an object is reported as E_FAIL, so the exception carries a failure
        // code.
        throw DXException(u"Failed to create DirectDraw7", pf::FAILED(hr) ? hr : pf::E_FAIL);
    }
    Adopt(static_cast<pf::ddraw::IDirectDraw7*>(created));
    driverCaps = {};
    emulationCaps = {};
    // DirectDraw expects each record to state its size before GetCaps fills it.
    driverCaps.dwSize = kCapsSize;
    emulationCaps.dwSize = kCapsSize;
    hr = GetInterface()->GetCaps(&driverCaps, &emulationCaps);
    SetLastDXResult(hr);
    if (pf::FAILED(hr)) {
        ReleaseInterface();
        pf::ddraw::FreeLibrary(library_);
        throw DXException(u"Failed to get DirectDraw7 caps", hr);
    }
    LogStep(u"^2Ok\n");
}

GfxDraw2D::~GfxDraw2D()
{
    ReleaseInterface();
    pf::ddraw::FreeLibrary(library_);
}

} // namespace zo
