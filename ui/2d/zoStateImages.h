#pragma once
#include "engine/devices/zoStateServices.h"

namespace zo {

// The program states' 2D pass on the process's image renderer, and their text (the
// frame rate) in the console font of the global data.
class RendererStateImages : public StateImages {
public:
    void Begin() override;
    void End() override;
    void DrawConsoleText(float x, float y, const std::u16string& text, float scale) override;
};

// Puts one renderer-backed service in the program states' services, or takes it out;
// the program connects it once the renderer exists and disconnects it before the
// renderer goes.
void ConnectStateImages();
void DisconnectStateImages();

} // namespace zo
