// A practice frame as a person plays it by mouse alone, in the real velkin under Xvfb,
// from a layout the run loads at its first "Select ball" (a ball-positions file named by
// VK_BALL_POSITIONS): a cue ball frozen against a cushion struck with the cue raised, the
// potted red gone from the pocket's side, a colour nominated by its icon, and the frame
// autosaved when Escape leaves the table; the table's tap heard offline; the balls seen
// rolling while another window has the keyboard focus. What the
// referee decided is read from the dump that left Ctrl + R writes; what it showed, from
// the screen; what was heard, from OpenAL's wave file.
#include "base/xMatrix.h"
#include "base/xMemoryStream.h"
#include "engine/scene/zoArcBallCameraManipulator.h"
#include "game/referee/snooker_game_referee.h"
#include "game/table/ball_positions.h"
#include "game/table/snooker_replay.h"
#include "platform/os/pfUtf8.h"
#include "tests/game/main/OtherWindow.h"
#include "tests/game/main/TableDumps.h"
#include "tests/game/main/VelkinClient.h"
#include "tests/game/main/VelkinRun.h"
#include "tests/support/OpenAlOutput.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaitUntil.h"
#include "tools/datagen/table/table_description.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkinframe {

namespace fs = std::filesystem;
using V3 = x::Vector3_<float>;
using velkintest::DumpValue;
using velkintest::VelkinClient;

constexpr int kWidth = VelkinClient::kScreenWidth, kHeight = VelkinClient::kScreenHeight;
constexpr float kPixelsPerPoint = 1.5f;
constexpr float kR = datagen::table::kBallRadius, kW = datagen::table::kHalfWidth, kL = datagen::table::kHalfLength;
// A ball this far from a cushion lies against it: the solver takes no ball into a cushion.
constexpr float kFrozen = 0.0005f;
// The level cue's lowest elevation (radians); a shot's direction dips by the elevation.
constexpr float kLevelPitch = 0.2094f;

// The HUD's places in the game's points (data/scene/hud.xml): the sight view, the
// elevation bar, the status line, the ball-on icons (41 red, 42 yellow to 47 black), the
// button panel's tab and, on the panel slid in, the "Tap table" button.
struct Box {
    int left, top, right, bottom;
};
constexpr Box kSight{396 + 8, 268 + 8, 396 + 8 + 140, 268 + 8 + 140};
constexpr Box kElevationBar{396 + 204, 268 + 8, 396 + 204 + 22, 268 + 8 + 140};
constexpr Box kStatusLine{8, 84, 308, 106};
constexpr Box IconBox(int id) { return {58 + (id - 41) * 18, 111, 58 + (id - 41) * 18 + 16, 127}; }
constexpr int kYellowIcon = 42, kPinkIcon = 46;
constexpr std::pair<int, int> kSightMiddle{(kSight.left + kSight.right) / 2, (kSight.top + kSight.bottom) / 2};
// Pressed this far below its middle the sight meets the ball below its centre: the sight's
// eye looks down on the ball, so its middle strikes above the centre and follows through.
constexpr int kSightLow = 60;
// A fifth of the way up the bar: the cue at about 27 degrees.
constexpr std::pair<int, int> kRaisedCue{(kElevationBar.left + kElevationBar.right) / 2, kElevationBar.bottom - 28};
constexpr std::pair<int, int> kPanelTab{608 + 12, 8 + 11}, kTapTable{648 - 164 + 4 + 35, 36 + 100 + 10};

struct Rgb {
    int r, g, b;
};
Rgb Channels(uint32_t p) { return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; }
// The red's lit cloth is far redder than the pockets' leather (about 140, 65, 33).
bool IsRedBall(Rgb c) { return c.r > 170 && c.g < 40 && c.b < 40; }
bool IsStatusLetter(Rgb c) { return c.r > 200 && c.g > 180; }   // the status line's yellow
// The icons' colours as the HUD tints them: yellow (1, 0.9, 0.1), pink (1, 0.5, 0.6).
bool IsYellowIcon(Rgb c) { return c.r > 180 && c.g > 160 && c.b < 90; }
bool IsPinkIcon(Rgb c) { return c.r > 180 && c.g > 70 && c.g < 160 && c.b > 90 && c.b < 190; }

