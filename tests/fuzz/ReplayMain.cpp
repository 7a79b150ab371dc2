// The start of a harness in the test build: no fuzzing, only every seed fed once to the
// harness's entry, under the test build's sanitizers. A seed that crashes a reader fails
// the replay, so what fuzzing once found stays a regression case.
//     <harness> <seed file or folder>...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Harnesses that keep the program's fatal-signal handling out define it; the rest do not.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// Folders are read one level deep, as libFuzzer reads a corpus, in name order so that a
// failure names the same seed on every run.
std::vector<fs::path> SeedFiles(const fs::path& where)
{
    std::vector<fs::path> files;
    if (fs::is_directory(where)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(where))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
    } else if (fs::is_regular_file(where)) {
        files.push_back(where);
    }
    return files;
}

bool Replay(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read seed %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A buffer of exactly the seed's size, so that a read one byte past it is caught.
    const std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.empty() ? 1 : bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    std::fprintf(stderr, "seed %s (%zu bytes)\n", file.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::vector<fs::path> files = SeedFiles(argv[i]);
        if (files.empty()) {
            // A seed folder that moved would otherwise pass by testing nothing.
            std::fprintf(stderr, "no seeds in %s\n", argv[i]);
            return 1;
        }
        for (const fs::path& file : files) {
            if (!Replay(file))
                return 1;
            ++replayed;
        }
    }
    std::printf("replayed %zu seeds\n", replayed);
    return replayed > 0 ? 0 : 1;
}
