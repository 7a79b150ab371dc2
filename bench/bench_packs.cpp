// Reading every file of a tree of 2,000 files (20 folders of 100, 1 to 16 KiB each):
// through the pack manager from a DFF archive (the folder pack first, as the game sets
// it up, and the archive alone), through the pack manager from the plain folder, and
// with plain fopen/fread of the folder. Goal: the archive at least as fast as the folder.
// The counter "vs_fread" of the ratio run is plain fread's time divided by ours through
// the archive behind the folder pack, both measured in turns in one run (goal: at least 1).
#include "bench/BenchScratch.h"
#include "base/xDFFPack.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xRandStep.h"
#include "platform/os/pfFiles.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/DffBuilder.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 100;

struct Tree {
    bench::ScratchFolder scratch{"packs"};
    std::string folder;    // the loose files
    std::string archive;   // a folder holding data.dff only
    std::vector<std::u16string> names;   // program form: dir07\file0042.bin
    std::vector<std::string> native;     // dir07/file0042.bin
    size_t bytes = 0;

    Tree()
    {
        folder = scratch.Path("folder");
        archive = scratch.Path("archive");
        std::filesystem::create_directories(archive);
        test::DffBuilder builder;
        uint32_t seed = 12345;
        for (int d = 0; d < kFolders; ++d) {
            char dir[16];
            std::snprintf(dir, sizeof dir, "dir%02d", d);
            std::filesystem::create_directories(folder + "/" + dir);
            for (int f = 0; f < kFilesPerFolder; ++f) {
                char file[32];
                std::snprintf(file, sizeof file, "file%04d.bin", f);
                seed = x::RandStep(seed);
                std::string contents(1024 + (seed >> 16) % (15 * 1024), '\0');
                for (size_t i = 0; i < contents.size(); ++i)
                    contents[i] = static_cast<char>(seed >> (i % 24));
                const std::string path = std::string(dir) + "/" + file;
                std::ofstream(folder + "/" + path, std::ios::binary).write(contents.data(), static_cast<std::streamsize>(contents.size()));
                names.push_back(pf::Utf8ToUtf16(std::string(dir) + "\\" + file));
                native.push_back(path);
                builder.File(names.back(), contents);
                bytes += contents.size();
            }
        }
        const std::vector<uint8_t> dff = builder.Build();
        std::ofstream(archive + "/data.dff", std::ios::binary).write(reinterpret_cast<const char*>(dff.data()), static_cast<std::streamsize>(dff.size()));
    }
};

Tree& TheTree()
{
    static Tree tree;
    return tree;
}

// One pass over every file; the sum of the bytes read keeps the reads.
size_t ReadAllOnce(x::PackManager& manager, std::vector<char>& buffer)
{
    size_t total = 0;
    for (const std::u16string& name : TheTree().names) {
        const x::H<x::fStream> stream = manager.OpenFile(name);
        if (!stream)
            std::abort();
        total += stream->Read(buffer.data(), stream->GetSize());
    }
    return total;
}

size_t FreadAllOnce(std::vector<char>& buffer)
{
    size_t total = 0;
    for (const std::string& name : TheTree().native) {
        std::FILE* file = std::fopen(name.c_str(), "rb");
        if (!file)
            std::abort();
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        total += std::fread(buffer.data(), 1, static_cast<size_t>(size), file);
        std::fclose(file);
    }
    return total;
}

void ReadThroughManager(benchmark::State& state, x::PackManager& manager)
{
    Tree& tree = TheTree();
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        for (const std::u16string& name : tree.names) {
            const x::H<x::fStream> stream = manager.OpenFile(name);
            if (!stream) {
                state.SkipWithError("a file was not found");
                return;
            }
            const uint32_t size = stream->GetSize();
            benchmark::DoNotOptimize(stream->Read(buffer.data(), size));
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tree.bytes));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tree.names.size()));
}

void BM_Packs_ArchiveAfterFolderPack(benchmark::State& state)
{
    pf::SetCurrentFolder(TheTree().archive);
    const x::H<x::PackManager> manager(new x::PackManager);
    manager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    x::LoadDffPacks(manager.GetPtr());
    ReadThroughManager(state, *manager);
}

void BM_Packs_ArchiveOnly(benchmark::State& state)
{
    pf::SetCurrentFolder(TheTree().archive);
    const x::H<x::PackManager> manager(new x::PackManager);
    x::LoadDffPacks(manager.GetPtr());
    ReadThroughManager(state, *manager);
}

void BM_Packs_Folder(benchmark::State& state)
{
    pf::SetCurrentFolder(TheTree().folder);
    const x::H<x::PackManager> manager(new x::PackManager);
    manager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    ReadThroughManager(state, *manager);
}

void BM_Packs_PlainFread(benchmark::State& state)
{
    Tree& tree = TheTree();
    pf::SetCurrentFolder(tree.folder);
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        for (const std::string& name : tree.native) {
            std::FILE* file = std::fopen(name.c_str(), "rb");
            if (!file) {
                state.SkipWithError("a file was not found");
                return;
            }
            std::fseek(file, 0, SEEK_END);
            const long size = std::ftell(file);
            std::fseek(file, 0, SEEK_SET);
            benchmark::DoNotOptimize(std::fread(buffer.data(), 1, static_cast<size_t>(size), file));
            std::fclose(file);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tree.bytes));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tree.names.size()));
}

// The archive behind the folder pack and plain fread, in turns; each side reads from
// its own current folder, as in the runs above.
void BM_Packs_Ratio(benchmark::State& state)
{
    Tree& tree = TheTree();
    pf::SetCurrentFolder(tree.archive);
    const x::H<x::PackManager> manager(new x::PackManager);
    manager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    x::LoadDffPacks(manager.GetPtr());
    std::vector<char> buffer(64 * 1024);
    double ours = 0, fread = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            pf::SetCurrentFolder(tree.archive);
            auto start = std::chrono::steady_clock::now();
            bytes += ReadAllOnce(*manager, buffer);
            ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            pf::SetCurrentFolder(tree.folder);
            start = std::chrono::steady_clock::now();
            bytes += FreadAllOnce(buffer);
            fread += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["vs_fread"] = fread / ours;
}

} // namespace

BENCHMARK(BM_Packs_ArchiveAfterFolderPack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Packs_ArchiveOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Packs_Folder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Packs_PlainFread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Packs_Ratio)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