// How many pixels of the box (game points) pass the test on a full screen.
int Count(const std::vector<uint32_t>& screen, const Box& box, const std::function<bool(Rgb)>& wanted)
{
    int n = 0;
    if (screen.size() != size_t(kWidth * kHeight))
        return 0;
    for (int y = std::max(0, int(float(box.top) * kPixelsPerPoint)); y < std::min(kHeight, int(float(box.bottom) * kPixelsPerPoint)); ++y)
        for (int x = std::max(0, int(float(box.left) * kPixelsPerPoint)); x < std::min(kWidth, int(float(box.right) * kPixelsPerPoint)); ++x)
            n += wanted(Channels(screen[size_t(y * kWidth + x)]));
    return n;
}
Box Around(std::pair<int, int> point, int half) { return {point.first - half, point.second - half, point.first + half, point.second + half}; }

// The 22 balls of the layout: every red but the first potted (under the bed), the colours
// on their spots, the cue ball and the first red where the test puts them.
std::vector<V3> Layout(const V3& cueBall, const std::optional<V3>& red)
{
    std::vector<V3> balls;
    for (const datagen::BallPlace& ball : datagen::StartingBalls())
        balls.push_back({ball.x, ball.type == 1 ? -0.1f : kR, ball.z});
    balls[0] = cueBall;
    if (red)
        balls[1] = *red;
    return balls;
}


class VelkinPracticeFrame : public testing::Test {
protected:
    void SetUp() override
    {
        if (access("/usr/bin/xdotool", X_OK) != 0)
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(client_.Ready()) << client_.Error();
    }
    void TearDown() override
    {
        if (HasFailure())
            client_.KeepIn(fs::temp_directory_path() / ("velkin-practice-frame-" + std::to_string(getpid())));
    }

    // The layout written where the run finds it, velkin started and taken to the practice
    // table; true once the layout is on the table, in "Select ball".
    void StartWith(const std::vector<V3>& balls)
    {
        std::vector<x::Vector3_<float>> places(balls.begin(), balls.end());
        x::mStream bytes;
        g::WriteBallPositions(bytes, places);
        fs::create_directories(client_.WorkFolder() / "positions");
        std::ofstream(client_.WorkFolder() / "positions" / "frame.sbp", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.buffer), std::streamsize(bytes.size));
        ASSERT_TRUE(client_.Start());
        ASSERT_TRUE(velkintest::PlayOffline(client_.Display())) << "the practice table did not come";
        ASSERT_EQ(StateBecomes("3"), "3") << "no break-off";
    }

    std::string Dump() { return velkintest::NewDump(client_); }
    // The referee's state once it is the one wanted (a click may be read a frame after
    // the dump's keys); the last state seen after the patience.
    std::string StateBecomes(const std::string& wanted, std::chrono::seconds patience = std::chrono::seconds(20))
    {
        std::string state;
        test::WaitUntil([&] { return (state = DumpValue(lastDump_ = Dump(), "State:")) == wanted; }, patience);
        return state;
    }
    std::vector<uint32_t> Screen()
    {
        client_.WaitFrames(3);
        return client_.Screen();
    }
    // The cue ball's place at the balls' last rest, from the run's ball trace.
    std::optional<V3> CueBallAtRest() const
    {
        const std::vector<std::string> trace = client_.Trace();
        if (trace.empty())
            return std::nullopt;
        std::istringstream words(trace.back());
        std::string number, cue;
        long long x = 0, y = 0, z = 0;
        char comma = 0;
        if (!(words >> number >> cue))
            return std::nullopt;
        std::istringstream parts(cue);
        if (!(parts >> x >> comma >> y >> comma >> z))
            return std::nullopt;
        return V3{float(x) / 65536.0f, float(y) / 65536.0f, float(z) / 65536.0f};
    }
    // The cue ball chosen from a point `behind` it, which aims the cue from there at
    // behind / 0.5 of its power; the aim taken where it is. True in the state that comes
    // of it: "Take aim", or "Nominate ball" where the aim names no ball on.
    bool AimFromBehind(const V3& cueBall, const V3& behind, const std::string& then = "6")
    {
        client_.Cursor().ClickAt(view_.Point(cueBall + behind));
        if (StateBecomes("4") != "4")
            return false;
        client_.Cursor().Click();
        return StateBecomes(then) == then;
    }
    // The frames' wave so far, in bytes after its header.
    uintmax_t WaveBytes() const
    {
        std::error_code ignored;
        const uintmax_t size = wave_ ? fs::file_size(wave_->WavePath(), ignored) : 0;
        return size == uintmax_t(-1) || size < kWaveHeader ? 0 : size - kWaveHeader;
    }
    // What sox measures of the wave between two of its byte counts, once the run ended.
    test::SoxMeasure WavePart(uintmax_t from, uintmax_t to) const
    {
        const std::string part = (client_.Root() / "part.wav").string();
        velkintest::CommandOutput("sox '" + wave_->WavePath() + "' '" + part + "' trim " +
                                  std::to_string(double(from) / kWaveBytesPerSecond) + " " +
                                  std::to_string(double(to - from) / kWaveBytesPerSecond) + " 2>&1");
        return test::MeasureWithSox(part);
    }

    static constexpr uintmax_t kWaveHeader = 44;
    // Stereo 16-bit samples at 44.1 kHz, as the test's OpenAL config asks.
    static constexpr double kWaveBytesPerSecond = 44100.0 * 4;

    VelkinClient client_{"practice-frame", 1};
    test::ScopedEnv display_{"DISPLAY", client_.Display()};
    test::ScopedEnv frames_{"VK_FRAME_COUNT", client_.FrameCounter().string()};
    test::ScopedEnv positions_{"VK_BALL_POSITIONS", "positions\\frame.sbp"};
    std::unique_ptr<test::OpenAlOutput> wave_;
    const velkintest::FirstView view_;
    std::string lastDump_;
};

