// Loading 100 PNG textures of 512 by 512 with full mip chains and DXT compression
// through the engine's texture loader (the recording device: the time is the loader's
// and the image layer's, not a driver's), side by side with the peer doing the least
// the same result needs: stb_image's decode of the same files, a 2 by 2 average for
// each level and stb_dxt's compression of every level. Goal: the loader at most 1.3
// times the peer's time.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoProgram.h"
#include "platform/gfx/pfGfxRecording.h"
#include "platform/os/pfFiles.h"
#include "script/console/zoEnvironment.h"

#include <benchmark/benchmark.h>
#include <stb_dxt.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 100;
constexpr int kSide = 512;

std::string FileName(int i)
{
    return "t" + std::to_string(i) + ".png";
}

// The program, a window under SDL's offscreen driver, the recording device, the console
// settings (compression on, mip maps on) and 100 files in a fresh current folder.
struct Stage {
    Stage()
    {
        char pattern[] = "/tmp/vk-bench-XXXXXX";
        folder = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", (folder + "/home").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::filesystem::create_directories(folder + "/data");
        pf::SetCurrentFolder(folder + "/data");
        for (int i = 0; i < kFiles; ++i) {
            std::vector<unsigned char> rgb(size_t(kSide) * kSide * 3);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    unsigned char* p = &rgb[(size_t(y) * kSide + x) * 3];
                    p[0] = static_cast<unsigned char>(x + i);
                    p[1] = static_cast<unsigned char>(y * 3 + x / 7);
                    p[2] = static_cast<unsigned char>((x ^ y) + i * 13);
                }
            stbi_write_png(FileName(i).c_str(), kSide, kSide, 3, rgb.data(), kSide * 3);
        }
        program = new zo::Program(u"Bench");
        program->windowed = true;
        program->CreateMainWindow(u"Bench", 0, 64, 64);
        environment = new zo::Environment;
        zo::SetEnvironment(environment.GetPtr());
        environment->Init();
        zo::SetGfx(new zo::Gfx(pf::MakeRecordingDirect3D(pf::MakeDefaultRecordingScript())));
        zo::GetGfx()->Enumerate();
        zo::SetGfxDevice(new zo::GfxDevice(2, true, false));
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    }
    ~Stage()
    {
        x::g_PackManager.Reset();
        zo::SetGfxDevice(nullptr);
        zo::SetGfx(nullptr);
        zo::SetEnvironment(nullptr);
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    zo::Program* program = nullptr;
    x::H<zo::Environment> environment;
};

Stage& GetStage()
{
    static Stage stage;
    return stage;
}

void BM_EngineLoadTextures(benchmark::State& state)
{
    GetStage();
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            x::H<zo::Texture> texture(new zo::Texture);
            const std::string name = FileName(i);
            texture->Load(std::u16string(name.begin(), name.end()).c_str());
            benchmark::DoNotOptimize(texture->GetInterface());
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_EngineLoadTextures)->Unit(benchmark::kMillisecond);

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
    GetStage();
    std::vector<std::vector<unsigned char>> files;
    for (int i = 0; i < kFiles; ++i) {
        std::ifstream in(FileName(i), std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (auto _ : state) {
        for (const std::vector<unsigned char>& file : files) {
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
