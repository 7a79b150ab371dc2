/*
 * Looks a signed 32-bit result up in one constant table and hands back its symbolic name or an
 * English phrase for it. Both public functions go through the same linear search, so the name and
 * the description of a listed value come from the same row. They part on a miss: the name falls
 * back to the value's own digits, which keeps the number readable, while the description falls
 * back to one fixed text. The table is built from constants and not written afterwards, so the
 * calls need no set-up, no order and no lock.
 */
#include "platform/os/pfResult.h"

#include <cstdio>

namespace pf {

namespace {

// One table row: the number searched for and the two texts it leads to. The rows are filled by
// position, so a field added or moved here has to be carried through the whole table. The two
// texts have the same type, and a row with them swapped would still compile.
struct ResultText {
    // Compared as a whole, failure bit included. 0x0878000A (DS_NO_VIRTUALIZATION) and 0x8878000A
    // (DSERR_ALLOCATED) differ in the top bit alone and are two separate rows.
    HResult value;
    // The spelling is a literal of its own, not derived from the constant beside it, so renaming a
    // constant means changing both. An alias has no spelling here: DSERR_GENERIC equals E_FAIL and
    // is reported as "E_FAIL".
    const char16_t* name;
    // A phrase without a closing full stop or line break, so it can be set into a longer message.
    // It must not be null, because GetResultDescription turns it into a string without a check.
    const char16_t* description;
};

// One row a value; where two interfaces share a value, the first row names it.
const ResultText kResults[] = {
    {S_OK, u"S_OK", u"The operation completed successfully"},
    {S_FALSE, u"S_FALSE", u"The operation completed without doing everything it could"},
    {DI_POLLEDDEVICE, u"DI_POLLEDDEVICE", u"The device is a polled device"},
    {DI_DOWNLOADSKIPPED, u"DI_DOWNLOADSKIPPED", u"The effect was not downloaded"},
    {DI_EFFECTRESTARTED, u"DI_EFFECTRESTARTED", u"The effect was stopped and restarted"},
    {DI_TRUNCATED, u"DI_TRUNCATED", u"The parameters were truncated to what the device allows"},
    {DI_SETTINGSNOTSAVED, u"DI_SETTINGSNOTSAVED", u"The settings could not be saved"},
    {DI_TRUNCATEDANDRESTARTED, u"DI_TRUNCATEDANDRESTARTED", u"The parameters were truncated and the effect restarted"},
    {DI_WRITEPROTECT, u"DI_WRITEPROTECT", u"The settings are write-protected"},
    {D3DOK_NOAUTOGEN, u"D3DOK_NOAUTOGEN", u"The format cannot generate mip-maps automatically"},
    {DS_NO_VIRTUALIZATION, u"DS_NO_VIRTUALIZATION", u"The buffer was created, but with another 3D algorithm"},
    {VFW_S_PARTIAL_RENDER, u"VFW_S_PARTIAL_RENDER", u"Some of the streams are in an unsupported format"},
    {E_UNEXPECTED, u"E_UNEXPECTED", u"Catastrophic failure"},
    {E_NOTIMPL, u"E_NOTIMPL", u"Not implemented"},
    {E_NOINTERFACE, u"E_NOINTERFACE", u"No such interface supported"},
    {E_POINTER, u"E_POINTER", u"Invalid pointer"},
    {E_ABORT, u"E_ABORT", u"Operation aborted"},
    {E_FAIL, u"E_FAIL", u"Unspecified error"},
    {E_PENDING, u"E_PENDING", u"The data necessary to complete this operation is not yet available"},
    {E_ACCESSDENIED, u"E_ACCESSDENIED", u"Access is denied"},
    {E_HANDLE, u"E_HANDLE", u"The handle is invalid"},
    {E_OUTOFMEMORY, u"E_OUTOFMEMORY", u"Ran out of memory"},
    {E_INVALIDARG, u"E_INVALIDARG", u"An invalid parameter was passed to the returning function"},
    {CLASS_E_NOAGGREGATION, u"CLASS_E_NOAGGREGATION", u"Class does not support aggregation"},
    {REGDB_E_CLASSNOTREG, u"REGDB_E_CLASSNOTREG", u"Class not registered"},
    {D3DERR_OUTOFVIDEOMEMORY, u"D3DERR_OUTOFVIDEOMEMORY", u"Out of video memory"},
    {D3DERR_WASSTILLDRAWING, u"D3DERR_WASSTILLDRAWING", u"Was still drawing"},
    {D3DERR_WRONGTEXTUREFORMAT, u"D3DERR_WRONGTEXTUREFORMAT", u"Wrong texture format"},
    {D3DERR_UNSUPPORTEDCOLOROPERATION, u"D3DERR_UNSUPPORTEDCOLOROPERATION", u"Unsupported color operation"},
    {D3DERR_UNSUPPORTEDCOLORARG, u"D3DERR_UNSUPPORTEDCOLORARG", u"Unsupported color argument"},
    {D3DERR_UNSUPPORTEDALPHAOPERATION, u"D3DERR_UNSUPPORTEDALPHAOPERATION", u"Unsupported alpha operation"},
    {D3DERR_UNSUPPORTEDALPHAARG, u"D3DERR_UNSUPPORTEDALPHAARG", u"Unsupported alpha argument"},
    {D3DERR_TOOMANYOPERATIONS, u"D3DERR_TOOMANYOPERATIONS", u"Too many operations"},
    {D3DERR_CONFLICTINGTEXTUREFILTER, u"D3DERR_CONFLICTINGTEXTUREFILTER", u"Conflicting texture filter"},
    {D3DERR_UNSUPPORTEDFACTORVALUE, u"D3DERR_UNSUPPORTEDFACTORVALUE", u"Unsupported factor value"},
    {D3DERR_CONFLICTINGRENDERSTATE, u"D3DERR_CONFLICTINGRENDERSTATE", u"Conflicting render state"},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, u"D3DERR_UNSUPPORTEDTEXTUREFILTER", u"Unsupported texture filter"},
    {D3DERR_CONFLICTINGTEXTUREPALETTE, u"D3DERR_CONFLICTINGTEXTUREPALETTE", u"Conflicting texture palette"},
    {D3DERR_DRIVERINTERNALERROR, u"D3DERR_DRIVERINTERNALERROR", u"Driver internal error"},
    {D3DERR_NOTFOUND, u"D3DERR_NOTFOUND", u"Not found"},
    {D3DERR_MOREDATA, u"D3DERR_MOREDATA", u"More data"},
    {D3DERR_DEVICELOST, u"D3DERR_DEVICELOST", u"Device lost"},
    {D3DERR_DEVICENOTRESET, u"D3DERR_DEVICENOTRESET", u"Device not reset"},
    {D3DERR_NOTAVAILABLE, u"D3DERR_NOTAVAILABLE", u"Not available"},
    {D3DERR_INVALIDDEVICE, u"D3DERR_INVALIDDEVICE", u"Invalid device"},
    {D3DERR_INVALIDCALL, u"D3DERR_INVALIDCALL", u"Invalid call"},
    {D3DERR_DRIVERINVALIDCALL, u"D3DERR_DRIVERINVALIDCALL", u"Driver invalid call"},
    {D3DXERR_CANNOTMODIFYINDEXBUFFER, u"D3DXERR_CANNOTMODIFYINDEXBUFFER", u"The index buffer cannot be modified"},
    {D3DXERR_INVALIDMESH, u"D3DXERR_INVALIDMESH", u"The mesh is invalid"},
    {D3DXERR_CANNOTATTRSORT, u"D3DXERR_CANNOTATTRSORT", u"Attribute sort is not supported as an optimization technique"},
    {D3DXERR_SKINNINGNOTSUPPORTED, u"D3DXERR_SKINNINGNOTSUPPORTED", u"Skinning is not supported"},
    {D3DXERR_TOOMANYINFLUENCES, u"D3DXERR_TOOMANYINFLUENCES", u"Too many influences specified"},
    {D3DXERR_INVALIDDATA, u"D3DXERR_INVALIDDATA", u"The data is invalid"},
    {D3DXERR_LOADEDMESHASNODATA, u"D3DXERR_LOADEDMESHASNODATA", u"The mesh has no data"},
    {D3DXERR_DUPLICATENAMEDFRAGMENT, u"D3DXERR_DUPLICATENAMEDFRAGMENT", u"A fragment with that name already exists"},
    {D3DXERR_CANNOTREMOVELASTITEM, u"D3DXERR_CANNOTREMOVELASTITEM", u"The last item cannot be deleted"},
    {DSERR_ALLOCATED, u"DSERR_ALLOCATED", u"The resources are already in use"},
    {DSERR_CONTROLUNAVAIL, u"DSERR_CONTROLUNAVAIL", u"The buffer control requested is not available"},
    {DSERR_INVALIDCALL, u"DSERR_INVALIDCALL", u"This call is not valid for the current state of this object"},
    {DSERR_PRIOLEVELNEEDED, u"DSERR_PRIOLEVELNEEDED", u"A cooperative level of priority or higher is required"},
    {DSERR_BADFORMAT, u"DSERR_BADFORMAT", u"The specified wave format is not supported"},
    {DSERR_NODRIVER, u"DSERR_NODRIVER", u"No sound driver is available for use"},
    {DSERR_ALREADYINITIALIZED, u"DSERR_ALREADYINITIALIZED", u"This object is already initialized"},
    {DSERR_BUFFERLOST, u"DSERR_BUFFERLOST", u"The buffer memory has been lost, and must be restored"},
    {DSERR_OTHERAPPHASPRIO, u"DSERR_OTHERAPPHASPRIO", u"Another application has a higher priority level"},
    {DSERR_UNINITIALIZED, u"DSERR_UNINITIALIZED", u"This object has not been initialized"},
    {DSERR_BUFFERTOOSMALL, u"DSERR_BUFFERTOOSMALL", u"The buffer is too small for the effects"},
    {DSERR_DS8_REQUIRED, u"DSERR_DS8_REQUIRED", u"This call requires a DirectSound 8 buffer"},
    {DSERR_SENDLOOP, u"DSERR_SENDLOOP", u"A circular loop of sends was detected"},
    {DSERR_BADSENDBUFFERGUID, u"DSERR_BADSENDBUFFERGUID", u"The send buffer is not valid"},
    {DSERR_FXUNAVAILABLE, u"DSERR_FXUNAVAILABLE", u"The requested effects are not available"},
    {DSERR_OBJECTNOTFOUND, u"DSERR_OBJECTNOTFOUND", u"The requested object was not found"},
    {DIERR_OLDDIRECTINPUTVERSION, u"DIERR_OLDDIRECTINPUTVERSION", u"The application requires a newer version of DirectInput"},
    {DIERR_BETADIRECTINPUTVERSION, u"DIERR_BETADIRECTINPUTVERSION", u"The application was written for a prerelease version of DirectInput"},
    {DIERR_BADDRIVERVER, u"DIERR_BADDRIVERVER", u"The driver is not compatible with DirectInput"},
    {DIERR_NOTFOUND, u"DIERR_NOTFOUND", u"The requested object does not exist"},
    {DIERR_NOTINITIALIZED, u"DIERR_NOTINITIALIZED", u"The object has not been initialized"},
    {DIERR_ALREADYINITIALIZED, u"DIERR_ALREADYINITIALIZED", u"The object is already initialized"},
    {DIERR_INPUTLOST, u"DIERR_INPUTLOST", u"Access to the input device has been lost; it must be acquired again"},
    {DIERR_ACQUIRED, u"DIERR_ACQUIRED", u"The operation cannot be performed while the device is acquired"},
    {DIERR_NOTACQUIRED, u"DIERR_NOTACQUIRED", u"The operation cannot be performed unless the device is acquired"},
    {DIERR_INSUFFICIENTPRIVS, u"DIERR_INSUFFICIENTPRIVS", u"The privileges are insufficient for the operation"},
    {DIERR_DEVICEFULL, u"DIERR_DEVICEFULL", u"The device is full"},
    {DIERR_MOREDATA, u"DIERR_MOREDATA", u"Not all the requested information fit into the buffer"},
    {DIERR_NOTDOWNLOADED, u"DIERR_NOTDOWNLOADED", u"The effect is not downloaded"},
    {DIERR_HASEFFECTS, u"DIERR_HASEFFECTS", u"The device cannot be reinitialized because effects are attached to it"},
    {DIERR_NOTEXCLUSIVEACQUIRED, u"DIERR_NOTEXCLUSIVEACQUIRED", u"The operation requires the device to be acquired exclusively"},
    {DIERR_INCOMPLETEEFFECT, u"DIERR_INCOMPLETEEFFECT", u"The effect could not be downloaded because essential information is missing"},
    {DIERR_NOTBUFFERED, u"DIERR_NOTBUFFERED", u"The device is not buffered"},
    {DIERR_EFFECTPLAYING, u"DIERR_EFFECTPLAYING", u"The parameters were updated in memory but were not downloaded"},
    {DIERR_UNPLUGGED, u"DIERR_UNPLUGGED", u"The device has been unplugged"},
    {DIERR_REPORTFULL, u"DIERR_REPORTFULL", u"More information was requested than can be sent to the device"},
    {DIERR_MAPFILEFAIL, u"DIERR_MAPFILEFAIL", u"A mapper file could not be read or written"},
    {VFW_E_NOT_FOUND, u"VFW_E_NOT_FOUND", u"An object or name was not found"},
    {VFW_E_CANNOT_CONNECT, u"VFW_E_CANNOT_CONNECT", u"No combination of intermediate filters could be found to make the connection"},
    {VFW_E_CANNOT_RENDER, u"VFW_E_CANNOT_RENDER", u"No combination of filters could be found to render the stream"},
    {VFW_E_WRONG_STATE, u"VFW_E_WRONG_STATE", u"The operation could not be performed because the filter is in the wrong state"},
    {VFW_E_UNKNOWN_FILE_TYPE, u"VFW_E_UNKNOWN_FILE_TYPE", u"The media type of this file is not recognized"},
    {VFW_E_UNSUPPORTED_STREAM, u"VFW_E_UNSUPPORTED_STREAM", u"The file format is not supported"},
    // DirectPlay 8 (its own constants live with the transport in platform/dplay).
    {MakeResult(0x0015800E), u"DPNSUCCESS_PENDING", u"The asynchronous operation has started"},
    {MakeResult(0x80158060), u"DPNERR_BUFFERTOOSMALL", u"The supplied buffer is not large enough"},
    {MakeResult(0x801580C0), u"DPNERR_CONNECTIONLOST", u"The connection has been lost"},
    {MakeResult(0x80158160), u"DPNERR_DOESNOTEXIST", u"The requested element does not exist"},
    {MakeResult(0x80158200), u"DPNERR_INVALIDAPPLICATION", u"The application GUID is not valid"},
    {MakeResult(0x80158210), u"DPNERR_INVALIDHANDLE", u"The handle is not valid"},
    {MakeResult(0x80158320), u"DPNERR_UNINITIALIZED", u"The object has not been initialised"},
    {MakeResult(0x80158400), u"DPNERR_NOCONNECTION", u"No communication link was established"},
    {MakeResult(0x80158430), u"DPNERR_NORESPONSE", u"There was no response from the destination"},
    {MakeResult(0x80158590), u"DPNERR_USERCANCEL", u"The operation was cancelled"},
    {MakeResult(0x80158610), u"DPNERR_SESSIONFULL", u"The session has reached its maximum number of players"},
};

// Stops at the first row with an equal value, which is why the order of the rows matters. The
// pointer leads into the static table: it stays valid as long as the program runs and is not to be
// freed. VFW_E_NOT_CONNECTED, for example, is 0x80040209, the number of DIERR_UNPLUGGED, and only
// the DirectInput row exists, so a search with the DirectShow constant ends at DirectInput's name
// and text.
const ResultText* Find(HResult hr)
{
    // The loop variable has to be a reference: the address returned is then that of the table row,
    // whereas the address of a copy would dangle after the return. The rows are grouped by kind
    // and interface, not sorted by number, so a binary search would not work on them.
    for (const ResultText& row : kResults)
        if (row.value == hr)
            return &row;
    // Null is the ordinary answer for a number without a row, be it a success or a failure: 4 has
    // a row, 5 has none. Both callers test for it before they read a field.
    return nullptr;
}

} // namespace

