// XML parse of a generated 10 MB UTF-16 document (object-file shaped: nested elements,
// several attributes each, indented), beside pugixml building its DOM of the same bytes.
// The counter "vs_pugixml" of the ratio run is our time divided by pugixml's
// (goal: at most 2).
#include "base/xml/xXmlDocument.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Widens one char at a time, which is right only for ASCII: a byte above 0x7F would not become its
// Unicode character.
void Append(std::u16string& out, const char* text)
{
    while (*text)
        out += static_cast<char16_t>(*text++);
}

// Writes one element and, by recursion, its whole subtree. The document depends on the exact order
// of the rng draws, so adding, dropping or moving a draw changes everything generated after it.
void AppendElement(std::u16string& out, std::mt19937& rng, int depth)
{
    static const char* const kNames[] = {"Node", "MeshNode", "Material", "EffectParam", "Light", "Window"};
    static const char* const kAttributes[] = {"Name", "Position", "Rotation", "Visible", "Scale", "Texture"};
    const std::u16string indent(static_cast<size_t>(depth) * 4, u' ');
    out += indent;
    out += u'<';
    Append(out, kNames[rng() % 6]);
    out += u' ';
    // Gives 2 to 6 attributes, taken from the front of kAttributes. No name repeats within an
    // element, and the index stays inside the table of six.
    const int attributes = 2 + static_cast<int>(rng() % 5);
    for (int i = 0; i < attributes; ++i) {
        Append(out, kAttributes[i]);
        out += u"=\"";
        // The longest value, such as "(999.250000, 1.000000, -3.500000)", takes 33 characters and
        // the terminator.
        char value[64];
        switch (i) {
        case 1: case 2: std::snprintf(value, sizeof value, "(%u.250000, 1.000000, -3.500000)", unsigned(rng() % 1000)); break;
        case 3: std::snprintf(value, sizeof value, "%u", unsigned(rng() % 2)); break;
        // The ampersand has to be written as an entity for the document to be well formed, and it
        // gives both parsers an entity to handle.
        case 5: std::snprintf(value, sizeof value, "textures\\wood &amp; felt.dds"); break;
        default: std::snprintf(value, sizeof value, "%u.500000", unsigned(rng() % 100000)); break;
        }
        Append(out, value);
        out += u"\" ";
    }
    // Ends the recursion: depth starts at 1, so elements nest at most four deep below Scene. At
    // depth 4 the short circuit skips the draw; above that about one element in three closes
    // itself.
    if (depth >= 4 || rng() % 3 == 0) {
        out += u"/>\n";
        return;
    }
    out += u">\n";
    const int children = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < children; ++i)
        AppendElement(out, rng, depth + 1);
    out += indent;
    out += u"</Node>\n";
}

// The document as its file's bytes: FF FE and UTF-16LE.
const std::vector<char>& FileBytes()
{
    // Built once, on the first call, and shared afterwards, so both parsers read identical bytes
    // and callers that fetch it before starting their clock do not time the generation.
    static std::vector<char> bytes = [] {
        // The fixed seed makes every run generate the same document, since the output of mt19937
        // is set by the standard.
        std::mt19937 rng(7);
        std::u16string text = u"<Scene >\n";
        // Compares bytes, two per code unit, and only between whole top-level elements, so the
        // text passes 10 MB by part of a subtree. The renaming below then shortens it: EffectParam
        // to Node saves seven units.
        while (text.size() * 2 < (10u << 20))
            AppendElement(text, rng, 1);
        text += u"</Scene>\n";
        // Every element closes as Node: rename the start tags to match.
        std::u16string fixed;
        fixed.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            // Attribute values hold no '<', so each one found starts a tag. End tags and Scene are
            // copied unchanged.
            if (text[i] == u'<' && text[i + 1] != u'/' && text.compare(i + 1, 5, u"Scene") != 0) {
                fixed += u"<Node";
                size_t j = i + 1;
                while (text[j] != u' ')
                    ++j;
                // Steps back one because the loop's ++i follows. For "<Light Name" at 0, j stops
                // at 6, i becomes 5 and then 6, and the space is copied next. The scan relies on
                // the space that AppendElement writes after each name.
                i = j - 1;
                continue;
            }
            fixed += text[i];
        }
        std::vector<char> b(2 + fixed.size() * 2);
        b[0] = static_cast<char>(0xFF);
        b[1] = static_cast<char>(0xFE);
        for (size_t i = 0; i < fixed.size(); ++i) {
            // Low byte first: '<' (0x003C) becomes 3C 00. The offsets 2 and 3 leave room for the
            // byte order mark.
            b[2 + 2 * i] = static_cast<char>(fixed[i] & 0xFF);
            b[3 + 2 * i] = static_cast<char>(fixed[i] >> 8);
        }
        return b;
    }();
    return bytes;
}

