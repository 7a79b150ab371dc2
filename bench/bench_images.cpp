// 100 PNG files of 512 by 512 with alpha made into DXT5 textures with their full chains:
// through the image layer onto a recording device, and side by side the least any such
// load must do with the same libraries alone (stb_image's decode, each level halved in
// bytes, stb_dxt's compression of every level). Goal: the layer at most 1.3 times that.
#include "platform/fx/pfImage.h"
#include "platform/gfx/pfGfxRecording.h"

#include <stb/stb_dxt.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace pf;

// Runs the same in-memory PNG files through two loaders, each iteration covering the whole set.
// Files makes the set once, on first use, and both benchmarks fetch it before their timed loops,
// so neither pays for the encoding. ImageLayer creates and releases one texture per file, while
// StbAlone decodes, compresses and halves by hand down to a 1 by 1 level and reuses one output
// buffer.
constexpr int kFiles = 100;
constexpr int kSide = 512;

// Called by the PNG writer with each piece of output; adding at the end keeps the file whole
// however many pieces come.
void Append(void* context, void* data, int size)
{
    auto* file = static_cast<std::vector<uint8_t>*>(context);
    file->insert(file->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Gradients with a little noise, so that neither the PNG nor the blocks are trivial.
const std::vector<std::vector<uint8_t>>& Files()
{
    static const std::vector<std::vector<uint8_t>> files = [] {
        std::vector<std::vector<uint8_t>> out;
        uint32_t noise = 1;
        for (int f = 0; f < kFiles; ++f) {
            std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    // The sequence runs on from file to file, so each picture gets noise of its
                    // own. Only three bits, 0 to 7, reach the green channel.
                    noise = noise * 214013 + 2531011;
                    uint8_t* t = &rgba[(size_t(y) * kSide + x) * 4];
                    // The cast wraps at 256: in file 1 the last column gives 255 + 1, stored as 0,
                    // so the file number shifts the red gradient.
                    t[0] = uint8_t(x / 2 + f);
                    t[1] = uint8_t(y / 2 + ((noise >> 16) & 7));
                    t[2] = uint8_t((x + y) / 4);
                    // Alpha falls from 255 in the top row to 128 in the last, so it varies down
                    // the picture without reaching zero.
                    t[3] = uint8_t(255 - y / 4);
                }
            std::vector<uint8_t> file;
            stbi_write_png_to_func(Append, &file, kSide, kSide, 4, rgba.data(), kSide * 4);
            out.push_back(std::move(file));
        }
        return out;
    }();
    return files;
}

void ImageLayer(benchmark::State& state)
{
    const auto& files = Files();
    IDirect3D9* d3d = MakeRecordingDirect3D(MakeDefaultRecordingScript());
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = p.BackBufferHeight = 16;
    p.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
    for (auto _ : state)
        for (const auto& file : files) {
            // Released within the loop, so the time includes freeing each texture and no more than
            // one is alive at once.
            IDirect3DTexture9* texture = nullptr;
            if (FAILED(CreateTextureFromFileInMemoryEx(device, file.data(), uint32_t(file.size()), D3DX_DEFAULT,
                                                       D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_DXT5, D3DPOOL_MANAGED,
                                                       D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture)))
                std::abort();
            texture->Release();
        }
    device->Release();
    d3d->Release();
}
BENCHMARK(ImageLayer)->Unit(benchmark::kMillisecond);

void StbAlone(benchmark::State& state)
{
    const auto& files = Files();
    // DXT5 takes 16 bytes for 16 texels, one byte each, so the largest level fills this exactly:
    // 128 × 128 blocks × 16 = 262,144. Smaller levels overwrite its start.
    std::vector<uint8_t> blocks(size_t(kSide) * kSide);
    for (auto _ : state)
        for (const auto& file : files) {
            int w = 0, h = 0, channels = 0;
            // The last argument forces four channels, so the size below is w × h × 4 whatever the
            // file holds.
            stbi_uc* texels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 4);
            std::vector<uint8_t> level(texels, texels + size_t(w) * h * 4);
            stbi_image_free(texels);
            for (;;) {
                uint8_t* out = blocks.data();
                for (int by = 0; by < h; by += 4)
                    for (int bx = 0; bx < w; bx += 4, out += 16) {
                        uint8_t block[64];
                        for (int i = 0; i < 16; ++i) {
                            // Blocks that reach past the level repeat its last column and row: at
                            // 2 by 2 the columns read are 0, 1, 1, 1. Without the clamp the 2 by 2
                            // and 1 by 1 levels would be read out of bounds.
                            const int x = std::min(bx + i % 4, w - 1), y = std::min(by + i / 4, h - 1);
                            std::copy_n(&level[(size_t(y) * w + x) * 4], 4, &block[i * 4]);
                        }
                        stb_compress_dxt_block(out, block, 1, STB_DXT_NORMAL);
                    }
                benchmark::DoNotOptimize(blocks.data());
                // Tested after compressing, so the 1 by 1 level is written too: ten levels from
                // 512 down.
                if (w == 1 && h == 1)
                    break;
                // Held at 1, so a side that reaches 1 first would stay there while the other went
                // on halving.
                const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
                std::vector<uint8_t> next(size_t(nw) * nh * 4);
                for (int y = 0; y < nh; ++y)
                    for (int x = 0; x < nw; ++x)
                        for (int c = 0; c < 4; ++c) {
                            // The clamps matter only when a side is already 1; the second sample
                            // then repeats the first.
                            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                            const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                            const int sum = level[(size_t(y0) * w + x0) * 4 + c] + level[(size_t(y0) * w + x1) * 4 + c] +
                                            level[(size_t(y1) * w + x0) * 4 + c] + level[(size_t(y1) * w + x1) * 4 + c];
                            // Adding 2 rounds to nearest: 10, 11, 11, 11 sum to 43 and give 11,
                            // where plain division would give 10.
                            next[(size_t(y) * nw + x) * 4 + c] = uint8_t((sum + 2) / 4);
                        }
                // The sizes change only after the halving, as the loops above index the old level
                // by the old w.
                level.swap(next);
                w = nw;
                h = nh;
            }
        }
}
BENCHMARK(StbAlone)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
