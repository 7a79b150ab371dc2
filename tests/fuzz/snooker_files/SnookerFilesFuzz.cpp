// Random bytes as a replay file and as a ball-positions file. The replay either loads
// whole, and saving it gives back the bytes it was read from, or it answers false with
// its log line and no shots. The ball-positions reader either gives the count of finite
// positions it was asked for, or refuses the file with one of its texts. Nothing crashes,
// nothing allocates beyond the bytes.
#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "engine/frame/zoProgram.h"
#include "game/table/ball_positions.h"
#include "game/table/snooker_frame_state.h"
#include "game/table/snooker_replay.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The run log's last line.
class SnookerFilesProgram : public zo::Program {
public:
    SnookerFilesProgram() : zo::Program(u"SnookerFilesFuzz") {}
    void Log(const char16_t* text, bool) override { last = text; }
    using zo::Program::Log;
    std::u16string last;
};

SnookerFilesProgram& FilesProgram()
{
    static SnookerFilesProgram* program = [] {
        const std::string home = fuzz::DataFolder() + "home";
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        return new SnookerFilesProgram;
    }();
    return *program;
}

// The program makes its own folder the current one: the files are named in full.
std::u16string InData(const std::string& name)
{
    const std::string path = fuzz::DataFolder() + name;
    return std::u16string(path.begin(), path.end());
}

Bytes ReadBack(const std::string& name)
{
    std::ifstream in(fuzz::DataFolder() + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FuzzReplay(const Bytes& input)
{
    SnookerFilesProgram& program = FilesProgram();
    fuzz::WriteFile("in.rpl", input);
    g::SnookerReplay replay;
    program.last.clear();
    if (!replay.Load(InData("in.rpl"))) {
        if (!replay.shots.empty() || program.last.rfind(u"^1Failed to load replay: ", 0) != 0)
            std::abort();
        return;
    }
    // What loaded is what the file held: written again, the same bytes (bytes after the
    // last shot are not the replay's).
    if (!replay.Save(InData("out.rpl")))
        std::abort();
    const Bytes written = ReadBack("out.rpl");
    if (written.size() > input.size() || std::memcmp(written.data(), input.data(), written.size()) != 0)
        std::abort();
}

void FuzzBallsState(const Bytes& input)
{
    x::mStream stream(input.data(), static_cast<uint32_t>(input.size()), false);
    g::SnookerBallsState state;
    try {
        state.Read(stream);
    } catch (const x::Exception&) {
        if (!state.positions.empty() || !state.potted.empty())
            std::abort();
        return;
    }
    x::mStream out;
    state.Write(out);
    if (out.size != stream.position || std::memcmp(out.buffer, input.data(), out.size) != 0)
        std::abort();
}

void FuzzBallPositions(const Bytes& input, int32_t expected)
{
    FilesProgram();
    fuzz::WriteFile("in.sbp", input);
    try {
        const std::vector<x::Vector3_<float>> read = g::ReadBallPositionsFile(InData("in.sbp"), expected);
        if (read.size() != size_t(expected))
            std::abort();
        for (const x::Vector3_<float>& p : read)
            for (float v : {p.x, p.y, p.z})
                if (!std::isfinite(v) || std::fabs(v) > 32767.0f)
                    std::abort();
    } catch (const x::Exception& error) {
        const std::u16string text = error.GetText();
        if (text != u"Invalid format code" && text != u"Invalid balls count" && text != u"Invalid ball position" &&
            text != x::fStreamException::KindText(x::fStreamException::endOfFile))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Bytes input(data, data + size);
    FuzzReplay(input);
    FuzzBallsState(input);
    // The count the file claims, so that the positions themselves are read, and a
    // table's own count.
    int32_t claimed = 0;
    if (size >= 7)
        std::memcpy(&claimed, data + 3, 4);
    FuzzBallPositions(input, claimed);
    FuzzBallPositions(input, 22);
    return 0;
}