// Each timing covers reading the file's bytes into a tree, not the tree's release.
double TimeOurs()
{
    const std::vector<char>& bytes = FileBytes();
    // Declared before the clock starts and destroyed after it has been read, which keeps the
    // tree's release out of the result.
    x::xml::Document document;
    const auto start = std::chrono::steady_clock::now();
    // Parse takes UTF-16 text without the mark, so the two leading bytes are skipped. The copy
    // stands for reading the file and is timed; it yields the right code units on a little-endian
    // machine.
    std::u16string text((bytes.size() - 2) / 2, u'\0');
    std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
    document.Parse(std::move(text));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(document.root.children.size());
    return seconds;
}

double TimePugi()
{
    const std::vector<char>& bytes = FileBytes();
    pugi::xml_document document;
    const auto start = std::chrono::steady_clock::now();
    // load_buffer works on its own copy and finds the encoding from the mark, so the shared bytes
    // stay unchanged for the next run. The result is checked only after the clock is read.
    pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!result)
        throw std::runtime_error(result.description());
    benchmark::DoNotOptimize(document.first_child());
    return seconds;
}

void BM_XmlParse_Ours(benchmark::State& state)
{
    // The reported time is the returned one, so the destruction of the document inside TimeOurs is
    // not counted. This needs UseManualTime at the registration.
    for (auto _ : state)
        state.SetIterationTime(TimeOurs());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileBytes().size()));
}

void BM_XmlParse_Pugixml(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(TimePugi());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileBytes().size()));
}

// Alternates the two parsers so that a drift in machine speed touches both alike. The counter
// divides the sums, not single pairs: 600 ms against 375 ms gives 1.6.
void BM_XmlParse_Ratio(benchmark::State& state)
{
    double ours = 0, pugi = 0;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            ours += TimeOurs();
            pugi += TimePugi();
        }
    }
    state.counters["vs_pugixml"] = ours / pugi;
}

// Parse and release together, in turns (the goal's measure): "vs_pugixml" of this run
// is our time divided by pugixml's (goal: at most 2). The split of our time between
// parse and release is printed beside it, in milliseconds per document.
struct Split {
    double parse = 0;
    double release = 0;
};

Split TimeOursWithRelease()
{
    const std::vector<char>& bytes = FileBytes();
    const auto start = std::chrono::steady_clock::now();
    // Declared outside the block because it is read after the document is gone.
    std::chrono::steady_clock::time_point parsed;
    {
        x::xml::Document document;
        std::u16string text((bytes.size() - 2) / 2, u'\0');
        std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
        document.Parse(std::move(text));
        benchmark::DoNotOptimize(document.root.children.size());
        // Taken as the block's last statement, so the destructors run between parsed and end and
        // are counted as release.
        parsed = std::chrono::steady_clock::now();
    }
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(parsed - start).count(), std::chrono::duration<double>(end - parsed).count()};
}

double TimePugiWithRelease()
{
    const std::vector<char>& bytes = FileBytes();
    const auto start = std::chrono::steady_clock::now();
    {
        pugi::xml_document document;
        if (!document.load_buffer(bytes.data(), bytes.size()))
            throw std::runtime_error("pugixml refused the document");
        benchmark::DoNotOptimize(document.first_child());
    }
    // The clock is read after the inner block has destroyed the document, so the release is
    // included.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_XmlParseAndRelease_Ratio(benchmark::State& state)
{
    Split ours;
    double pugi = 0;
    int documents = 0;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            const Split one = TimeOursWithRelease();
            ours.parse += one.parse;
            ours.release += one.release;
            pugi += TimePugiWithRelease();
            ++documents;
        }
    }
    state.counters["vs_pugixml"] = (ours.parse + ours.release) / pugi;
    // documents cannot be zero here: the registration fixes three iterations of five documents, 15
    // in all.
    state.counters["ours_parse_ms"] = 1000 * ours.parse / documents;
    state.counters["ours_release_ms"] = 1000 * ours.release / documents;
    state.counters["pugixml_ms"] = 1000 * pugi / documents;
}

// For reference: the same with the release of the tree, which our one allocation per
// string pays for and pugixml's arena does not.
void BM_XmlParseAndRelease_Ours(benchmark::State& state)
{
    // Fetched before the loop so that generating the document is not timed, even when this
    // benchmark runs first.
    const std::vector<char>& bytes = FileBytes();
    for (auto _ : state) {
        x::xml::Document document;
        std::u16string text((bytes.size() - 2) / 2, u'\0');
        std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
        document.Parse(std::move(text));
        benchmark::DoNotOptimize(document.root.children.size());
    }
}

void BM_XmlParseAndRelease_Pugixml(benchmark::State& state)
{
    const std::vector<char>& bytes = FileBytes();
    for (auto _ : state) {
        // Constructed inside the loop, so each iteration also pays for destroying the tree.
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(bytes.data(), bytes.size()));
    }
}

BENCHMARK(BM_XmlParseAndRelease_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlParseAndRelease_Pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlParse_Ours)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_XmlParse_Pugixml)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_XmlParse_Ratio)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XmlParseAndRelease_Ratio)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
