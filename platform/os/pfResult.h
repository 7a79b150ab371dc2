/*
 * Defines the result codes of the device interfaces and the tests for them, usable at compile
 * time. A code is laid out like a COM HRESULT: the top bit marks a failure, the bits below it tell
 * the source, and the low 16 bits hold the source's own number. Codes written as full bit patterns
 * pass through MakeResult, which makes those with the top bit negative, and that sign is all
 * SUCCEEDED and FAILED look at. Many names are aliases of a general code, so a number does not
 * always lead back to one name.
 */
#pragma once
#include <cstdint>
#include <string>

namespace pf {

// The result of a call into one of the device stand-ins (Direct3D 9, D3DX, DirectSound,
// DirectInput, DirectShow), shaped as those interfaces report it: a signed 32-bit value,
// negative for a failure, with the numbers the code above them tests for.
using HResult = int32_t;

// Holds for partial successes too, such as S_FALSE (1) or D3DOK_NOAUTOGEN; a comparison with S_OK
// would take those for failures.
constexpr bool SUCCEEDED(HResult hr) { return hr >= 0; }
// Looks at the sign alone, so a failure code that has no constant here is still recognised.
constexpr bool FAILED(HResult hr) { return hr < 0; }

// Keeps the 32 bits and changes only how they are read: 0x80004005 is 2147500037 as an unsigned
// number and becomes -2147467259. Without this step a failure would not be below zero.
constexpr HResult MakeResult(uint32_t bits) { return static_cast<HResult>(bits); }

// General results.
constexpr HResult S_OK = 0;
constexpr HResult S_FALSE = 1;
constexpr HResult E_UNEXPECTED = MakeResult(0x8000FFFF);
constexpr HResult E_NOTIMPL = MakeResult(0x80004001);
constexpr HResult E_NOINTERFACE = MakeResult(0x80004002);
constexpr HResult E_POINTER = MakeResult(0x80004003);
constexpr HResult E_ABORT = MakeResult(0x80004004);
constexpr HResult E_FAIL = MakeResult(0x80004005);
constexpr HResult E_PENDING = MakeResult(0x8000000A);
// The prefix 0x8007 wraps a Windows system error number, held in the low half: 5 here, 6 for
// E_HANDLE, 14 for E_OUTOFMEMORY and 87 for E_INVALIDARG.
constexpr HResult E_ACCESSDENIED = MakeResult(0x80070005);
constexpr HResult E_HANDLE = MakeResult(0x80070006);
constexpr HResult E_OUTOFMEMORY = MakeResult(0x8007000E);
constexpr HResult E_INVALIDARG = MakeResult(0x80070057);
constexpr HResult CLASS_E_NOAGGREGATION = MakeResult(0x80040110);
constexpr HResult REGDB_E_CLASSNOTREG = MakeResult(0x80040154);

// Direct3D 9.
constexpr HResult D3D_OK = S_OK;
// Has the same source bits as the Direct3D errors below, but starts with 0x08 instead of 0x88: the
// top bit is clear, so SUCCEEDED holds.
constexpr HResult D3DOK_NOAUTOGEN = MakeResult(0x0876086F);
constexpr HResult D3DERR_OUTOFVIDEOMEMORY = MakeResult(0x8876017C);
constexpr HResult D3DERR_WASSTILLDRAWING = MakeResult(0x8876021C);
constexpr HResult D3DERR_WRONGTEXTUREFORMAT = MakeResult(0x88760818);
constexpr HResult D3DERR_UNSUPPORTEDCOLOROPERATION = MakeResult(0x88760819);
constexpr HResult D3DERR_UNSUPPORTEDCOLORARG = MakeResult(0x8876081A);
constexpr HResult D3DERR_UNSUPPORTEDALPHAOPERATION = MakeResult(0x8876081B);
constexpr HResult D3DERR_UNSUPPORTEDALPHAARG = MakeResult(0x8876081C);
constexpr HResult D3DERR_TOOMANYOPERATIONS = MakeResult(0x8876081D);
constexpr HResult D3DERR_CONFLICTINGTEXTUREFILTER = MakeResult(0x8876081E);
constexpr HResult D3DERR_UNSUPPORTEDFACTORVALUE = MakeResult(0x8876081F);
constexpr HResult D3DERR_CONFLICTINGRENDERSTATE = MakeResult(0x88760821);
constexpr HResult D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeResult(0x88760822);
constexpr HResult D3DERR_CONFLICTINGTEXTUREPALETTE = MakeResult(0x88760826);
constexpr HResult D3DERR_DRIVERINTERNALERROR = MakeResult(0x88760827);
constexpr HResult D3DERR_NOTFOUND = MakeResult(0x88760866);
constexpr HResult D3DERR_MOREDATA = MakeResult(0x88760867);
// In Direct3D 9 a lost device cannot be reset yet, while D3DERR_DEVICENOTRESET says that it now
// can be. The two are one apart, and code that recovers a device has to tell them apart.
constexpr HResult D3DERR_DEVICELOST = MakeResult(0x88760868);
constexpr HResult D3DERR_DEVICENOTRESET = MakeResult(0x88760869);
constexpr HResult D3DERR_NOTAVAILABLE = MakeResult(0x8876086A);
constexpr HResult D3DERR_INVALIDDEVICE = MakeResult(0x8876086B);
constexpr HResult D3DERR_INVALIDCALL = MakeResult(0x8876086C);
constexpr HResult D3DERR_DRIVERINVALIDCALL = MakeResult(0x8876086D);

// D3DX.
constexpr HResult D3DXERR_CANNOTMODIFYINDEXBUFFER = MakeResult(0x88760B54);
// The D3DX codes carry the same upper half, 0x8876, as those of Direct3D; only the low half, here
// 0x0B55 or 2901, separates the two groups.
constexpr HResult D3DXERR_INVALIDMESH = MakeResult(0x88760B55);
constexpr HResult D3DXERR_CANNOTATTRSORT = MakeResult(0x88760B56);
constexpr HResult D3DXERR_SKINNINGNOTSUPPORTED = MakeResult(0x88760B57);
constexpr HResult D3DXERR_TOOMANYINFLUENCES = MakeResult(0x88760B58);
constexpr HResult D3DXERR_INVALIDDATA = MakeResult(0x88760B59);
constexpr HResult D3DXERR_LOADEDMESHASNODATA = MakeResult(0x88760B5A);
constexpr HResult D3DXERR_DUPLICATENAMEDFRAGMENT = MakeResult(0x88760B5B);
constexpr HResult D3DXERR_CANNOTREMOVELASTITEM = MakeResult(0x88760B5C);

// DirectSound 8.
constexpr HResult DS_OK = S_OK;
// Shares its low half, 10, with DSERR_ALLOCATED and differs from it in the top bit alone, so a
// comparison must use the whole value.
constexpr HResult DS_NO_VIRTUALIZATION = MakeResult(0x0878000A);
constexpr HResult DSERR_ALLOCATED = MakeResult(0x8878000A);
constexpr HResult DSERR_CONTROLUNAVAIL = MakeResult(0x8878001E);
// An alias, like the other DSERR names set to a general code: it is the same number, so a switch
// cannot have a case for both.
constexpr HResult DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HResult DSERR_INVALIDCALL = MakeResult(0x88780032);
constexpr HResult DSERR_GENERIC = E_FAIL;
constexpr HResult DSERR_PRIOLEVELNEEDED = MakeResult(0x88780046);
constexpr HResult DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HResult DSERR_BADFORMAT = MakeResult(0x88780064);
constexpr HResult DSERR_UNSUPPORTED = E_NOTIMPL;
constexpr HResult DSERR_NODRIVER = MakeResult(0x88780078);
constexpr HResult DSERR_ALREADYINITIALIZED = MakeResult(0x88780082);
constexpr HResult DSERR_NOAGGREGATION = CLASS_E_NOAGGREGATION;
constexpr HResult DSERR_BUFFERLOST = MakeResult(0x88780096);
constexpr HResult DSERR_OTHERAPPHASPRIO = MakeResult(0x887800A0);
constexpr HResult DSERR_UNINITIALIZED = MakeResult(0x887800AA);
constexpr HResult DSERR_NOINTERFACE = E_NOINTERFACE;
constexpr HResult DSERR_ACCESSDENIED = E_ACCESSDENIED;
constexpr HResult DSERR_BUFFERTOOSMALL = MakeResult(0x887800B4);
constexpr HResult DSERR_DS8_REQUIRED = MakeResult(0x887800BE);
constexpr HResult DSERR_SENDLOOP = MakeResult(0x887800C8);
constexpr HResult DSERR_BADSENDBUFFERGUID = MakeResult(0x887800D2);
constexpr HResult DSERR_FXUNAVAILABLE = MakeResult(0x887800DC);
constexpr HResult DSERR_OBJECTNOTFOUND = MakeResult(0x88781161);

// DirectInput 8.
constexpr HResult DI_OK = S_OK;
// This and the next three names are all 1. Which one is meant follows only from the method that
// returned it.
constexpr HResult DI_NOTATTACHED = S_FALSE;
constexpr HResult DI_BUFFEROVERFLOW = S_FALSE;
constexpr HResult DI_PROPNOEFFECT = S_FALSE;
constexpr HResult DI_NOEFFECT = S_FALSE;
constexpr HResult DI_POLLEDDEVICE = 2;
constexpr HResult DI_DOWNLOADSKIPPED = 3;
constexpr HResult DI_EFFECTRESTARTED = 4;
constexpr HResult DI_TRUNCATED = 8;
constexpr HResult DI_SETTINGSNOTSAVED = 0x0B;
// 12 is 8 + 4, the values of DI_TRUNCATED and DI_EFFECTRESTARTED taken together.
constexpr HResult DI_TRUNCATEDANDRESTARTED = 0x0C;
constexpr HResult DI_WRITEPROTECT = 0x13;
// Here too 0x8007 wraps a system error number: 0x047E is 1150. DIERR_NOTFOUND further down wraps 2
// in the same way.
constexpr HResult DIERR_OLDDIRECTINPUTVERSION = MakeResult(0x8007047E);
constexpr HResult DIERR_BETADIRECTINPUTVERSION = MakeResult(0x80070481);
constexpr HResult DIERR_BADDRIVERVER = MakeResult(0x80070077);
constexpr HResult DIERR_DEVICENOTREG = REGDB_E_CLASSNOTREG;
constexpr HResult DIERR_NOTFOUND = MakeResult(0x80070002);
constexpr HResult DIERR_OBJECTNOTFOUND = DIERR_NOTFOUND;
constexpr HResult DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HResult DIERR_NOINTERFACE = E_NOINTERFACE;
constexpr HResult DIERR_GENERIC = E_FAIL;
constexpr HResult DIERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HResult DIERR_UNSUPPORTED = E_NOTIMPL;
constexpr HResult DIERR_NOTINITIALIZED = MakeResult(0x80070015);
constexpr HResult DIERR_ALREADYINITIALIZED = MakeResult(0x800704DF);
constexpr HResult DIERR_NOAGGREGATION = CLASS_E_NOAGGREGATION;
// Equal to DIERR_READONLY and DIERR_HANDLEEXISTS, whereas DSERR_OTHERAPPHASPRIO has a number of
// its own; the two names are not interchangeable.
constexpr HResult DIERR_OTHERAPPHASPRIO = E_ACCESSDENIED;
constexpr HResult DIERR_INPUTLOST = MakeResult(0x8007001E);
constexpr HResult DIERR_ACQUIRED = MakeResult(0x800700AA);
constexpr HResult DIERR_NOTACQUIRED = MakeResult(0x8007000C);
constexpr HResult DIERR_READONLY = E_ACCESSDENIED;
constexpr HResult DIERR_HANDLEEXISTS = E_ACCESSDENIED;
constexpr HResult DIERR_PENDING = E_PENDING;
// From here to DIERR_MAPFILEFAIL the numbers run without a gap from 0x80040200 to 0x8004020B. In
// this range each interface assigns its own meanings, so a value is clear only together with the
// interface it came from.
constexpr HResult DIERR_INSUFFICIENTPRIVS = MakeResult(0x80040200);
constexpr HResult DIERR_DEVICEFULL = MakeResult(0x80040201);
constexpr HResult DIERR_MOREDATA = MakeResult(0x80040202);
constexpr HResult DIERR_NOTDOWNLOADED = MakeResult(0x80040203);
constexpr HResult DIERR_HASEFFECTS = MakeResult(0x80040204);
constexpr HResult DIERR_NOTEXCLUSIVEACQUIRED = MakeResult(0x80040205);
constexpr HResult DIERR_INCOMPLETEEFFECT = MakeResult(0x80040206);
constexpr HResult DIERR_NOTBUFFERED = MakeResult(0x80040207);
constexpr HResult DIERR_EFFECTPLAYING = MakeResult(0x80040208);
constexpr HResult DIERR_UNPLUGGED = MakeResult(0x80040209);
constexpr HResult DIERR_REPORTFULL = MakeResult(0x8004020A);
constexpr HResult DIERR_MAPFILEFAIL = MakeResult(0x8004020B);

// DirectShow. Its numbers share the interface range with DirectInput's, so a name table
// keyed by value meets some of them twice.
constexpr HResult VFW_S_PARTIAL_RENDER = MakeResult(0x00040242);
// The same number as DIERR_INSUFFICIENTPRIVS.
constexpr HResult VFW_E_INVALIDMEDIATYPE = MakeResult(0x80040200);
// The same number as DIERR_UNPLUGGED, so GetResultName answers with the DirectInput name.
constexpr HResult VFW_E_NOT_CONNECTED = MakeResult(0x80040209);
constexpr HResult VFW_E_NOT_FOUND = MakeResult(0x80040216);
constexpr HResult VFW_E_CANNOT_CONNECT = MakeResult(0x80040217);
constexpr HResult VFW_E_CANNOT_RENDER = MakeResult(0x80040218);
constexpr HResult VFW_E_WRONG_STATE = MakeResult(0x80040227);
constexpr HResult VFW_E_UNKNOWN_FILE_TYPE = MakeResult(0x80040240);
constexpr HResult VFW_E_UNSUPPORTED_STREAM = MakeResult(0x80040265);

// The name and the description of a result, as the DirectX error-text routines give
// them: "D3DERR_DEVICELOST", "Device lost". A value the table does not hold is named
// by its hexadecimal digits ("0x88760999") and described as "Unknown result".
std::u16string GetResultName(HResult hr);
// Describes the number, not the alias used at the call: DSERR_UNSUPPORTED gives "Not implemented",
// the text of E_NOTIMPL.
std::u16string GetResultDescription(HResult hr);

} // namespace pf
