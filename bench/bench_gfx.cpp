// 10,000 small draws from memory a frame: through the Direct3D-shaped layer over OpenGL,
// and side by side the same draws made directly in OpenGL (a stream buffer, one draw
// each). Both run on Mesa's software renderer under a private Xvfb; every frame ends
// with glFinish, so the time is the whole frame's. Goal: the layer at most 1.3 times
// the direct time.
#include "platform/gfx/pfGfx.h"
#include "platform/gfx/pfGlFunctions.h"
#include "bench/BenchGlProgram.h"
#include "tests/support/GlStage.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace pf;

constexpr int kBatches = 10000;
constexpr int kSize = 64;

// 16 bytes without padding: the position at 0 and the colour at 12. The layer's vertex format and
// the direct path's attribute offsets both rely on this layout, so change them together.
struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
};

// One small triangle per batch, spread over the frame.
void MakeTriangle(int batch, Vertex (&v)[3])
{
    // The batches fill a grid of 100 by 100 cells, each 0.02 wide in clip space. Batch 250 is
    // column 50, row 2, so x = 0 and y = -0.96. A cell is 0.64 of a pixel on the 64 pixel target,
    // which keeps the fill cost small beside the cost of the draws.
    const float x = float(batch % 100) / 50.0f - 1.0f, y = float(batch / 100) / 50.0f - 1.0f;
    v[0] = {x, y, 0.5f, 0xFFFF0000};
    v[1] = {x + 0.02f, y, 0.5f, 0xFF00FF00};
    v[2] = {x, y + 0.02f, 0.5f, 0xFF0000FF};
}

test::GlStageOnOwnDisplay& TheStage()
{
    // Made at the first call and shared by both benchmarks, which may each be entered several
    // times while the iteration count is being found.
    static test::GlStageOnOwnDisplay stage(kSize, true);
    return stage;
}

void BM_LayerDrawPrimitiveUP(benchmark::State& state)
{
    IDirect3DDevice9* device = TheStage().device;
    if (!device) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    // The triangles wind counter-clockwise, which Direct3D culls by default.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    for (auto _ : state) {
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        for (int batch = 0; batch < kBatches; ++batch) {
            Vertex v[3];
            MakeTriangle(batch, v);
            // Set again for every draw, so the layer's time includes this repeated call, while the
            // direct path binds its vertex array once.
            device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
            // Direct3D has finished with the caller's memory when this returns, so the vertices
            // can live on the stack.
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex));
        }
        device->EndScene();
        gl::Finish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatches);
}
BENCHMARK(BM_LayerDrawPrimitiveUP)->Unit(benchmark::kMillisecond);

// Locations 0 and 2 must match the attributes enabled on the vertex array below.
const char* kVertex = R"(#version 450 core
layout(location = 0) in vec3 position;
layout(location = 2) in vec4 colour;
out vec4 c;
void main() { gl_Position = vec4(position, 1.0); c = colour; }
)";
const char* kFragment = R"(#version 450 core
in vec4 c;
out vec4 o;
void main() { o = c; }
)";

void BM_DirectOpenGL(benchmark::State& state)
{
    if (!TheStage().device) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    // The layer's context is current; the direct draws bring their own objects.
    const GLuint program = benchgl::LinkProgram(kVertex, kFragment);
    GLuint vao = 0, buffer = 0, framebuffer = 0, target = 0;
    gl::CreateVertexArrays(1, &vao);
    gl::CreateBuffers(1, &buffer);
    // 4 MiB holds 87,381 triangles of 48 bytes, so the buffer is renewed about every ninth frame.
    const GLsizeiptr ringBytes = GLsizeiptr(4) << 20;
    gl::NamedBufferData(buffer, ringBytes, nullptr, GL_STREAM_DRAW);
    gl::EnableVertexArrayAttrib(vao, 0);
    gl::VertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, 0);
    gl::VertexArrayAttribBinding(vao, 0, 0);
    gl::EnableVertexArrayAttrib(vao, 2);
    // A D3DCOLOR lies in memory as blue, green, red, alpha on a little-endian machine. GL_BGRA
    // puts the channels back in order, and it requires the normalised flag: 0xFFFF0000 arrives as
    // opaque red.
    gl::VertexArrayAttribFormat(vao, 2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 12);
    gl::VertexArrayAttribBinding(vao, 2, 0);
    gl::VertexArrayVertexBuffer(vao, 0, buffer, 0, sizeof(Vertex));
    gl::CreateTextures(GL_TEXTURE_2D, 1, &target);
    gl::TextureStorage2D(target, 1, GL_RGBA8, kSize, kSize);
    gl::CreateFramebuffers(1, &framebuffer);
    gl::NamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, target, 0);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_DEPTH_TEST);
    gl::UseProgram(program);
    gl::BindVertexArray(vao);
    // Kept across frames, so that each draw writes to a fresh part of the buffer.
    GLintptr offset = 0;
    for (auto _ : state) {
        const float black[4] = {0, 0, 0, 1};
        gl::ClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, black);
        for (int batch = 0; batch < kBatches; ++batch) {
            Vertex v[3];
            MakeTriangle(batch, v);
            if (offset + GLintptr(sizeof v) > ringBytes) {
                // New storage under the same name lets pending draws keep the old data, and the
                // vertex array's binding stays valid.
                gl::NamedBufferData(buffer, ringBytes, nullptr, GL_STREAM_DRAW);
                offset = 0;
            }
            gl::NamedBufferSubData(buffer, offset, sizeof v, v);
            // The offset grows by whole triangles, so the division is exact: offset 96 is vertex
            // 6.
            gl::DrawArrays(GL_TRIANGLES, GLint(offset / GLintptr(sizeof(Vertex))), 3);
            offset += GLintptr(sizeof v);
        }
        // Without this wait, an iteration could end with its draws still queued.
        gl::Finish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatches);
    gl::DeleteFramebuffers(1, &framebuffer);
    gl::DeleteTextures(1, &target);
    gl::DeleteBuffers(1, &buffer);
    gl::DeleteVertexArrays(1, &vao);
    gl::DeleteProgram(program);
}
BENCHMARK(BM_DirectOpenGL)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
