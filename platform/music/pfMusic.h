#pragma once
#include "platform/os/pfResult.h"
#include "platform/os/pfUnknown.h"

#include <cstdint>
#include <string>

namespace pf::music {

// A DirectShow-shaped filter graph for music: a file rendered into it plays through the
// graph's own audio output; the graph is run, paused, stopped and seeked through its
// control interfaces and reports the end of the stream as an event that the caller
// polls. Objects are reference counted as COM objects are: a created object comes with
// one reference, and every interface of a graph shares the graph's count.

using RefTime = int64_t;   // hundreds of nanoseconds
using LongPtr = intptr_t;

enum FilterState : int32_t { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

constexpr int32_t EC_COMPLETE = 0x01;
constexpr int32_t EC_USERABORT = 0x02;
constexpr int32_t EC_ERRORABORT = 0x03;
constexpr uint32_t INFINITE = 0xFFFFFFFF;

constexpr uint32_t AM_SEEKING_NoPositioning = 0;
constexpr uint32_t AM_SEEKING_AbsolutePositioning = 1;
constexpr uint32_t AM_SEEKING_RelativePositioning = 2;

constexpr int32_t kVolumeSilence = -10000;   // IBasicAudio's range, hundredths of a decibel
constexpr int32_t kVolumeFull = 0;

using Unknown = pf::IUnknown;

class MediaControl : public Unknown {
public:
    virtual HResult Run() = 0;
    virtual HResult Pause() = 0;
    virtual HResult Stop() = 0;
    virtual HResult GetState(uint32_t timeout, FilterState* state) = 0;
};

class MediaSeeking : public Unknown {
public:
    virtual HResult SetPositions(RefTime* current, uint32_t currentFlags, RefTime* stop, uint32_t stopFlags) = 0;
    virtual HResult GetCurrentPosition(RefTime* current) = 0;
    virtual HResult GetDuration(RefTime* duration) = 0;
};

class MediaEventEx : public Unknown {
public:
    // E_ABORT when no event came within the time-out (milliseconds).
    virtual HResult GetEvent(int32_t* code, LongPtr* param1, LongPtr* param2, uint32_t timeout) = 0;
    virtual HResult FreeEventParams(int32_t code, LongPtr param1, LongPtr param2) = 0;
};

class BasicAudio : public Unknown {
public:
    virtual HResult put_Volume(int32_t volume) = 0;
    virtual HResult get_Volume(int32_t* volume) = 0;
};

// Music has no picture: the window interface is there because callers take it.
class VideoWindow : public Unknown {
public:
    virtual HResult put_AutoShow(int32_t show) = 0;
};

class GraphBuilder : public Unknown {
public:
    virtual HResult RenderFile(const char16_t* file, const char16_t* playList) = 0;
    // QueryInterface for the graph's other interfaces.
    virtual HResult QueryMediaControl(MediaControl** out) = 0;
    virtual HResult QueryMediaSeeking(MediaSeeking** out) = 0;
    virtual HResult QueryMediaEventEx(MediaEventEx** out) = 0;
    virtual HResult QueryBasicAudio(BasicAudio** out) = 0;
    virtual HResult QueryVideoWindow(VideoWindow** out) = 0;
};

// CoCreateInstance of the filter graph. The graph decodes with libsndfile and plays
// through OpenAL Soft unless a test put another factory in place (null puts it back).
using GraphFactory = HResult (*)(GraphBuilder** out);
HResult CreateFilterGraph(GraphBuilder** out);
void SetGraphFactory(GraphFactory factory);

// The libsndfile graph: the file's format is found by its content (Ogg Vorbis, FLAC,
// WAVE, MP3, ...), whatever its name. It streams on a thread of its own.
HResult CreateSndfileGraph(GraphBuilder** out);

} // namespace pf::music