// The frame by mouse alone. The cue ball lies against the top cushion, the last red a
// hand's width along it in the corner pocket's mouth: the cue raised on the elevation bar
// and pressed low in the sight pots the red down the cushion, and the red is no longer
// drawn at the pocket. Any colour is then on; the cue aimed back along the cushion meets
// no ball, so the colour is nominated: the pink's icon pressed makes it the ball on.
// Escape leaves the table for the login screen with the frame autosaved, its one stroke
// raised.
TEST_F(VelkinPracticeFrame, AFrozenBallRaisedPotsTheRedThenThePinkNominatedByItsIconAndEscapeAutosaves)
{
    const V3 red{kW - 0.06f, kR, kL - kR - 0.001f}, cueBall{kW - 0.21f, kR, kL - kR - kFrozen};
    ASSERT_NO_FATAL_FAILURE(StartWith(Layout(cueBall, red)));
    client_.Cursor().Home();
    const std::vector<uint32_t> before = Screen();
    const Box pocketSide = Around(view_.Point({kW + 0.01f, 0, kL + 0.01f}), 14);
    ASSERT_GT(Count(before, Around(view_.Point(red), 3), IsRedBall), 5) << "the layout is not on the table";
    const Rgb white = Channels(before[size_t(view_.Point(cueBall).second * 3 / 2 * kWidth + view_.Point(cueBall).first * 3 / 2)]);
    EXPECT_TRUE(white.r > 180 && white.g > 180 && white.b > 180) << white.r << " " << white.g << " " << white.b;

    // Aimed along the cushion from a point behind the cue ball, at a fifth of the power.
    ASSERT_TRUE(AimFromBehind(cueBall, {-0.1f, 0, 0})) << lastDump_;
    const int fillBefore = Count(Screen(), kElevationBar, [](Rgb c) { return c.b > 150 && c.b > c.r + 60; });
    client_.Cursor().ClickAt(kRaisedCue);
    const int fillRaised = Count(Screen(), kElevationBar, [](Rgb c) { return c.b > 150 && c.b > c.r + 60; });
    EXPECT_GT(fillRaised, fillBefore + 400) << "the elevation bar did not rise";
    ASSERT_EQ(StateBecomes("6"), "6") << "the press on the bar reached the table";
    client_.Cursor().ClickAt({kSightMiddle.first, kSightMiddle.second + kSightLow});
    ASSERT_EQ(StateBecomes("3", std::chrono::seconds(120)), "3") << "the stroke was not played and judged";
    EXPECT_EQ(DumpValue(lastDump_, "Score:"), "1") << "the red was not potted:\n" << lastDump_;

    // The potted red rests under the bed: nothing red at the pocket or its rail.
    client_.Cursor().Home();
    const std::vector<uint32_t> potted = Screen();
    EXPECT_EQ(Count(potted, pocketSide, IsRedBall), 0) << "the potted red is still drawn beside the pocket";
    EXPECT_GT(Count(before, pocketSide, IsRedBall), 5) << "the red was not where the pocket is looked at";

    // Any colour on: the cue aimed back along the cushion meets no ball.
    const std::optional<V3> rest = CueBallAtRest();
    ASSERT_TRUE(rest.has_value()) << "no rest in the ball trace";
    ASSERT_TRUE(AimFromBehind(*rest, {0.1f, 0, 0}, "5")) << "no nomination asked:\n" << lastDump_;
    client_.Cursor().Home();
    const std::vector<uint32_t> asked = Screen();
    EXPECT_GT(Count(asked, IconBox(kYellowIcon), IsYellowIcon), 20) << "the yellow's icon is not offered";
    EXPECT_GT(Count(asked, IconBox(kPinkIcon), IsPinkIcon), 20) << "the pink's icon is not offered";

    // The pink's icon pressed: the status says what is asked next, and the pink alone is on.
    const Box pink = IconBox(kPinkIcon);
    client_.Cursor().ClickAt({(pink.left + pink.right) / 2, (pink.top + pink.bottom) / 2});
    ASSERT_EQ(StateBecomes("6"), "6") << "the icon's press nominated nothing";
    EXPECT_EQ(DumpValue(lastDump_, "BookedBallType:"), "6") << lastDump_;
    client_.Cursor().Home();
    const std::vector<uint32_t> nominated = Screen();
    EXPECT_NE(Count(nominated, kStatusLine, IsStatusLetter), Count(asked, kStatusLine, IsStatusLetter))
        << "the status line still says the same";
    EXPECT_GT(Count(nominated, IconBox(kPinkIcon), IsPinkIcon), 20) << "the pink is not shown as the ball on";
    EXPECT_EQ(Count(nominated, IconBox(kYellowIcon), IsYellowIcon), 0) << "the yellow is still offered";

    // Escape: off the table, the frame kept.
    EXPECT_TRUE(test::WaitUntil([&] {
        client_.Keys("Escape");
        return test::WaitUntil([&] { return client_.LoginScreenShown(); }, std::chrono::seconds(5));
    })) << "Escape did not leave the table";
    EXPECT_EQ(client_.Terminate(), 0);
    const std::vector<fs::path> replays = velkintest::SavedReplays(client_.WorkFolder(), client_.Documents());
    ASSERT_EQ(replays.size(), 1u) << "no autosaved frame";
    EXPECT_EQ(replays[0].filename().string().rfind("autosave ", 0), 0u) << replays[0];
    g::SnookerReplay replay;
    ASSERT_TRUE(replay.Load(pf::Utf8ToUtf16(replays[0].string()))) << replays[0];
    ASSERT_EQ(replay.shots.size(), 1u);
    EXPECT_EQ(replay.shots[0].ballIndex, 0);
    // The raised cue strikes down into the ball: more than the level cue's dip.
    EXPECT_LT(float(replay.shots[0].direction[1]) / 65536.0f, -std::sin(kLevelPitch + 0.1f)) << "the stroke was level";
}

