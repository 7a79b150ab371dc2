#pragma once
#include "platform/music/pfMusic.h"

#include <deque>
#include <string>
#include <vector>

namespace pf::music {

// A graph that keeps what it is told and plays nothing. While a FakeGraphs lives, the
// filter graph that CreateFilterGraph makes is a fake one; the test reaches every fake
// made so far, posts their events and scripts the results of RenderFile.
class FakeGraph final : public GraphBuilder,
                        public MediaControl,
                        public MediaSeeking,
                        public MediaEventEx,
                        public BasicAudio,
                        public VideoWindow {
public:
    uint32_t AddRef() override { return ++count; }
    uint32_t Release() override;

    HResult RenderFile(const char16_t* file, const char16_t* playList) override;
    HResult QueryMediaControl(MediaControl** out) override;
    HResult QueryMediaSeeking(MediaSeeking** out) override;
    HResult QueryMediaEventEx(MediaEventEx** out) override;
    HResult QueryBasicAudio(BasicAudio** out) override;
    HResult QueryVideoWindow(VideoWindow** out) override;

    HResult Run() override;
    HResult Pause() override;
    HResult Stop() override;
    HResult GetState(uint32_t timeout, FilterState* state) override;

    HResult SetPositions(RefTime* current, uint32_t currentFlags, RefTime* stop, uint32_t stopFlags) override;
    HResult GetCurrentPosition(RefTime* current) override;
    HResult GetDuration(RefTime* duration) override;

    HResult GetEvent(int32_t* code, LongPtr* param1, LongPtr* param2, uint32_t timeout) override;
    HResult FreeEventParams(int32_t code, LongPtr param1, LongPtr param2) override;

    HResult put_Volume(int32_t volume) override;
    HResult get_Volume(int32_t* volume) override;
    HResult put_AutoShow(int32_t show) override;

    void Post(int32_t code) { events.push_back(code); }

    uint32_t count = 1;
    std::u16string file;
    HResult renderResult = S_OK;
    FilterState state = State_Stopped;
    RefTime position = 0;       // moved only by SetPositions and Advance
    int32_t volume = kVolumeFull;
    std::deque<int32_t> events;
    int32_t freedEvents = 0;
    std::vector<std::string> log;   // "Run", "Pause", "Stop", "SetPositions 0", "put_Volume -987"
    bool released = false;
};

class FakeGraphs {
public:
    FakeGraphs();
    ~FakeGraphs();
    FakeGraphs(const FakeGraphs&) = delete;
    FakeGraphs& operator=(const FakeGraphs&) = delete;

    static FakeGraphs* Current();

    // The result the next graphs' RenderFile answers with; creation itself can fail too.
    HResult renderResult = S_OK;
    HResult createResult = S_OK;
    std::vector<FakeGraph*> made;   // alive or not: a released graph is kept, marked
};

} // namespace pf::music
