// Loading 100 PNG textures of 512 by 512 with full mip chains and DXT compression, as
// the texture loader does it (the whole file read, its information, the texture made
// from memory at DXT4 with every level; the recording device, so the time is the image
// layer's, not a driver's), side by side with the peer doing the least the same result
// needs: stb_image's decode of the same files, a 2 by 2 average for each level and
// stb_dxt's compression of every level. Goal: the loader at most 1.3 times the peer.
// The engine's own Texture::Load adds the pack lookup and the format search, which do
// not depend on the image; the libraries above the graphics layer are left out of the
// optimised build here, as GCC 12 warns falsely (-Wrestrict) in them at -O3.
#include "platform/fx/pfImage.h"
#include "platform/gfx/pfGfxRecording.h"

#include <benchmark/benchmark.h>
#include <stb_dxt.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 100;
constexpr int kSide = 512;

std::string FileName(const std::string& folder, int i)
{
    return folder + "/t" + std::to_string(i) + ".png";
}

std::vector<unsigned char> ReadFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The recording device and 100 files in a fresh folder.
struct Stage {
    Stage()
    {
        char pattern[] = "/tmp/vk-bench-XXXXXX";
        folder = mkdtemp(pattern);
        for (int i = 0; i < kFiles; ++i) {
            std::vector<unsigned char> rgb(size_t(kSide) * kSide * 3);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    unsigned char* p = &rgb[(size_t(y) * kSide + x) * 3];
                    p[0] = static_cast<unsigned char>(x + i);
                    p[1] = static_cast<unsigned char>(y * 3 + x / 7);
                    p[2] = static_cast<unsigned char>((x ^ y) + i * 13);
                }
            stbi_write_png(FileName(folder, i).c_str(), kSide, kSide, 3, rgb.data(), kSide * 3);
        }
        script = pf::MakeDefaultRecordingScript();
        d3d = pf::MakeRecordingDirect3D(script);
        pf::D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = p.BackBufferHeight = 64;
        p.BackBufferFormat = pf::D3DFMT_X8R8G8B8;
        p.Windowed = 1;
        d3d->CreateDevice(0, pf::D3DDEVTYPE_HAL, nullptr, pf::D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
    }
    ~Stage()
    {
        if (device)
            device->Release();
        d3d->Release();
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    std::shared_ptr<pf::RecordingScript> script;
    pf::IDirect3D9* d3d = nullptr;
    pf::IDirect3DDevice9* device = nullptr;
};

Stage& GetStage()
{
    static Stage stage;
    return stage;
}

void BM_LoaderTextures(benchmark::State& state)
{
    Stage& stage = GetStage();
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            const std::vector<unsigned char> file = ReadFile(FileName(stage.folder, i));
            pf::ImageInfo info;
            pf::GetImageInfoFromFileInMemory(file.data(), uint32_t(file.size()), &info);
            pf::IDirect3DTexture9* texture = nullptr;
            pf::CreateTextureFromFileInMemoryEx(stage.device, file.data(), uint32_t(file.size()), kSide, kSide,
                                                pf::D3DX_DEFAULT, 0, pf::D3DFMT_DXT4, pf::D3DPOOL_MANAGED,
                                                pf::D3DX_DEFAULT, pf::D3DX_DEFAULT, 0, nullptr, nullptr, &texture);
            if (!texture) {
                state.SkipWithError("the image layer made no texture");
                return;
            }
            texture->Release();
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_LoaderTextures)->Unit(benchmark::kMillisecond);

// One level into 4 by 4 blocks of DXT5 layout (the loader's DXT4 holds the same blocks).
void Compress(const std::vector<unsigned char>& rgba, int side, std::vector<unsigned char>& out)
{
    for (int by = 0; by < side; by += 4)
        for (int bx = 0; bx < side; bx += 4) {
            unsigned char block[64];
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const int sx = std::min(bx + x, side - 1), sy = std::min(by + y, side - 1);
                    std::copy_n(&rgba[(size_t(sy) * side + sx) * 4], 4, &block[(y * 4 + x) * 4]);
                }
            unsigned char dest[16];
            stb_compress_dxt_block(dest, block, 1, STB_DXT_NORMAL);
            out.insert(out.end(), dest, dest + 16);
        }
}

void BM_PeerStbDecodeAndDxt(benchmark::State& state)
{
    Stage& stage = GetStage();
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            const std::vector<unsigned char> file = ReadFile(FileName(stage.folder, i));
            int w = 0, h = 0, n = 0;
            unsigned char* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
            std::vector<unsigned char> level(pixels, pixels + size_t(w) * h * 4);
            stbi_image_free(pixels);
            std::vector<unsigned char> out;
            for (int side = w; side >= 1; side /= 2) {
                Compress(level, side, out);
                if (side == 1)
                    break;
                const int half = side / 2;
                std::vector<unsigned char> next(size_t(half) * half * 4);
                for (int y = 0; y < half; ++y)
                    for (int x = 0; x < half; ++x)
                        for (int c = 0; c < 4; ++c) {
                            const auto at = [&](int xx, int yy) { return level[(size_t(yy) * side + xx) * 4 + c]; };
                            next[(size_t(y) * half + x) * 4 + c] = static_cast<unsigned char>(
                                (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                 at(2 * x + 1, 2 * y + 1) + 2) / 4);
                        }
                level.swap(next);
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_PeerStbDecodeAndDxt)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