// The cue ball struck softly up the table, wide of every ball. While it rolls alone,
// "Tap table" is pressed: offline nobody answers the tap, and it is heard all the same.
TEST_F(VelkinPracticeFrame, TheTapIsHeardOfflineWhileTheBallRolls)
{
    wave_ = std::make_unique<test::OpenAlOutput>(test::OpenAlOutput::WaveFile, client_.Root().string());
    // Wide of the colours' spots, so that the ball rolls up the table without a touch.
    const V3 cueBall{0.55f, kR, -1.2f};
    ASSERT_NO_FATAL_FAILURE(StartWith(Layout(cueBall, std::nullopt)));
    ASSERT_TRUE(AimFromBehind(cueBall, {0, 0, -0.075f})) << lastDump_;

    // The button panel slid in, then the stroke.
    client_.Cursor().ClickAt(kPanelTab);
    EXPECT_EQ(StateBecomes("6"), "6") << "a press on the HUD reached the table";
    client_.Cursor().ClickAt(kSightMiddle);
    // The swing and the strike's sound are over before the quiet is measured. Counted in
    // the wave's own time, which runs as a clock does, not in frames: on a loaded machine
    // the frames come slowly while the ball rolls on in the game's time.
    const auto waveGrows = [&](double seconds) {
        const uintmax_t from = WaveBytes();
        test::WaitUntil([&] { return WaveBytes() >= from + uintmax_t(seconds * kWaveBytesPerSecond); });
    };
    waveGrows(0.75);
    const uintmax_t quietFrom = WaveBytes();
    waveGrows(0.25);
    const uintmax_t tapFrom = WaveBytes();
    // The button takes a press only while a shot runs: a tap heard fell in the stroke.
    client_.Cursor().ClickAt(kTapTable);
    client_.WaitFrames(5);
    const uintmax_t tapTo = WaveBytes() + uintmax_t(0.3 * kWaveBytesPerSecond);
    ASSERT_EQ(StateBecomes("3", std::chrono::seconds(120)), "3") << "the stroke was not judged";
    EXPECT_EQ(client_.Terminate(), 0);

    ASSERT_GT(tapFrom, quietFrom) << "no wave written";
    const test::SoxMeasure quiet = WavePart(quietFrom, tapFrom), tap = WavePart(tapFrom, tapTo);
    EXPECT_TRUE(!quiet.ok || quiet.seconds == 0) << "the rolling ball is heard: " << quiet.rms;
    EXPECT_TRUE(tap.ok && tap.seconds > 0 && tap.rms > 0) << "no tap heard";
}

