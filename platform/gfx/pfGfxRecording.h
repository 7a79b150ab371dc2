#pragma once
#include "platform/gfx/pfGfx.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pf {

// One adapter of the recording backend: what enumeration and format checks answer.
struct RecordingAdapter {
    D3DADAPTER_IDENTIFIER9 identifier{};
    D3DDISPLAYMODE desktop{800, 600, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes;   // every mode of every format, in the order reported
    D3DCAPS9 caps{};                     // answered for every device type, DeviceType filled in
    // Device types that pass CheckDeviceType, and the formats they refuse.
    std::set<D3DDEVTYPE> deviceTypes{D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF};
    std::set<uint32_t> refusedDisplayFormats;
    std::set<uint32_t> depthFormats{D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D32};
    std::set<uint32_t> refusedFormats;   // CheckDeviceFormat of anything but depth
};

// What the recording backend answers and what it saw. Tests keep the shared script and
// change it between calls.
struct RecordingScript {
    std::vector<RecordingAdapter> adapters;
    HResult createResult = D3D_OK;
    std::deque<HResult> cooperativeLevel;   // answers of TestCooperativeLevel, then D3D_OK
    std::deque<HResult> resetResults;       // answers of Reset, then D3D_OK
    std::map<std::string, HResult> failures;   // a call by name answers this instead
    std::set<uint32_t> unsupportedQueries{D3DQUERYTYPE_RESOURCEMANAGER, D3DQUERYTYPE_VERTEXSTATS};
    std::map<uint32_t, std::vector<uint8_t>> queryData;   // what GetData copies out, by type
    bool queryReady = true;
    // What occlusion queries answer, one pixel count per answered GetData in order; once
    // they are used up the queries answer queryData's.
    std::deque<uint32_t> occlusionCounts;
    // What the DirectDraw stand-in answers while a RecordingDirectDrawScope lives.
    uint32_t videoMemoryTotal = 0, videoMemoryFree = 0;
    bool directDrawMissing = false;        // the library cannot be loaded
    bool directDrawEntryMissing = false;   // it lacks DirectDrawCreateEx

    std::vector<std::string> calls;   // "Name(arguments)"
    // The constant registers as the shaders would read them, four floats each.
    std::vector<float> vertexConstants = std::vector<float>(256 * 4);
    std::vector<float> pixelConstants = std::vector<float>(224 * 4);
    int devicesAlive = 0;
    int objectsAlive = 0;             // textures, surfaces, buffers and queries

    // The calls whose text starts with `prefix`.
    std::vector<std::string> Calls(const std::string& prefix) const;
};

// A script with one adapter that offers 640 by 480, 800 by 600 and 1024 by 768 in
// X8R8G8B8 at 60 Hz and hardware transform.
std::shared_ptr<RecordingScript> MakeDefaultRecordingScript();

IDirect3D9* MakeRecordingDirect3D(std::shared_ptr<RecordingScript> script);

// While it lives, the DirectDraw library that ddraw::LoadLibrary hands out answers from
// the script (its missing flags are read when the scope is made); "DirectDrawCreateEx"
// and "GetCaps" in its failures fail those calls. The system backend comes back when it
// dies.
class RecordingDirectDrawScope {
public:
    explicit RecordingDirectDrawScope(std::shared_ptr<RecordingScript> script);
    ~RecordingDirectDrawScope();
    RecordingDirectDrawScope(const RecordingDirectDrawScope&) = delete;
    RecordingDirectDrawScope& operator=(const RecordingDirectDrawScope&) = delete;
};

} // namespace pf
