// The updater's downloads against curl's command-line tool: 200 files, 100 MB in all,
// from the same FTP server on 127.0.0.1, into an empty installation each time.
//   build/bench/bench/bench_updater
// "ratio" is the updater's throughput over curl's (the goal is at least 0.8).
#include "bench/BenchScratch.h"
#include "base/xLogOutput.h"
#include "platform/os/pfProcess.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/FtpServer.h"
#include "updater/ftp_update_connection.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using updater::FtpUpdateConnection;
using updater::UpdateListEntry;

constexpr int kFiles = 200;
constexpr size_t kFileSize = 500000;

// The published tree and both installations share one scratch folder; the server goes
// before it.
struct Published {
    // Members are destroyed in reverse order, so scratch must stay declared before server: the
    // server then stops before its folder is removed.
    std::unique_ptr<bench::ScratchFolder> scratch;
    fs::path root;
    std::unique_ptr<test::FtpServer> server;
    std::vector<std::u16string> paths;   // list paths
    uint64_t bytes = 0;
};

// Appends the value low byte first whatever the machine's own order: 500000, or 0x0007A120,
// becomes 20 A1 07 00.
void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(value >> (8 * i));
}

// Builds the tree and starts the server on the first call; later calls return the same object,
// which lives until the program ends.
Published& Server()
{
    static Published published = [] {
        Published p;
        p.scratch = std::make_unique<bench::ScratchFolder>("updater");
        p.root = fs::path(p.scratch->Path()) / "published";
        std::string list;
        std::string content(kFileSize, '\0');
        for (int i = 0; i < kFiles; ++i) {
            // The content is the same on each run of the program yet differs between files: 977 is
            // odd, so the 200 values of i give 200 different offsets modulo 256. The j >> 10 term
            // shifts the pattern every 1,024 bytes, so it doesn't simply repeat every 256.
            for (size_t j = 0; j < kFileSize; ++j)
                content[j] = static_cast<char>((j * 131 + static_cast<size_t>(i) * 977 + (j >> 10)) & 0xFF);
            const std::string folder = "pack" + std::to_string(i % 10);
            const std::string name = "file" + std::to_string(i) + ".bin";
            fs::create_directories(p.root / "data" / folder);
            std::ofstream(p.root / "data" / folder / name, std::ios::binary) << content;
            // List paths use a backslash and leave out the "data" folder that holds the files on
            // the server; RunCurl has to allow for both.
            const std::u16string path = pf::Utf8ToUtf16(folder + "\\" + name);
            p.paths.push_back(path);
            // A record starts with the path's length in bytes, not characters: "pack3\file13.bin"
            // has 16 UTF-16 units, so 32 is written. The units follow low byte first, then the
            // content's CRC-32 and its size.
            PutU32(list, static_cast<uint32_t>(path.size() * 2));
            for (char16_t c : path) {
                list += static_cast<char>(c & 0xFF);
                list += static_cast<char>(c >> 8);
            }
            PutU32(list, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(content.data()),
                                                     static_cast<uInt>(content.size()))));
            PutU32(list, static_cast<uint32_t>(kFileSize));
            p.bytes += kFileSize;
        }
        std::ofstream(p.root / "list.dat", std::ios::binary) << list;
        // The server keeps files of its own in the temporary folder: ours, so that they
        // go with it.
        setenv("TMPDIR", p.scratch->Path().c_str(), 1);
        p.server = std::make_unique<test::FtpServer>(p.root);
        return p;
    }();
    return published;
}

