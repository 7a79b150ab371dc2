/*
 * Holds the shots of a frame and moves them between memory and a stream or file. Each shot is its
 * ball record followed by nine words, read in the order they are written, and has to pass the
 * range check before it joins the list. ReadShots reports trouble by throwing, while Load catches
 * the library's exceptions, logs the reason and returns false. Both leave the list empty on such a
 * failure.
 */
#include "game/table/snooker_replay.h"

#include "base/xException.h"
#include "base/xFileStream.h"
#include "base/xFormat.h"
#include "base/xMemoryStream.h"
#include "engine/frame/zoProgram.h"
#include "game/table/file_aside.h"

#include <cstring>
#include <ctime>

namespace g {

namespace {

void LogReplayFailure(const std::u16string& reason) { zo::ProgramLog(u"^1Failed to load replay: " + reason + u"\n"); }

} // namespace

std::u16string ReplayName()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 100 and 0 print as 2000_01.
    return x::FormatString(u"%d_%02d_%02d  %02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                           local.tm_hour, local.tm_min, local.tm_sec);
}

SnookerReplay::SnookerReplay() : name(ReplayName()) {}

void SnookerReplay::Shot::Read(x::Stream& stream)
{
    balls.Read(stream);
    ballIndex = ReadFileWord(stream);
    for (int32_t& w : contact)
        w = ReadFileWord(stream);
    for (int32_t& w : direction)
        w = ReadFileWord(stream);
    power = ReadFileWord(stream);
    seed = ReadFileWord(stream);
    // Runs once all fields are in, because the limit for ballIndex depends on how many balls were
    // read.
    CheckRanges();
}

void SnookerReplay::Shot::CheckRanges() const
{
    // A shot without balls has no count of its own to check against, so the table limit of 32
    // stands in and indices 0 to 31 pass.
    const size_t ballCount = balls.positions.empty() ? kMaxBalls : balls.positions.size();
    if (ballIndex < 0 || size_t(ballIndex) >= ballCount)
        throw x::LightException(x::FormatString(u"the struck ball %d is none of the %d", ballIndex, int(ballCount)));
    bool still = true;
    for (int i = 0; i < 3; ++i) {
        if (contact[i] < -SnookerBallsState::kMaxCoordinate || contact[i] > SnookerBallsState::kMaxCoordinate)
            throw x::LightException(u"the cue's contact lies off any table");
        if (direction[i] < -kMaxDirection || direction[i] > kMaxDirection)
            throw x::LightException(u"the cue's direction is longer than one");
        // The first non-zero component clears the flag for good: (0, 0, 1) counts as a direction,
        // and only (0, 0, 0) is refused below.
        still = still && direction[i] == 0;
    }
    if (still)
        throw x::LightException(u"the cue has no direction");
    if (power < 0 || power > kMaxPower)
        throw x::LightException(x::FormatString(u"the power %d is outside 0 to %d", power, kMaxPower));
}

void SnookerReplay::Shot::Write(x::Stream& stream) const
{
    balls.Write(stream);
    WriteFileWord(stream, ballIndex);
    for (int32_t w : contact)
        WriteFileWord(stream, w);
    for (int32_t w : direction)
        WriteFileWord(stream, w);
    WriteFileWord(stream, power);
    WriteFileWord(stream, seed);
}

void SnookerReplay::WriteShots(x::Stream& stream) const
{
    WriteFileWord(stream, static_cast<int32_t>(shots.size()));
    for (const Shot& shot : shots)
        shot.Write(stream);
}

void SnookerReplay::ReadShots(x::Stream& stream)
{
    shots.clear();
    try {
        const int32_t count = ReadFileWord(stream);
        // The smallest block is 40 bytes, one count word and nine more words. With 100 bytes left
        // a count of 3 needs 120 and is refused before the reserve.
        if (count < 0 || uint64_t(count) * Shot::kMinBytes > stream.Remaining())
            throw x::fStreamException(x::fStreamException::readError);
        shots.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            Shot shot;
            shot.Read(stream);
            shots.push_back(std::move(shot));
        }
    } catch (...) {
        // Shots read before the failing one are dropped too, so a caller that catches the error
        // never holds part of a frame.
        shots.clear();
        throw;
    }
}

bool SnookerReplay::Save(const std::u16string& fileName) const
{
    if (fileName.empty())
        return false;
    // The whole file is built in memory first, so the file step starts only with complete
    // contents.
    x::mStream bytes;
    bytes.Write(kMagic, sizeof kMagic);
    WriteShots(bytes);
    return SaveFileAside(fileName, bytes);
}

bool SnookerReplay::Load(const std::u16string& fileName)
{
    // Emptied before the first check, so each early return below leaves no shots of a former
    // replay behind.
    shots.clear();
    if (fileName.empty()) {
        LogReplayFailure(u"no file name");
        return false;
    }
    x::fStream file;
    if (!file.TryOpen(fileName, "rb")) {
        LogReplayFailure(u"cannot open " + fileName);
        return false;
    }
    try {
        // The magic takes 14 bytes with its zero, so a file of 13 is reported as too short rather
        // than as no replay.
        if (file.Remaining() < sizeof kMagic) {
            LogReplayFailure(fileName + u" is too short");
            return false;
        }
        char magic[sizeof kMagic] = {};
        // The byte count is tested first, so the comparison runs only on a completely filled
        // buffer.
        if (file.Read(magic, sizeof magic) != static_cast<int32_t>(sizeof magic) ||
            std::memcmp(magic, kMagic, sizeof magic) != 0) {
            LogReplayFailure(fileName + u" is no replay");
            return false;
        }
        // Reading goes on right behind the magic and stops after the counted shots; bytes that
        // follow them are not looked at.
        ReadShots(file);
    } catch (const x::Exception& error) {
        shots.clear();
        LogReplayFailure(fileName + u": " + error.GetText());
        return false;
    }
    return true;
}

} // namespace g
