/*
 * Reads what the running client writes to disk and works out where points of the table appear on
 * its screen. DumpsIn joins the text of the log packs, NewDump presses the keys until CountDumps
 * finds one more dump there and returns the text from the last kBeginDump on, and DumpValues picks
 * values out of such text by label. FirstView needs no client: it builds its two matrices once,
 * and both Point and Pixel go through Projected.
 */
#include "tests/game/main/TableDumps.h"

#include "engine/scene/zoArcBallCameraManipulator.h"
#include "game/referee/snooker_game_referee.h"
#include "tests/game/main/VelkinClient.h"
#include "tests/game/main/VelkinRun.h"
#include "tests/support/WaitUntil.h"
#include "tools/datagen/table/table_description.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

namespace velkintest {

namespace fs = std::filesystem;

std::vector<std::string> DumpValues(const std::string& dump, const std::string& label)
{
    // The log indents the value as it indents the label.
    std::vector<std::string> values;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first, value;
        // The label has to be the whole first word of the line, and only the next word is kept:
        // "State: a b" gives "a". A line with nothing after its label adds no value.
        if (words >> first && first == label && words >> value)
            values.push_back(value);
    }
    return values;
}

std::string DumpValue(const std::string& dump, const std::string& label)
{
    const std::vector<std::string> values = DumpValues(dump, label);
    return values.empty() ? "<none>" : values.front();
}

std::string DumpsIn(const fs::path& documents)
{
    // Named by the time they were written: oldest first, so the last dump is the newest.
    std::vector<fs::path> packs;
    if (fs::exists(documents))
        for (const fs::directory_entry& entry : fs::directory_iterator(documents))
            if (entry.path().filename().string().rfind("Log pack ", 0) == 0)
                packs.push_back(entry.path());
    std::sort(packs.begin(), packs.end());
    std::string all;
    for (const fs::path& pack : packs) {
        std::string text = ReadUtf16File(pack / "game.dmp");
        // kBeginDump ends in a bare line feed, so it would not be found in text that still had
        // carriage returns before its line feeds.
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        all += text;
    }
    return all;
}

size_t CountDumps(const std::string& dumps)
{
    size_t n = 0;
    for (size_t at = dumps.find(kBeginDump); at != std::string::npos; at = dumps.find(kBeginDump, at + 1))
        ++n;
    return n;
}

std::string NewDump(const VelkinClient& client)
{
    client.WaitFrames(2);
    std::string newest;
    // Repeats the whole attempt, key press included, when no dump appears within five seconds. If
    // the wait runs out, newest stays empty.
    test::WaitUntil([&] {
        // Counted, not compared: two dumps of a table at rest read the same.
        const size_t before = CountDumps(DumpsIn(client.Documents()));
        client.KeyDown("Control_L r");
        const bool written =
            test::WaitUntil([&] { return CountDumps(DumpsIn(client.Documents())) > before; }, std::chrono::seconds(5));
        // Released before the result is looked at, so a failed attempt does not leave the keys
        // down for the next one.
        client.KeyUp("r Control_L");
        if (!written)
            return false;
        client.Keys("Return");
        client.Keys("Tab");
        const std::string all = DumpsIn(client.Documents());
        newest = all.substr(all.rfind(kBeginDump));
        return true;
    });
    return newest;
}

std::vector<fs::path> SavedReplays(const fs::path& install, const fs::path& documents)
{
    std::vector<fs::path> replays;
    for (const fs::path& folder : {install / "replays", documents / "replays"})
        if (fs::exists(folder))
            for (const fs::directory_entry& entry : fs::directory_iterator(folder))
                replays.push_back(entry.path());
    return replays;
}

FirstView::FirstView()
{
    zo::ArcBallCameraManipulator arcBall;
    // The same target, distance and angles as the game's first view, so the points agree only
    // while these shared constants do.
    arcBall.SetTarget({datagen::table::kCamTargetX, 0, datagen::table::kCamTargetZ}, datagen::table::kCamTargetDistance);
    arcBall.Reset();
    arcBall.SetAngles(g::SnookerGameReferee::kCameraAngle, g::SnookerGameReferee::kCameraAngle);
    view_ = arcBall.GetView();
    projection_.SetPerspectiveFov(0.75f, 0.75f, 0.1f, 100.0f);
}

std::pair<float, float> FirstView::Projected(const x::Vector3_<float>& p) const
{
    const float point[4] = {p.x, p.y, p.z, 1};
    float eye[4], clip[4];
    const auto rowTimes = [](const float v[4], const x::Matrix4x4& m, float out[4]) {
        for (int c = 0; c < 4; ++c)
            out[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + v[3] * m.m[3][c];
    };
    rowTimes(point, view_, eye);
    rowTimes(eye, projection_, clip);
    const float r = 1.0f / clip[3];
    // The division by w gives -1 to 1 on both axes. Across, -1 becomes 0 and 1 becomes 640; down,
    // the sign turns, so 1 is the top at 0 and -1 the bottom at 480.
    return {(r * clip[0] + 1.0f) * 0.5f * 640.0f, (0.5f - r * clip[1] * 0.5f) * 480.0f};
}

std::pair<int, int> FirstView::Point(const x::Vector3_<float>& p) const
{
    const auto [x, y] = Projected(p);
    return {int(std::lround(x)), int(std::lround(y))};
}

std::pair<int, int> FirstView::Pixel(const x::Vector3_<float>& p) const
{
    const auto [x, y] = Projected(p);
    // The scale is 960 / 640 = 1.5 and is applied before any rounding. A projected x of 321.5
    // gives 482.25, hence pixel 482, while scaling the rounded 322 would give 483.
    constexpr float kPixelsPerPoint = float(VelkinClient::kScreenWidth) / 640;
    return {int(x * kPixelsPerPoint), int(y * kPixelsPerPoint)};
}

} // namespace velkintest