// Empties the folder left by an earlier iteration, so that each run downloads everything;
// remove_all accepts a folder that isn't there yet. Both runs call this before they start their
// clock.
fs::path FreshInstall(const Published& p, const char* name)
{
    const fs::path folder = fs::path(p.scratch->Path()) / (std::string("install-") + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Returns the seconds from making the connection to the last download, or -1 if a step failed.
double RunUpdater(Published& p)
{
    const fs::path install = FreshInstall(p, "updater");
    const fs::path previous = fs::current_path();
    // The connection isn't given the installation's path, so the working folder is what leads its
    // files there. That folder belongs to the whole process, hence the return to the previous one
    // below.
    fs::current_path(install);
    const auto start = std::chrono::steady_clock::now();
    FtpUpdateConnection connection({}, u"quenlo", u"ftp://127.0.0.1:" + pf::Utf8ToUtf16(std::to_string(p.server->Port())),
                                   pf::Utf8ToUtf16(p.server->Options().user),
                                   pf::Utf8ToUtf16(p.server->Options().password), u"", {});
    std::vector<UpdateListEntry> entries;
    // The steps run in this order and stop at the first failure. The count check keeps a short
    // list from passing as a fast run.
    const bool ok = connection.Connect() && connection.FetchList() && connection.ReadList(entries) &&
                    entries.size() == static_cast<size_t>(kFiles) && connection.DownloadAll(entries);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fs::current_path(previous);
    return ok ? seconds : -1.0;
}

// Fetches the list and all the files with a single curl process, and returns the seconds or -1 as
// RunUpdater does.
double RunCurl(Published& p)
{
    const fs::path install = FreshInstall(p, "curl");
    const std::string base = "ftp://127.0.0.1:" + std::to_string(p.server->Port()) + "/";
    // curl ends with the benchmark, so that no download of an ended run writes into its
    // scratch folder again after the folder has gone.
    std::vector<std::u16string> arguments = {
        u"--pdeathsig", u"KILL", u"/usr/bin/curl", u"-sS", u"--fail", u"--create-dirs", u"-u",
        pf::Utf8ToUtf16(p.server->Options().user + ":" + p.server->Options().password),
        u"-o", pf::Utf8ToUtf16((install / "list.dat").string()), pf::Utf8ToUtf16(base + "list.dat")};
    // Each file adds an output path and its URL, which curl pairs in order. Both need forward
    // slashes, and only the URL has "data/" in front.
    for (const std::u16string& path : p.paths) {
        std::string slashed = pf::Utf16ToUtf8(path);
        for (char& c : slashed)
            if (c == '\\')
                c = '/';
        arguments.push_back(u"-o");
        arguments.push_back(pf::Utf8ToUtf16((install / slashed).string()));
        arguments.push_back(pf::Utf8ToUtf16(base + "data/" + slashed));
    }
    // The clock starts before the process does, so curl's start-up counts in its time.
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    int pid = -1;
    // setpriv replaces itself with curl, so the pid waited for is curl's and the exit status is
    // curl's own.
    if (!pf::StartProcess(u"/usr/bin/setpriv", arguments, error, &pid) || pf::WaitForProcess(pid) != 0)
        return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes the place of the log output, so that messages are dropped and don't mix with the report.
void Quiet(const std::u16string&) {}

void BM_UpdaterVsCurl(benchmark::State& state)
{
    x::LogOutput = &Quiet;
    Published& p = Server();
    if (!p.server->Running()) {
        state.SkipWithError(p.server->Error().c_str());
        return;
    }
    double updater = 0, curl = 0;
    for (auto _ : state) {
        const double a = RunUpdater(p);
        const double b = RunCurl(p);
        if (a < 0 || b < 0) {
            state.SkipWithError(a < 0 ? "the updater's download failed" : "curl failed");
            return;
        }
        updater += a;
        curl += b;
        // Reports only the updater's time for the iteration; curl's run goes into the counters
        // alone.
        state.SetIterationTime(a);
    }
    const double n = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(p.bytes) * state.iterations());
    // Megabytes here are millions of bytes: five iterations taking 4 seconds in all give 100 * 5 /
    // 4 = 125.
    state.counters["updater_MBps"] = static_cast<double>(p.bytes) * n / updater / 1e6;
    state.counters["curl_MBps"] = static_cast<double>(p.bytes) * n / curl / 1e6;
    // Both moved the same bytes, so the throughput ratio is the inverse of the times' ratio: 4
    // seconds for the updater against 3.5 for curl give 0.875.
    state.counters["ratio"] = curl / updater;
}
// UseManualTime makes the library take the time set in the loop, and the count is fixed at five,
// so it doesn't choose its own.
BENCHMARK(BM_UpdaterVsCurl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
