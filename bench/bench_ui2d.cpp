// 10,000 quads a frame through the image renderer (virtual-screen mapping, the ring of
// vertices, one TRIANGLEFAN draw each) over the Direct3D-shaped layer on OpenGL, and
// side by side the same quads drawn directly in OpenGL (the same mapping done here, a
// stream buffer orphaned when full, one draw each). Both run on Mesa's software
// renderer under a private Xvfb at 960 by 720; every frame ends with glFinish. Goal:
// the renderer at most 1.3 times the direct time; the program prints the ratio. A third
// run makes the same draws through the layer alone (lock, write, unlock, draw), so the
// ratio splits into the renderer's share and the layer's.
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoVertexTypes.h"
#include "engine/frame/zoProgram.h"
#include "platform/gfx/pfGlFunctions.h"
#include "bench/BenchGlProgram.h"
#include "bench/BenchScratch.h"
#include "platform/window/pfMainWindow.h"
#include "script/console/zoEnvironment.h"
#include "tests/support/XvfbDisplay.h"
#include "ui/2d/zoImageRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace pf;

constexpr int kQuads = 10000;
constexpr int kWidth = 960, kHeight = 720;

// The quads' corners on the virtual screen: a grid of 100 by 100 small quads.
void Corners(int quad, float& x0, float& y0, float& x1, float& y1)
{
    x0 = float(quad % 100) * 6.4f;
    y0 = float(quad / 100) * 4.8f;
    x1 = x0 + 4;
    y1 = y0 + 3;
}

