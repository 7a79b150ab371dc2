#pragma once
#include "engine/devices/zoTexture.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "ui/2d/zoImageRenderer.h"

#include <string>
#include <vector>

namespace test {

// The recording device over an 800 by 600 window and the process's renderer on it.
class RendererFixture : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        OpenWindow(true, 800, 600);
        MakeGfx();
        MakeDevice();
        renderer = new zo::ImageRenderer;
        zo::SetImageRenderer(renderer.GetPtr());
        script->calls.clear();
    }
    void TearDown() override
    {
        zo::SetImageRenderer(nullptr);
        renderer = nullptr;
        DeviceFixture::TearDown();
    }
    // The locks as "offset,size,flags)".
    std::vector<std::string> Locks() const
    {
        std::vector<std::string> out;
        for (const std::string& call : script->Calls("Lock("))
            out.push_back(call.substr(call.find(',') + 1));
        return out;
    }
    // The vertices the renderer's buffer holds from the first on.
    const zo::VertexC* Vertices(int32_t first = 0)
    {
        void* data = nullptr;
        renderer->GetBuffer()->GetVertexBuffer().GetInterface()->Lock(0, 0, &data, 0);
        return static_cast<const zo::VertexC*>(data) + first;
    }
    // A back-to-clip conversion: the pixel a clip-space x or y lands on (viewport 800 by 600).
    static float PixelX(float cx) { return (cx + 1) * 400; }
    static float PixelY(float cy) { return (1 - cy) * 300; }

    x::H<zo::ImageRenderer> renderer;
};

} // namespace test
