/*
 * Creates a DirectShow filter graph, renders a file into it and queries its control, seeking,
 * event, video and audio interfaces into holders. A null graph gives empty holders, and the
 * methods here then do nothing instead of failing.
 */
#include "engine/devices/zoMusicGraph.h"

#include "engine/frame/zoDXException.h"

namespace zo {

namespace {

// The query argument points to the graph method that fetches one interface, so one template serves
// all five holders. A null graph makes no call and leaves the last result as it was.
template <class I, class Query>
I* QueryFrom(pf::music::GraphBuilder* graph, Query query)
{
    I* out = nullptr;
    if (graph != nullptr)
        SetLastDXResult((graph->*query)(&out));
    return out;
}

} // namespace

MediaControl::MediaControl(pf::music::GraphBuilder* graph)
{
    Adopt(QueryFrom<pf::music::MediaControl>(graph, &pf::music::GraphBuilder::QueryMediaControl));
}

void MediaControl::TogglePause()
{
    pf::music::MediaControl* control = GetInterface();
    if (control == nullptr)
        return;
    pf::music::FilterState state = pf::music::State_Stopped;
    // Waits without a time limit for a pending state change, so that the choice below rests on a
    // settled state.
    SetLastDXResult(control->GetState(pf::music::INFINITE, &state));
    SetLastDXResult(state == pf::music::State_Paused ? control->Run() : control->Pause());
}

MediaSeeking::MediaSeeking(pf::music::GraphBuilder* graph)
{
    Adopt(QueryFrom<pf::music::MediaSeeking>(graph, &pf::music::GraphBuilder::QueryMediaSeeking));
}

void MediaSeeking::SetPosition(int64_t position)
{
    // The stop position is null because its flag says that it stays as it is; only the current
    // position moves.
    if (pf::music::MediaSeeking* seeking = GetInterface())
        VerifyDX(seeking->SetPositions(&position, pf::music::AM_SEEKING_AbsolutePositioning, nullptr,
                                       pf::music::AM_SEEKING_NoPositioning),
                 kShowSource, __LINE__);
}

MediaEventEx::MediaEventEx(pf::music::GraphBuilder* graph)
{
    Adopt(QueryFrom<pf::music::MediaEventEx>(graph, &pf::music::GraphBuilder::QueryMediaEventEx));
}

void MediaEventEx::FreeEventParams(int32_t code, pf::music::LongPtr param1, pf::music::LongPtr param2)
{
    if (pf::music::MediaEventEx* events = GetInterface())
        VerifyDX(events->FreeEventParams(code, param1, param2), kShowSource, __LINE__);
}

VideoWindow::VideoWindow(pf::music::GraphBuilder* graph)
{
    Adopt(QueryFrom<pf::music::VideoWindow>(graph, &pf::music::GraphBuilder::QueryVideoWindow));
}

BasicAudio::BasicAudio(pf::music::GraphBuilder* graph)
{
    Adopt(QueryFrom<pf::music::BasicAudio>(graph, &pf::music::GraphBuilder::QueryBasicAudio));
}

GraphBuilder::GraphBuilder()
{
    // On failure nothing is adopted, and holders made from this null graph stay empty too.
    pf::music::GraphBuilder* graph = nullptr;
    if (pf::SUCCEEDED(pf::music::CreateFilterGraph(&graph)))
        Adopt(graph);
}

void GraphBuilder::RenderFile(const std::u16string& name)
{
    if (pf::music::GraphBuilder* graph = GetInterface())
        VerifyDX(graph->RenderFile(name.c_str(), nullptr), kShowSource, __LINE__);
}

} // namespace zo