// The client's display, program, window, device and renderer, made once.
struct Stage {
    Stage()
    {
        display = std::make_unique<test::XvfbDisplay>(kWidth, kHeight);
        if (!display->Running())
            return;
        setenv("DISPLAY", display->Name().c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        program = new zo::Program(u"Bench");
        program->windowed = true;
        pf::SetMainWindowOpenGL(true);
        program->CreateMainWindow(u"Bench", 0, kWidth, kHeight);
        if (!program->GetMainWindow())
            return;
        environment = new zo::Environment;
        zo::SetEnvironment(environment.GetPtr());
        environment->Init();
        zo::SetGfx(new zo::Gfx());
        zo::GetGfx()->Enumerate();
        zo::SetGfxDevice(new zo::GfxDevice(2, true, false));
        device = zo::GetGfxDevice();
        if (!device || !device->GetInterface())
            return;
        device->GetInterface()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->GetInterface()->SetRenderState(D3DRS_ZENABLE, 0);
        renderer = new zo::ImageRenderer;
        zo::SetImageRenderer(renderer.GetPtr());
    }
    // The renderer before the device, the device before the window's program.
    ~Stage()
    {
        zo::SetImageRenderer(nullptr);
        renderer = nullptr;
        zo::SetGfxDevice(nullptr);
        zo::SetGfx(nullptr);
        zo::SetEnvironment(nullptr);
        environment = nullptr;
        if (program && zo::GetProgram() == program)
            zo::SetProgram(nullptr);
    }

    bench::ScratchHome home{"ui2d"};
    std::unique_ptr<test::XvfbDisplay> display;
    zo::Program* program = nullptr;   // held as the process's program
    x::H<zo::Environment> environment;
    zo::GfxDevice* device = nullptr;
    x::H<zo::ImageRenderer> renderer;
};

Stage& TheStage()
{
    static Stage stage;
    return stage;
}

void BM_ImageRenderer(benchmark::State& state)
{
    Stage& stage = TheStage();
    if (!stage.renderer) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    zo::GfxDevice& device = *stage.device;
    zo::ImageRenderer& renderer = *stage.renderer;
    renderer.color = {1, 0.5f, 0.25f, 1};
    for (auto _ : state) {
        device.BeginScene();
        device.Clear(0xFF000000, 1.0f, 0, true, false, false);
        renderer.Begin();
        for (int quad = 0; quad < kQuads; ++quad) {
            float x0, y0, x1, y1;
            Corners(quad, x0, y0, x1, y1);
            renderer.DrawQuad(x0, y0, x1, y1, 0, 0, 1, 1, nullptr);
        }
        renderer.End();
        device.EndScene();
        gl::Finish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}
BENCHMARK(BM_ImageRenderer)->Unit(benchmark::kMillisecond);

// The renderer's calls to the layer without the renderer: a dynamic buffer of as many
// vertices, locked without overwriting (discarded when full), one fan draw a quad.
void BM_LayerAlone(benchmark::State& state)
{
    Stage& stage = TheStage();
    if (!stage.renderer) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    IDirect3DDevice9* device = stage.device->GetInterface();
    constexpr uint32_t kRing = uint32_t(zo::ImageRenderer::kCapacity), kStride = sizeof(zo::VertexC);
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (device->CreateVertexBuffer(kRing * kStride, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, zo::VertexC::kFVF,
                                   D3DPOOL_DEFAULT, &buffer, nullptr) != D3D_OK) {
        state.SkipWithError("no vertex buffer");
        return;
    }
    // The engine's device caches its bindings: they go back to it untouched.
    device->SetStreamSource(0, buffer, 0, kStride);
    device->SetFVF(zo::VertexC::kFVF);
    const uint32_t colour = zo::ColorToARGB({1, 0.5f, 0.25f, 1});
    const float sx = float(kWidth) / 640, sy = float(kHeight) / 480;
    auto clipX = [&](float x) { return (x * sx - 0.5f) * (2.0f / kWidth) - 1; };
    auto clipY = [&](float y) { return 1 - (y * sy - 0.5f) * (2.0f / kHeight); };
    uint32_t at = 0;
    for (auto _ : state) {
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        for (int quad = 0; quad < kQuads; ++quad) {
            float x0, y0, x1, y1;
            Corners(quad, x0, y0, x1, y1);
            uint32_t flags = D3DLOCK_NOOVERWRITE;
            if (at + 4 > kRing) {
                at = 0;
                flags = D3DLOCK_DISCARD;
            }
            void* data = nullptr;
            if (buffer->Lock(at * kStride, 4 * kStride, &data, flags) != D3D_OK) {
                state.SkipWithError("the lock failed");
                break;
            }
            auto* v = static_cast<zo::VertexC*>(data);
            v[0] = {clipX(x0), clipY(y0), 0.5f, colour, 0, 0};
            v[1] = {clipX(x1), clipY(y0), 0.5f, colour, 1, 0};
            v[2] = {clipX(x1), clipY(y1), 0.5f, colour, 1, 1};
            v[3] = {clipX(x0), clipY(y1), 0.5f, colour, 0, 1};
            buffer->Unlock();
            if (device->DrawPrimitive(D3DPT_TRIANGLEFAN, at, 2) != D3D_OK) {
                state.SkipWithError("the draw failed");
                break;
            }
            at += 4;
        }
        device->EndScene();
        gl::Finish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
    device->SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
    // The engine's caches still name what they bound last: the renderer binds again.
    stage.device->SetVertexBuffer(0, nullptr, 0);
}
BENCHMARK(BM_LayerAlone)->Unit(benchmark::kMillisecond);

const char* kVertex = R"(#version 450 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 uv;
out vec4 c;
void main() { gl_Position = vec4(position, 1.0); c = colour + vec4(uv, 0.0, 0.0) * 0.0; }
)";
const char* kFragment = R"(#version 450 core
in vec4 c;
out vec4 o;
void main() { o = c; }
)";

void BM_DirectOpenGL(benchmark::State& state)
{
    if (!TheStage().renderer) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    // The device's context is current; the direct draws bring their own objects and
    // leave its state changed behind the layer's back, so they run last.
    const GLuint program = benchgl::LinkProgram(kVertex, kFragment);
    GLuint vao = 0, buffer = 0, framebuffer = 0, target = 0;
    gl::CreateVertexArrays(1, &vao);
    gl::CreateBuffers(1, &buffer);
    // As many vertices as the renderer's ring.
    const GLsizeiptr ringBytes = GLsizeiptr(zo::ImageRenderer::kCapacity * sizeof(zo::VertexC));
    gl::NamedBufferData(buffer, ringBytes, nullptr, GL_STREAM_DRAW);
    gl::EnableVertexArrayAttrib(vao, 0);
    gl::VertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, 0);
    gl::VertexArrayAttribBinding(vao, 0, 0);
    gl::EnableVertexArrayAttrib(vao, 1);
    gl::VertexArrayAttribFormat(vao, 1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 12);
    gl::VertexArrayAttribBinding(vao, 1, 0);
    gl::EnableVertexArrayAttrib(vao, 2);
    gl::VertexArrayAttribFormat(vao, 2, 2, GL_FLOAT, GL_FALSE, 16);
    gl::VertexArrayAttribBinding(vao, 2, 0);
    gl::VertexArrayVertexBuffer(vao, 0, buffer, 0, sizeof(zo::VertexC));
    gl::CreateTextures(GL_TEXTURE_2D, 1, &target);
    gl::TextureStorage2D(target, 1, GL_RGBA8, kWidth, kHeight);
    gl::CreateFramebuffers(1, &framebuffer);
    gl::NamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, target, 0);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    gl::Viewport(0, 0, kWidth, kHeight);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_BLEND);
    gl::UseProgram(program);
    gl::BindVertexArray(vao);
    const uint32_t colour = zo::ColorToARGB({1, 0.5f, 0.25f, 1});
    const float sx = float(kWidth) / 640, sy = float(kHeight) / 480;
    auto clipX = [&](float x) { return (x * sx - 0.5f) * (2.0f / kWidth) - 1; };
    auto clipY = [&](float y) { return 1 - (y * sy - 0.5f) * (2.0f / kHeight); };
    GLintptr offset = 0;
    for (auto _ : state) {
        const float black[4] = {0, 0, 0, 1};
        gl::ClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, black);
        for (int quad = 0; quad < kQuads; ++quad) {
            float x0, y0, x1, y1;
            Corners(quad, x0, y0, x1, y1);
            const zo::VertexC v[4] = {{clipX(x0), clipY(y0), 0.5f, colour, 0, 0},
                                      {clipX(x1), clipY(y0), 0.5f, colour, 1, 0},
                                      {clipX(x1), clipY(y1), 0.5f, colour, 1, 1},
                                      {clipX(x0), clipY(y1), 0.5f, colour, 0, 1}};
            if (offset + GLintptr(sizeof v) > ringBytes) {
                gl::NamedBufferData(buffer, ringBytes, nullptr, GL_STREAM_DRAW);
                offset = 0;
            }
            gl::NamedBufferSubData(buffer, offset, sizeof v, v);
            gl::DrawArrays(GL_TRIANGLE_FAN, GLint(offset / GLintptr(sizeof(zo::VertexC))), 4);
            offset += GLintptr(sizeof v);
        }
        gl::Finish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::DeleteFramebuffers(1, &framebuffer);
    gl::DeleteTextures(1, &target);
    gl::DeleteBuffers(1, &buffer);
    gl::DeleteVertexArrays(1, &vao);
    gl::DeleteProgram(program);
}
BENCHMARK(BM_DirectOpenGL)->Unit(benchmark::kMillisecond);


// The console's report, and each benchmark's time per frame kept for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto renderer = reporter.times.find("BM_ImageRenderer");
    const auto direct = reporter.times.find("BM_DirectOpenGL");
    const auto layer = reporter.times.find("BM_LayerAlone");
    const auto end = reporter.times.end();
    if (renderer != end && direct != end && direct->second > 0)
        std::printf("image renderer / direct OpenGL: %.2f (goal: at most 1.30)\n", renderer->second / direct->second);
    if (renderer != end && layer != end && layer->second > 0 && direct != end && direct->second > 0)
        std::printf("  of which image renderer / layer alone: %.2f, layer alone / direct OpenGL: %.2f\n",
                    renderer->second / layer->second, layer->second / direct->second);
    benchmark::Shutdown();
    return 0;
}