// Yields a text for every value. It names the number and not the constant the caller had in mind:
// DI_NOEFFECT and DI_BUFFEROVERFLOW are both 1 and both come out as "S_FALSE". To learn which was
// meant, one has to know the call that returned it.
std::u16string GetResultName(HResult hr)
{
    // The literal is copied into the returned string, so the caller owns its text and may change
    // it.
    if (const ResultText* row = Find(hr))
        return row->name;
    // The longest text is "0x", eight digits and the closing zero, 11 characters, so nothing is
    // cut off.
    char digits[16];
    // %X expects an unsigned argument, and the cast passes the same 32 bits on as one; a failure
    // then shows its familiar digits instead of a minus sign. The width of eight keeps leading
    // zeros: 5 becomes "0x00000005", and MakeResult(0x8004FFFF) becomes "0x8004FFFF".
    std::snprintf(digits, sizeof digits, "0x%08X", static_cast<unsigned>(hr));
    // Widens the characters one by one instead of converting from UTF-8. That is enough because
    // the digits, letters and the "x" are ASCII, where a byte and its UTF-16 unit have the same
    // number. The length stops at the closing zero, so the unused tail of the buffer stays out.
    return std::u16string(digits, digits + std::char_traits<char>::length(digits));
}

// Searches anew, independent of any earlier GetResultName call. A shared number brings the text of
// the row that holds it: VFW_E_INVALIDMEDIATYPE is 0x80040200 and is described as "The privileges
// are insufficient for the operation", the text of DIERR_INSUFFICIENTPRIVS.
std::u16string GetResultDescription(HResult hr)
{
    const ResultText* row = Find(hr);
    // The fallback is the same for every number without a row, so it cannot tell two unknown
    // results apart; a message that should do so needs the digits from GetResultName as well.
    return row ? row->description : u"Unknown result";
}

} // namespace pf
