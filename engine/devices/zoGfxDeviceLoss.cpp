/*
 * Keeps the device usable from one frame to the next. Present polls the statistics queries and the
 * cooperative level before it swaps, and a device that is ready for a reset goes through
 * RestoreSequence: resources released, device reset, settings applied, listeners told, resources
 * rebuilt. Query results are fetched by PollStatisticsQueries, then read by RunStatisticsQueries
 * for the debug panel and by Reset for the log. The two query handles are shared state: a null one
 * means that no such query exists at the moment, and the polling passes over it.
 */
#include "base/xFormat.h"
#include "base/xLogOutput.h"
#include "engine/devices/zoDeviceInfo.h"
#include "engine/devices/zoGfxCall.h"
#include "engine/devices/zoScreenshotMaker.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoSceneHooks.h"
#include "engine/frame/zoProgram.h"
#include "engine/frame/zoResourceControl.h"
#include "platform/gfx/pfGfxObject.h"
#include "script/console/zoEnvironment.h"

#include <cstring>

// What the device does between frames: presenting, noticing a lost device and bringing
// it back with every device resource, resetting it, and the statistics.
namespace zo {

namespace {

using namespace pf;

// The unsigned fields of one resource type's statistics after bThrashing, in record order.
struct StatField {
    const char16_t* name;
    uint32_t D3DRESOURCESTATS::*field;
};
const StatField kStatFields[] = {
    {u"ApproxBytesDownloaded", &D3DRESOURCESTATS::ApproxBytesDownloaded},
    {u"NumEvicts", &D3DRESOURCESTATS::NumEvicts},
    {u"NumVidCreates", &D3DRESOURCESTATS::NumVidCreates},
    {u"LastPri", &D3DRESOURCESTATS::LastPri},
    {u"NumUsed", &D3DRESOURCESTATS::NumUsed},
    {u"NumUsedInVidMem", &D3DRESOURCESTATS::NumUsedInVidMem},
    {u"WorkingSet", &D3DRESOURCESTATS::WorkingSet},
    {u"WorkingSetBytes", &D3DRESOURCESTATS::WorkingSetBytes},
    {u"TotalManaged", &D3DRESOURCESTATS::TotalManaged},
    {u"TotalBytes", &D3DRESOURCESTATS::TotalBytes},
};

// The statistics record the device wrote into the query's buffer; false while none was
// fetched.
bool ReadResourceStatistics(const GfxQuery* query, D3DDEVINFO_RESOURCEMANAGER& info)
{
    // The size test keeps the copy below from reading past a buffer that is smaller than the
    // record.
    if (!query || !query->Data() || query->GetSize() < sizeof info)
        return false;
    std::memcpy(&info, query->Data(), sizeof info);   // the device's own in-memory record
    return true;
}

// "resStat.type=" and the eleven field lines of one resource type.
template <class Out>
void ResourceLines(const D3DRESOURCESTATS& stats, int32_t type, Out out)
{
    out(u"resStat.type=" + ResourceTypeName(uint32_t(type)));
    out(x::FormatString(u"resStat.bThrashing=%d", stats.bThrashing));
    // Each entry pairs a printed name with a pointer to member, so another unsigned field needs a
    // table entry and no change here.
    for (const StatField& f : kStatFields)
        out(x::FormatString(u"resStat.%s=%u", f.name, stats.*f.field));
}

} // namespace

// A driver internal error and D3DERR_DEVICENOTRESET both run the full restore before this returns;
// any other result leaves the device as it is.
void GfxDevice::CheckCooperativeLevel()
{
    const HResult hr = StoreDX(GetInterface()->TestCooperativeLevel());
    if (hr == D3DERR_DRIVERINTERNALERROR) {
        x::LogOutput(u"^1Direct3D driver internal error");
        RestoreSequence();
    } else if (hr == D3DERR_DEVICENOTRESET) {
        RestoreSequence();
    }
    // D3DERR_DEVICELOST: the device cannot be reset yet; the next frame tries again.
}

void GfxDevice::RestoreIfLost()
{
    CheckCooperativeLevel();
}

// Makes the same test as CheckCooperativeLevel but only reports the answer, so the caller chooses
// when to reset.
bool GfxDevice::IsResetNeeded()
{
    const HResult hr = StoreDX(GetInterface()->TestCooperativeLevel());
    if (hr == D3DERR_DRIVERINTERNALERROR) {
        x::LogOutput(u"^1Direct3D driver internal error");
        return true;
    }
    return hr == D3DERR_DEVICENOTRESET;
}

// The order matters: Direct3D 9 refuses a reset while default-pool resources exist, so the device
// resources go first and come back after Reset has returned. The environment is applied before
// OnRestored fires, so listeners run with the settings in place, and the resources are rebuilt
// after the listeners.
void GfxDevice::RestoreSequence()
{
    restoring_ = true;
    ProgramLog(u"Device lost. Restoring...\n", true);
    ResourceControl::Instance()->ReleaseDeviceResources();
    Reset();
    if (Environment* environment = GetEnvironment()) {
        environment->Apply(true);
        environment->AdaptToDevice();
    }
    OnRestored.Fire();
    ResourceControl::Instance()->RestoreDeviceResources();
    ProgramLog(u"Device restored\n", true);
    restoring_ = false;
}

// A whole restore can happen in here, just before the swap. The swap's result is returned and not
// raised, so a device lost at that moment reaches the caller as a code.
HResult GfxDevice::Present()
{
    screenshotMaker_->Update();
    PollStatisticsQueries();
    CheckCooperativeLevel();
    return StoreDX(GetInterface()->Present(nullptr, nullptr, nullptr, nullptr));
}

void GfxDevice::Reset()
{
    ProgramLog(u"Reseting Direct3DDevice9...\n");
    // The device handed this surface out with a reference added, and a reset fails while such a
    // reference is held.
    SafeRelease(defaultDepthStencil_);
    PollStatisticsQueries();
    if (!resourceStatistics_)
        resourceStatistics_ = new GfxQuery(D3DQUERYTYPE_RESOURCEMANAGER);
    D3DDEVINFO_RESOURCEMANAGER info;
    if (ReadResourceStatistics(resourceStatistics_.GetPtr(), info))
        for (int32_t i = 0; i < 8; ++i) {
            ProgramLog(x::FormatString(u"^2--------- resStat #%d----------- \n", i));
            ResourceLines(info.stats[i], i, [](const std::u16string& line) { ProgramLog(line + u"\n"); });
        }
    ReleaseStatisticsQueries();
    InitDevice(false);
    const HResult hr = StoreDX(GetInterface()->Reset(&presentParameters));
    // D3DERR_DEVICELOST is let through because the device can be lost again during the reset; a
    // later cooperative level check tries once more.
    if (hr != S_OK && hr != D3DERR_DEVICELOST)
        throw DXException(u"Failed to reset Direct3D device", hr);
    if (dialogBoxMode_)
        ZO_GFX_VERIFY(GetInterface()->SetDialogBoxMode(1));
    // A reset drops what was bound to the device, so a cache left filled would skip a call whose
    // binding no longer exists.
    EmptyCaches();
    StoreDX(GetInterface()->GetDepthStencilSurface(&defaultDepthStencil_));
    ProgramLog(u"^2Ok\n");
}

// The batch rate is an estimate from this frame's draw count: 500 draws at a rate of 60 give 30000
// batches/sec. Without a program the rate is taken as 0.
void GfxDevice::PublishFrameStatistics()
{
    DebugPanel* panel = GetDebugPanel();
    if (!panel)
        return;
    Program* program = GetProgram();
    const double fps = program ? program->rateMeter.rate : 0.0;
    panel->AddText(x::FormatString(u"triangleCount = %d", primitiveCount));
    panel->AddText(x::FormatString(u"drawPrimitiveCount = %d", drawCallCount));
    panel->AddText(x::FormatString(u"batches/sec=%lf", fps * double(drawCallCount)));
}

void GfxDevice::RunStatisticsQueries()
{
    DebugPanel* panel = GetDebugPanel();
    if (!panel)
        return;
    Environment* environment = GetEnvironment();
    // A missing environment or variable gives -1, which lies outside 0 to 7 and so drops the
    // query; a value of 3 shows stats[3].
    const int32_t type = environment ? environment->Int(u"gfx:resourceStatistics").value_or(-1) : -1;
    if (type < 0 || type > 7) {
        resourceStatistics_ = nullptr;
    } else {
        if (!resourceStatistics_)
            resourceStatistics_ = new GfxQuery(D3DQUERYTYPE_RESOURCEMANAGER);
        D3DDEVINFO_RESOURCEMANAGER info;
        // Shows what an earlier poll fetched; until a complete record is there, no lines are
        // added.
        if (ReadResourceStatistics(resourceStatistics_.GetPtr(), info))
            ResourceLines(info.stats[type], type, [panel](const std::u16string& line) { panel->AddText(line); });
    }
    // No environment counts as switched off. This branch leaves the method, so output that does
    // not depend on the vertex statistics belongs above it.
    if (!(environment && environment->Bool(u"gfx:vertexStatistics").value_or(false))) {
        vertexStatistics_ = nullptr;
        return;
    }
    if (!vertexStatistics_)
        vertexStatistics_ = new GfxQuery(D3DQUERYTYPE_VERTEXSTATS);
    if (vertexStatistics_->Data() && vertexStatistics_->GetSize() >= sizeof(D3DDEVINFO_D3DVERTEXSTATS)) {
        D3DDEVINFO_D3DVERTEXSTATS stats;
        std::memcpy(&stats, vertexStatistics_->Data(), sizeof stats);
        panel->AddText(x::FormatString(u"vertStat.NumRenderedTriangles=%u", stats.NumRenderedTriangles));
        panel->AddText(x::FormatString(u"vertStat.NumExtraClippingTriangles=%u", stats.NumExtraClippingTriangles));
    }
}

void GfxDevice::PollStatisticsQueries()
{
    if (!GetDebugPanel())
        return;
    // These query kinds take an END with no BEGIN before it. A query without an interface is
    // skipped.
    for (GfxQuery* query : {resourceStatistics_.GetPtr(), vertexStatistics_.GetPtr()})
        if (query && query->GetInterface()) {
            StoreDX(query->GetInterface()->Issue(D3DISSUE_END));
            query->GetData();
        }
}

void GfxDevice::ReleaseStatisticsQueries()
{
    if (!GetDebugPanel())
        return;
    resourceStatistics_ = nullptr;
    vertexStatistics_ = nullptr;
}

} // namespace zo
