/*
 * Stands in for the real music graph in tests, recording calls instead of playing sound.
 * Constructing FakeGraphs installs CreateFake as the graph factory, so CreateFilterGraph then
 * hands out FakeGraph objects that are also listed in made. One FakeGraph implements every
 * interface, and the Query methods return the same object with one more reference. Releasing the
 * last reference only marks a graph; the memory goes with FakeGraphs, which must therefore outlive
 * every use of its graphs.
 */
#include "platform/music/pfMusicFake.h"

#include <algorithm>

namespace pf::music {

namespace {

FakeGraphs* g_graphs = nullptr;

HResult CreateFake(GraphBuilder** out)
{
    *out = nullptr;
    if (g_graphs == nullptr)
        return REGDB_E_CLASSNOTREG;
    if (FAILED(g_graphs->createResult))
        return g_graphs->createResult;
    auto* graph = new FakeGraph;
    // Copied at creation, so a later change to FakeGraphs::renderResult reaches only graphs made
    // afterwards.
    graph->renderResult = g_graphs->renderResult;
    g_graphs->made.push_back(graph);
    *out = graph;
    return S_OK;
}

template <class I>
HResult Give(FakeGraph* graph, I* self, I** out)
{
    graph->AddRef();
    *out = self;
    return S_OK;
}

} // namespace

uint32_t FakeGraph::Release()
{
    const uint32_t left = --count;
    if (left == 0)
        released = true;   // kept for the test to read; FakeGraphs frees it
    return left;
}

HResult FakeGraph::RenderFile(const char16_t* name, const char16_t*)
{
    // Logged before the scripted result is looked at, so a refused call still shows in the log
    // while file keeps its old value.
    log.push_back("RenderFile");
    if (FAILED(renderResult))
        return renderResult;
    file = name;
    return S_OK;
}

HResult FakeGraph::QueryMediaControl(MediaControl** out) { return Give<MediaControl>(this, this, out); }
HResult FakeGraph::QueryMediaSeeking(MediaSeeking** out) { return Give<MediaSeeking>(this, this, out); }
HResult FakeGraph::QueryMediaEventEx(MediaEventEx** out) { return Give<MediaEventEx>(this, this, out); }
HResult FakeGraph::QueryBasicAudio(BasicAudio** out) { return Give<BasicAudio>(this, this, out); }
HResult FakeGraph::QueryVideoWindow(VideoWindow** out) { return Give<VideoWindow>(this, this, out); }

HResult FakeGraph::Run()
{
    log.push_back("Run");
    state = State_Running;
    return S_OK;
}

HResult FakeGraph::Pause()
{
    log.push_back("Pause");
    state = State_Paused;
    return S_OK;
}

HResult FakeGraph::Stop()
{
    log.push_back("Stop");
    state = State_Stopped;
    return S_OK;
}

HResult FakeGraph::GetState(uint32_t, FilterState* out)
{
    *out = state;
    return S_OK;
}

HResult FakeGraph::SetPositions(RefTime* current, uint32_t currentFlags, RefTime*, uint32_t)
{
    // Only absolute moves are stored and logged; other modes, or a null position, succeed with no
    // effect.
    if ((currentFlags & 3) == AM_SEEKING_AbsolutePositioning && current) {
        position = *current;
        log.push_back("SetPositions " + std::to_string(*current));
    }
    return S_OK;
}

HResult FakeGraph::GetCurrentPosition(RefTime* current)
{
    *current = position;
    return S_OK;
}

HResult FakeGraph::GetDuration(RefTime* duration)
{
    *duration = 0;
    return S_OK;
}

HResult FakeGraph::GetEvent(int32_t* code, LongPtr* param1, LongPtr* param2, uint32_t)
{
    // Never waits, whatever the time-out: an empty queue answers E_ABORT at once and leaves the
    // outputs untouched.
    if (events.empty())
        return E_ABORT;
    *code = events.front();
    *param1 = 0;
    *param2 = 0;
    events.pop_front();
    return S_OK;
}

HResult FakeGraph::FreeEventParams(int32_t, LongPtr, LongPtr)
{
    ++freedEvents;
    return S_OK;
}

HResult FakeGraph::put_Volume(int32_t value)
{
    // An out-of-range value is logged too, but volume keeps its last accepted value.
    log.push_back("put_Volume " + std::to_string(value));
    if (value < kVolumeSilence || value > kVolumeFull)
        return E_INVALIDARG;
    volume = value;
    return S_OK;
}

HResult FakeGraph::get_Volume(int32_t* value)
{
    *value = volume;
    return S_OK;
}

HResult FakeGraph::put_AutoShow(int32_t)
{
    return S_OK;
}

FakeGraphs::FakeGraphs()
{
    g_graphs = this;
    SetGraphFactory(&CreateFake);
}

FakeGraphs::~FakeGraphs()
{
    // The factory goes first, so CreateFilterGraph is back on the libsndfile graph before the
    // fakes are deleted.
    SetGraphFactory(nullptr);
    if (g_graphs == this)
        g_graphs = nullptr;
    for (FakeGraph* graph : made)
        delete graph;
}

FakeGraphs* FakeGraphs::Current()
{
    return g_graphs;
}

} // namespace pf::music