// A break-off played hard into the reds; while the balls run, another program takes the
// keyboard focus. The game goes on drawing at its background rate: two frames apart the
// table shows the balls elsewhere.
TEST_F(VelkinPracticeFrame, TheBallsAreSeenRollingWhileAnotherWindowHasTheFocus)
{
    const datagen::BallPlace spot = datagen::StartingBalls()[0];
    const V3 cueBall{spot.x, kR, spot.z};
    ASSERT_NO_FATAL_FAILURE(StartWith(Layout(cueBall, V3{datagen::StartingBalls()[1].x, kR, datagen::StartingBalls()[1].z})));
    // Straight up the table at three fifths of the power, into the red at the pack's apex.
    const V3 apex{datagen::StartingBalls()[1].x, kR, datagen::StartingBalls()[1].z};
    const float along = std::hypot(apex.x - cueBall.x, apex.z - cueBall.z);
    ASSERT_TRUE(AimFromBehind(cueBall, {-(apex.x - cueBall.x) / along * 0.3f, 0, -(apex.z - cueBall.z) / along * 0.3f}))
        << lastDump_;
    client_.Cursor().ClickAt(kSightMiddle);
    client_.WaitFrames(4);

    velkintest::OtherWindow other(client_.Display());
    ASSERT_TRUE(other.TakeFocus());
    EXPECT_EQ(velkintest::FocusedWindow(), other.Id());
    // The bed between the cue ball's spot and the pack, in screen pixels.
    const auto [fromX, fromY] = view_.Point(cueBall);
    const auto [toX, toY] = view_.Point(apex);
    const int left = int(float(std::min(fromX, toX) - 20) * kPixelsPerPoint), top = int(float(std::min(fromY, toY) - 20) * kPixelsPerPoint);
    const int width = int(float(std::abs(toX - fromX) + 40) * kPixelsPerPoint), height = int(float(std::abs(toY - fromY) + 40) * kPixelsPerPoint);
    const std::vector<uint32_t> first = client_.Screen(left, top, width, height);
    ASSERT_EQ(first.size(), size_t(width * height));
    client_.WaitFrames(2);
    const std::vector<uint32_t> second = client_.Screen(left, top, width, height);
    ASSERT_EQ(second.size(), first.size());
    size_t differing = 0;
    for (size_t i = 0; i < first.size(); ++i)
        differing += first[i] != second[i];
    EXPECT_GT(differing, 100u) << "the unfocused table stands still";
    EXPECT_EQ(velkintest::FocusedWindow(), other.Id()) << "the focus came back";
    EXPECT_EQ(client_.Terminate(), 0);
}

} // namespace velkinframe
