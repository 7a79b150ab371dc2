#pragma once
#include "base/xSmartPtr.h"
#include "engine/devices/zoCOMInterface.h"
#include "platform/music/pfMusic.h"

#include <cstdint>
#include <string>

namespace zo {

// Holders of the filter graph's interfaces, each queried from the graph when made (none
// without a graph). Only the calls named here raise on failure; every other result is
// kept as the last DirectX result.

class MediaControl : public COMInterface<pf::music::MediaControl> {
public:
    explicit MediaControl(pf::music::GraphBuilder* graph);
    // Paused runs, anything else pauses.
    void TogglePause();
};

class MediaSeeking : public COMInterface<pf::music::MediaSeeking> {
public:
    explicit MediaSeeking(pf::music::GraphBuilder* graph);
    void SetPosition(int64_t position);
};

class MediaEventEx : public COMInterface<pf::music::MediaEventEx> {
public:
    explicit MediaEventEx(pf::music::GraphBuilder* graph);
    void FreeEventParams(int32_t code, pf::music::LongPtr param1, pf::music::LongPtr param2);
};

class VideoWindow : public COMInterface<pf::music::VideoWindow> {
public:
    explicit VideoWindow(pf::music::GraphBuilder* graph);
};

class BasicAudio : public COMInterface<pf::music::BasicAudio> {
public:
    explicit BasicAudio(pf::music::GraphBuilder* graph);
};

// The filter graph of one music player and the holders of its interfaces.
class GraphBuilder : public COMInterface<pf::music::GraphBuilder> {
public:
    GraphBuilder();   // CoCreateInstance of the filter graph; its result is not checked
    void RenderFile(const std::u16string& name);

    x::H<MediaControl> mediaControl;
    x::H<MediaSeeking> mediaSeeking;
    x::H<MediaEventEx> mediaEvent;
    x::H<VideoWindow> videoWindow;
    x::H<BasicAudio> basicAudio;
};

// The source file name failed music calls report.
constexpr const char* kShowSource = "dxShow";

} // namespace zo
