// velkin's practice as a person plays it: started under a private X server with llvmpipe,
// it opens at the login screen, whose "Play offline" leads to a frame at the table. Keys and the
// pointer come through xdotool; what is drawn is read from its own screenshots and from
// the screen; what it decided is read from the dump that left Ctrl + R writes.
#include "base/xMatrix.h"
#include "base/xMemoryStream.h"
#include "engine/scene/zoArcBallCameraManipulator.h"
#include "game/referee/snooker_game_referee.h"
#include "game/table/ball_positions.h"
#include "game/table/snooker_replay.h"
#include "platform/os/pfUtf8.h"
#include "tests/game/main/TableDumps.h"
#include "tests/support/OpenAlOutput.h"
#include "tests/support/PngPictures.h"
#include "tests/support/TestProgram.h"
#include "tests/support/UpdaterInstall.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDisplay.h"
#include "tools/datagen/table/table_description.h"

#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using V3 = x::Vector3_<float>;
using velkintest::DumpValue;
using velkintest::DumpValues;
using velkintest::FirstView;
using velkintest::kBeginDump;

constexpr int kScreenWidth = 960, kScreenHeight = 720;
// The game's mouse space is 640 by 480 points, drawn over the whole window.
constexpr float kPixelsPerPoint = 1.5f;
// How long a key's answer (a screenshot, a dump) is awaited before the key is pressed again:
// beside other velkins on two busy cores a pack and its message box take many seconds, and
// a key pressed again while the box is up is read by the box.
constexpr std::chrono::seconds kKeyPatience{15};
// The cursor's picture, drawn at the mouse's point, in screen pixels.
constexpr int kCursorSize = 24;

struct Rgb {
    int r, g, b;
};
Rgb Channels(uint32_t pixel) { return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)}; }

// Text files are written with CR LF line ends.
std::string WithoutCarriageReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Whether the pixel is the cloth's green: far more green than red or blue.
bool IsCloth(Rgb c) { return c.g > 80 && c.g > c.r + 40 && c.g > c.b + 40; }

// A player's velkin in its own installation under its own X server, each run a fresh
// home. F11 makes a screenshot (PNG); a failed run keeps its home for a look.
class VelkinPractice : public testing::Test {
protected:
    void SetUp() override
    {
        if (access("/usr/bin/xdotool", X_OK) != 0)
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(run_.Ready()) << run_.Error();
        WriteInstalled("autoexec.cfg", "Bind(\"F11\", \"pressed\", \"MakeScreenshot();\");\n"
                                       "gfx:screenshotFormat = \"png\";\n");
    }
    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            velkintest::ExitCodeWithin(pid_, 10000);
        }
        if (HasFailure() || getenv("VK_KEEP"))
            KeepForALook();
    }
    // The player's folders (logs, dumps, screenshots, settings) and the logs the program
    // wrote beside itself, copied out of the temporary home.
    void KeepForALook() const
    {
        const fs::path kept = fs::temp_directory_path() /
                              ("velkin-practice-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                               "-" + std::to_string(getpid()));
        std::error_code ignored;
        fs::remove_all(kept, ignored);
        fs::create_directories(kept, ignored);
        fs::copy(fs::path(home_.Native()) / "home", kept / "home", fs::copy_options::recursive, ignored);
        for (const char* log : {"errors.log", "clientRefferyLog.txt"})
            fs::copy_file(Install() / log, kept / log, ignored);
        std::printf("kept: %s\n", kept.c_str());
    }

    fs::path Install() const { return run_.Install(); }
    void WriteInstalled(const std::string& name, const std::string& text) const
    {
        std::ofstream(Install() / name, std::ios::binary) << text;
    }
    fs::path Documents() const { return run_.Documents(); }

    // Starts velkin with the script lines, waits until its window has the focus and
    // plays offline from the login screen.
    void Start(const std::vector<std::u16string>& lines = {})
    {
        std::vector<std::u16string> arguments{u"/debug"};
        arguments.insert(arguments.end(), lines.begin(), lines.end());
        pid_ = run_.Start(arguments);
        ASSERT_GT(pid_, 0);
        ASSERT_NO_FATAL_FAILURE(PlayOffline());
    }
    // The login screen's "Play offline"; a frame later the cursor is home.
    void PlayOffline()
    {
        ASSERT_TRUE(velkintest::PlayOffline(run_.Display())) << "the practice table did not come";
        Screenshot();
    }
    // Ends the run as the system does at log-out; its exit code.
    int Stop()
    {
        kill(pid_, SIGTERM);
        const int code = velkintest::ExitCodeWithin(pid_, 30000);
        pid_ = -1;
        return code;
    }

    // Left Ctrl + R until the newest dump reads as wanted; its text. The keys are held
    // until a dump came, since a frame on a loaded machine takes its time, and the
    // program writes one dump per press.
    std::string DumpHolding(const std::function<bool(const std::string&)>& wanted)
    {
        // Left Ctrl with the mouse's motion pans the table's view: a motion the program has
        // not read yet must be read before the key goes down, which a frame that took a
        // screenshot after it has done.
        Screenshot();
        std::string dump;
        test::WaitUntil(
            [&] {
                // Counted, not compared: two dumps of a table at rest read the same.
                const size_t before = CountDumps();
                velkintest::CommandOutput("xdotool keydown Control_L r");
                const bool written = test::WaitUntil([&] { return CountDumps() > before; }, kKeyPatience);
                velkintest::CommandOutput("xdotool keyup r Control_L");
                // The pack's message box says where it went; Return closes it. The frame that
                // reads Return only hides the box: it lets go of the HUD in the next frame's
                // update, and until then the table reads no click. A screenshot is taken in
                // the frame that reads its key, so the first may come from Return's frame;
                // the second comes from a later one, and a click after it reaches the table.
                if (written) {
                    velkintest::CommandOutput("xdotool key Return");
                    Screenshot();
                    Screenshot();
                }
                dump = LastDump(AllDumps());
                return wanted(dump);
            },
            test::kPatience * 2);
        return dump;
    }
    // The newest pack's "game.dmp": two packs within a second share a folder, and the
    // second dump is appended to the first.
    std::string AllDumps() const
    {
        std::optional<fs::path> newest;
        if (fs::exists(Documents()))
            for (const fs::directory_entry& entry : fs::directory_iterator(Documents()))
                if (entry.path().filename().string().rfind("Log pack ", 0) == 0 && (!newest || entry.path() > *newest))
                    newest = entry.path();
        return newest ? WithoutCarriageReturns(velkintest::ReadUtf16File(*newest / "game.dmp")) : std::string();
    }
    size_t CountDumps() const { return velkintest::CountDumps(velkintest::DumpsIn(Documents())); }
    static std::string LastDump(const std::string& dumps)
    {
        const size_t last = dumps.rfind(kBeginDump);
        return last == std::string::npos ? std::string() : dumps.substr(last);
    }

    // F11 until a new screenshot is there; its pixels (empty after the patience).
    std::vector<uint32_t> Screenshot()
    {
        const fs::path folder = Documents() / "screenshots";
        const size_t before = CountFiles(folder);
        std::vector<uint32_t> pixels;
        test::WaitUntil([&] {
            velkintest::CommandOutput("xdotool key F11");
            // A press before the program reads keys goes nowhere: pressed again after a while.
            if (!test::WaitUntil([&] { return CountFiles(folder) > before; }, kKeyPatience))
                return false;
            // The file may still be written: it is read until it is whole.
            return test::WaitUntil(
                [&] {
                    pixels = test::ReadPngOfSize(NewestFile(folder).string(), kScreenWidth, kScreenHeight);
                    return !pixels.empty();
                },
                kKeyPatience);
        });
        return pixels;
    }
    static size_t CountFiles(const fs::path& folder)
    {
        return fs::exists(folder) ? size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()))
                                  : 0;
    }
    static fs::path NewestFile(const fs::path& folder)
    {
        fs::path newest;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            newest = std::max(newest, entry.path());
        return newest;
    }

    std::string GameCfg() const
    {
        return WithoutCarriageReturns(velkintest::ReadUtf16File(home_.UserFolder() / "game.cfg"));
    }

    velkintest::VelkinClient run_{kScreenWidth, kScreenHeight};
    velkintest::PlayerHome& home_ = run_.Home();
    test::OpenAlOutput sound_{test::OpenAlOutput::Null, home_.Native()};
    int pid_ = -1;
    std::string window_;
};

// The screen at the break-off in the reset view: the cloth, each ball's colour at its
// spot, the room above the table and the cursor at the top left, where it starts.
void ExpectTheBreakOffScreen(const std::vector<uint32_t>& shot)
{
    const FirstView view;
    auto at = [&](const V3& world) {
        const auto [x, y] = view.Pixel(world);
        EXPECT_TRUE(x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight) << x << ", " << y;
        return Channels(shot[size_t(std::clamp(y, 0, kScreenHeight - 1) * kScreenWidth + std::clamp(x, 0, kScreenWidth - 1))]);
    };
    // The bed's centre holds the blue: the cloth is looked at a hand's width beside it.
    const Rgb cloth = at({0.15f, 0, 0.3f});
    EXPECT_TRUE(IsCloth(cloth)) << cloth.r << " " << cloth.g << " " << cloth.b;
    // A ball is looked at beside the lamps' highlight on its top.
    const float r = datagen::table::kBallRadius;
    auto ball = [&](float z) { return at({0.7f * r, r, z}); };
    const Rgb blue = ball(0);
    EXPECT_TRUE(blue.b > 120 && blue.b > blue.r + 60 && blue.b > blue.g + 30) << blue.r << " " << blue.g << " " << blue.b;
    const Rgb pink = ball(datagen::table::kPinkZ);
    EXPECT_TRUE(pink.r > 200 && pink.b > 100 && pink.r > pink.g + 40) << pink.r << " " << pink.g << " " << pink.b;
    const Rgb black = ball(datagen::table::kBlackZ);
    EXPECT_TRUE(black.r < 60 && black.g < 60 && black.b < 60) << black.r << " " << black.g << " " << black.b;
    // The cursor at the mouse's place, the top left, where nothing else is drawn.
    int light = 0;
    for (int y = 0; y < kCursorSize; ++y)
        for (int x = 0; x < kCursorSize; ++x) {
            const Rgb c = Channels(shot[size_t(y * kScreenWidth + x)]);
            light += c.r > 200 && c.g > 200 && c.b > 200;
        }
    EXPECT_GT(light, 20) << "no cursor at the top left";
    // The room just beyond the table's top cushion, between the HUD's panels: not the
    // black of an empty frame.
    const auto [roomX, roomY] = view.Pixel({1.06f, 0, 0});
    ASSERT_TRUE(roomX >= 2 && roomY >= 2 && roomX < kScreenWidth - 2 && roomY < kScreenHeight - 2) << roomX << ", " << roomY;
    int room = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const Rgb c = Channels(shot[size_t((roomY + dy) * kScreenWidth + roomX + dx)]);
            room += c.r + c.g + c.b > 60 && !IsCloth(c);
        }
    EXPECT_GT(room, 20) << "no room above the table at " << roomX << ", " << roomY;
}

TEST_F(VelkinPractice, StartsAtTheBreakOffWithTheTableDrawnAndSavesTheGameVariables)
{
    ASSERT_NO_FATAL_FAILURE(Start({u"game:snookerEnv = \"Full population\";"}));

    // The first seat breaks off with the cue ball in hand.
    const std::string dump = DumpHolding(
        [](const std::string& d) { return DumpValue(d, "State:") == "3" && DumpValue(d, "Player:") == "0"; });
    EXPECT_EQ(DumpValue(dump, "State:"), "3") << dump;
    EXPECT_EQ(DumpValue(dump, "Player:"), "0") << dump;
    EXPECT_EQ(dump.find(std::string(kBeginDump) + "Game\n{\n  GameInfo\n"), 0u) << dump;
    // The table screen's block: the state's base, then the referee.
    EXPECT_NE(dump.find("  Current state\n  {\n    GameState\n    {\n      StateObject\n      {\n        DrawCursor: 1\n"
                        "        WaitMode: 0\n      } //StateObject\n      SnookerGameReferee\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("} //Game\n/////////////////////////// END DUMP ///////////////////////////\n"),
              std::string::npos)
        << dump;
    EXPECT_EQ(DumpValue(dump, "NumPlayers:"), "2");
    EXPECT_EQ(DumpValue(dump, "Name:"), "player1");

    const std::vector<uint32_t> shot = Screenshot();
    ASSERT_EQ(shot.size(), size_t(kScreenWidth * kScreenHeight)) << "no screenshot";
    ExpectTheBreakOffScreen(shot);

    EXPECT_EQ(Stop(), 0);
    // The game's lines come after the engine's and the key bindings.
    const std::string cfg = GameCfg();
    const size_t bindings = cfg.find("UnbindAll();\n");
    const size_t lines = cfg.find("game:snookerEnv = \"Full population\";\n"
                                  "game:debugLogShotProc = 0;\n"
                                  "game:freeCamera = 0;\n");
    ASSERT_NE(lines, std::string::npos) << cfg;
    EXPECT_LT(bindings, lines) << cfg;
    EXPECT_EQ(cfg.find("aimChoice"), std::string::npos) << "the aiming choice is not saved";
}

// As a player starts the game: quenlo finds no update server, the player answers its
// question to play offline, and quenlo starts velkin beside it, which opens at the
// break-off as when started itself.
TEST_F(VelkinPractice, StartedThroughQuenloWithTheOfflineAnswerItOpensAtTheBreakOff)
{
    const fs::path quenlo = Install() / "quenlo";
    std::error_code linked;
    fs::create_hard_link(QUENLO_PROGRAM, quenlo, linked);
    if (linked)
        fs::copy_file(QUENLO_PROGRAM, quenlo);
    // A port nobody listens on: the update fails at once.
    test::WriteServerSettings(Install() / "updateserver.xml", "127.0.0.1:1", "user", "password", "");
    WriteInstalled("autoexec.cfg", "Bind(\"F11\", \"pressed\", \"MakeScreenshot();\");\n"
                                   "gfx:screenshotFormat = \"png\";\n"
                                   "game:snookerEnv = \"Full population\";\n");
    int quenloPid = -1;
    {
        const test::ScopedEnv offline("VK_MESSAGE_BOX_ANSWERS", "yes");
        const test::CurrentFolder inside(Install());
        quenloPid = velkintest::Start({}, quenlo.string());
    }
    ASSERT_GT(quenloPid, 0);
    // The search fails at once when the splash window goes while it is looked at: it is
    // searched again.
    EXPECT_TRUE(test::WaitUntil([&] { return !(window_ = velkintest::WaitForWindow("Snooker")).empty(); },
                                std::chrono::seconds(60)));
    ASSERT_FALSE(window_.empty()) << "no window";
    // quenlo ends once the client runs; the client is no child of the test's.
    EXPECT_EQ(velkintest::ExitCodeWithin(quenloPid, 30000), 0);
    const int velkin = std::atoi(velkintest::CommandOutput("xdotool getwindowpid " + window_).c_str());
    ASSERT_GT(velkin, 0);
    velkintest::CommandOutput("xdotool windowfocus --sync " + window_ + " 2>/dev/null");
    ASSERT_NO_FATAL_FAILURE(PlayOffline());

    const std::string dump = DumpHolding(
        [](const std::string& d) { return DumpValue(d, "State:") == "3" && DumpValue(d, "Player:") == "0"; });
    EXPECT_EQ(DumpValue(dump, "State:"), "3") << dump;
    EXPECT_EQ(DumpValue(dump, "Player:"), "0") << dump;
    const std::vector<uint32_t> shot = Screenshot();
    ASSERT_EQ(shot.size(), size_t(kScreenWidth * kScreenHeight)) << "no screenshot";
    ExpectTheBreakOffScreen(shot);

    // Ended once it is gone or a zombie that nobody here may reap.
    auto ended = [velkin] {
        std::ifstream stat("/proc/" + std::to_string(velkin) + "/stat");
        std::string pid, name, state;
        return !(stat >> pid >> name >> state) || state == "Z";
    };
    kill(velkin, SIGTERM);
    EXPECT_TRUE(test::WaitUntil(ended)) << "velkin did not end";
    if (!ended())
        kill(velkin, SIGKILL);
}

// The light pixels of the strip along the top of the screen, where the cursor starts.
std::vector<bool> LightPixelsOfTheTop(const std::string& display)
{
    constexpr int kStrip = 30;
    const std::vector<uint32_t> strip = velkintest::ReadScreen(display, 0, 0, kScreenWidth, kStrip);
    std::vector<bool> light(strip.size());
    for (size_t i = 0; i < strip.size(); ++i) {
        const Rgb c = Channels(strip[i]);
        light[i] = c.r > 200 && c.g > 200 && c.b > 200;
    }
    return light;
}

// The leftmost column lit now and not in `before` (the HUD's texts stay where they are,
// the cursor moves); -1 when none.
int NewlyLitColumn(const std::vector<bool>& now, const std::vector<bool>& before)
{
    int column = -1;
    for (size_t i = 0; i < now.size(); ++i) {
        const int x = int(i % kScreenWidth);
        if (now[i] && !(i < before.size() && before[i]) && (column < 0 || x < column))
            column = x;
    }
    return column;
}

// The aim follows the pointer's motion: at the screen's edge the motion goes on.
TEST_F(VelkinPractice, PointerMotionPastTheScreensEdgeStillMovesTheCursor)
{
    // The pointer waits at the right edge; the cursor starts at the top left.
    velkintest::CommandOutput("timeout 10 xdotool mousemove --sync " + std::to_string(kScreenWidth - 1) + " 360");
    ASSERT_NO_FATAL_FAILURE(Start());
    DumpHolding([](const std::string& d) { return DumpValue(d, "State:") == "3"; });
    // The screen as drawn with the cursor in its corner: the columns left of the cursor's
    // width lit, and what else is lit there is the HUD's.
    std::vector<bool> start;
    int startColumn = -1;
    ASSERT_TRUE(test::WaitUntil([&] {
        start = LightPixelsOfTheTop(run_.Display());
        startColumn = NewlyLitColumn(start, {});
        return startColumn >= 0 && startColumn < kCursorSize;
    })) << "the cursor is not at the top left: " << startColumn;

    // Further right than the pointer could go from anywhere on the screen, less than the
    // game's mouse space is wide.
    constexpr int kDistance = 500;
    velkintest::MovePointer(kDistance, 0);
    const int wanted = startColumn + int((kDistance - kCursorSize) * kPixelsPerPoint);
    int column = startColumn;
    EXPECT_TRUE(test::WaitUntil([&] { return (column = NewlyLitColumn(LightPixelsOfTheTop(run_.Display()), start)) >= wanted; }))
        << "the cursor is at column " << column << ", not beyond " << wanted;
    EXPECT_EQ(Stop(), 0);
}

// The smallest HUD that lets a stroke be played: the sight view (7) in the lower right
// corner, below the table, and its crosshair (8); no power slider, so the cue strikes at
// its least speed and the cue ball stays far from the reds.
constexpr int kViewLeft = 540, kViewTop = 380, kViewSize = 100;
std::string StrokeHud()
{
    // A child's place is the screen's, as its parent's is.
    const std::string pos = "<pos><AnimControl_Vector2 offset=\"(" + std::to_string(kViewLeft) + ", " +
                            std::to_string(kViewTop) + ")\"/></pos>";
    return "<Window id=\"1\">" + pos + "<size><AnimControl_Vector2 offset=\"(" + std::to_string(kViewSize) +
           ", " + std::to_string(kViewSize) + ")\"/></size><childs>"
           "<GViewHUD id=\"7\">" + pos + "<size><AnimControl_Vector2 offset=\"(" +
           std::to_string(kViewSize) + ", " + std::to_string(kViewSize) +
           ")\"/></size></GViewHUD>"
           // The crosshair is a mark over the view, no control: a press goes through it.
           "<GfxImage id=\"8\" enabled=\"0\"><size><AnimControl_Vector2 offset=\"(8, 8)\"/></size></GfxImage>"
           "</childs></Window>";
}

// A stroke that meets no red: the cue ball leaves the D for the baulk cushion. The
// referee judges it a foul, the turn passes, and its chat line reaches the run log;
// the evaluator logs the stroke because "game.cfg" asked for that at start.
TEST_F(VelkinPractice, AStrokeThatMissesTheRedsIsAFoulWhoseChatLineReachesTheRunLog)
{
    WriteInstalled("scene/hud.xml", StrokeHud());
    fs::create_directories(home_.UserFolder());
    std::ofstream(home_.UserFolder() / "game.cfg", std::ios::binary) << "game:debugLogShotProc = 1;\n";
    ASSERT_NO_FATAL_FAILURE(Start({u"game:snookerEnv = \"Crowded\";"}));
    auto stateIs = [](const char* state, const char* player) {
        return [=](const std::string& d) { return DumpValue(d, "State:") == state && DumpValue(d, "Player:") == player; };
    };
    ASSERT_TRUE(stateIs("3", "0")(DumpHolding(stateIs("3", "0")))) << "no break-off";

    // From the top left, where the cursor starts, to a point a hand's width from the cue
    // ball toward the black: the cue's butt, so the ball goes the other way.
    const datagen::BallPlace cue = datagen::StartingBalls().front();
    const float r = datagen::table::kBallRadius;
    const auto [butX, butY] = FirstView().Pixel({cue.x, r, cue.z + 0.1f});
    velkintest::MovePointer(-kScreenWidth, -kScreenHeight);
    // The cursor is clipped once a frame: the way home must be taken before the way out
    // begins, which the dump of a later frame shows.
    DumpHolding(stateIs("3", "0"));
    const int aimX = int(butX / kPixelsPerPoint), aimY = int(butY / kPixelsPerPoint);
    velkintest::MovePointer(aimX, aimY);
    // The cue ball is chosen, then its aim; then the sight view's centre is pressed.
    velkintest::CommandOutput("xdotool click 1");
    ASSERT_TRUE(stateIs("4", "0")(DumpHolding(stateIs("4", "0")))) << "the cue ball was not chosen";
    velkintest::CommandOutput("xdotool click 1");
    ASSERT_TRUE(stateIs("6", "0")(DumpHolding(stateIs("6", "0")))) << "the aim was not taken";
    velkintest::MovePointer(kViewLeft + kViewSize / 2 - aimX, kViewTop + kViewSize / 2 - aimY);
    const std::string judged = DumpHolding([&](const std::string& d) {
        if (DumpValue(d, "State:") == "6")
            velkintest::CommandOutput("xdotool click 1");
        return stateIs("3", "1")(d);
    });
    ASSERT_TRUE(stateIs("3", "1")(judged)) << "the stroke was not judged a foul:\n" << judged;

    // The foul's four points go to the other seat.
    EXPECT_EQ(DumpValues(judged, "Score:"), (std::vector<std::string>{"0", "4", "0", "0"})) << judged;
    std::ifstream evaluatorLog(Install() / "errors.log", std::ios::binary);
    EXPECT_TRUE(evaluatorLog.good()) << "the evaluator logged nothing";

    EXPECT_EQ(Stop(), 0);
    // The run log is whole once the run ended.
    EXPECT_NE(home_.RunLogs().find("system chat: player1 fouled."), std::string::npos)
        << home_.RunLogs();
    // A population that is none of the four leaves the choice open.
    EXPECT_NE(GameCfg().find("game:snookerEnv = \"\";\ngame:debugLogShotProc = 1;\ngame:freeCamera = 0;\n"),
              std::string::npos)
        << GameCfg();
}


// The practice screen with the whole HUD and a sounding room, played by mouse as a person
// plays it. The wave file OpenAL writes tells what was heard and when.
class VelkinPracticePlay : public VelkinPractice {
protected:
    static std::function<bool(const std::string&)> StateIs(const char* state, const char* player = nullptr)
    {
        return [=](const std::string& d) {
            return DumpValue(d, "State:") == state && (!player || DumpValue(d, "Player:") == player);
        };
    }
    // The pointer moved, and a frame later taken without a key held: with left Ctrl
    // down (the dump's keys) the frame's motion would pan the camera.
    void MovePointerAndSettle(int dx, int dy)
    {
        velkintest::MovePointer(dx, dy);
        ASSERT_EQ(Screenshot().size(), size_t(kScreenWidth * kScreenHeight)) << "no frame after the motion";
    }
    // The cursor at the top left, against the clip; it is clipped once a frame, so the
    // way home is taken before the way out begins.
    void HomeCursor() { MovePointerAndSettle(-kScreenWidth, -kScreenHeight); }
    // The wave file's sound so far, in bytes after its header.
    uintmax_t WaveBytes() const
    {
        std::error_code ignored;
        const uintmax_t size = fs::file_size(wave_.WavePath(), ignored);
        return size == uintmax_t(-1) || size < kWaveHeader ? 0 : size - kWaveHeader;
    }
    // What sox measures of the wave file's part from `from` for `seconds` (to its end
    // when negative), once the run ended and the file is whole.
    test::SoxMeasure WavePart(double from, double seconds) const
    {
        const std::string part = home_.Native("part.wav");
        std::string command = "sox '" + wave_.WavePath() + "' '" + part + "' trim " + std::to_string(from);
        if (seconds >= 0)
            command += " " + std::to_string(seconds);
        velkintest::CommandOutput(command + " 2>&1");
        return test::MeasureWithSox(part);
    }

    static constexpr uintmax_t kWaveHeader = 44;
    // Stereo 16-bit samples at 44.1 kHz, as the test's OpenAL config asks.
    static constexpr double kWaveBytesPerSecond = 44100.0 * 4;
    test::OpenAlOutput wave_{test::OpenAlOutput::WaveFile, home_.Native()};
};

// The sight view's centre (the aim panel's place in the HUD), and how far below it a press
// meets the ball below its centre: the sight's eye looks down on the ball from above it.
constexpr int kSightX = 396 + 8 + 70, kSightY = 268 + 8 + 70, kSightLow = 60;

// How many pixels of the rectangle differ between two screenshots.
int DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int left, int top, int right,
                    int bottom)
{
    int differing = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, kScreenHeight); ++y)
        for (int x = std::max(left, 0); x < std::min(right, kScreenWidth); ++x) {
            const size_t i = size_t(y * kScreenWidth + x);
            differing += a[i] != b[i];
        }
    return differing;
}

// Where the screen shows the reds: the bounding box of the pure reds between the HUD's
// top panel and its aim panel, right of the "Next" ball.
struct RedRegion {
    int left = kScreenWidth, top = kScreenHeight, right = 0, bottom = 0, count = 0;
};
RedRegion RedsIn(const std::vector<uint32_t>& shot)
{
    constexpr int kLeft = 200, kTop = 120, kBottom = 400;
    RedRegion region;
    for (int y = kTop; y < kBottom; ++y)
        for (int x = kLeft; x < kScreenWidth; ++x) {
            const Rgb c = Channels(shot[size_t(y * kScreenWidth + x)]);
            if (c.r > 140 && c.g < 70 && c.b < 70) {
                region.left = std::min(region.left, x), region.right = std::max(region.right, x + 1);
                region.top = std::min(region.top, y), region.bottom = std::max(region.bottom, y + 1);
                ++region.count;
            }
        }
    return region;
}

// The break-off played with the mouse: the cue ball chosen, the cue drawn back from the
// apex red as far as full power, the sight view's centre pressed. The rack breaks while
// the balls run, the stroke is judged when they stop, and the room was silent until the
// cue met the ball. The exit button ends the run and leaves the frame autosaved.
TEST_F(VelkinPracticePlay, TheBreakOffByMouseBreaksTheRackAndIsJudgedWhenTheBallsStop)
{
    ASSERT_NO_FATAL_FAILURE(Start({u"game:snookerEnv = \"Full population\";"}));
    const std::string start = DumpHolding(StateIs("3", "0"));
    ASSERT_TRUE(StateIs("3", "0")(start)) << "no break-off:\n" << start;
    const std::string pointsAtStart = DumpValue(start, "PointsOnTable:");

    const std::vector<uint32_t> before = Screenshot();
    ASSERT_EQ(before.size(), size_t(kScreenWidth * kScreenHeight)) << "no screenshot";
    ExpectTheBreakOffScreen(before);
    const FirstView view;

    const float r = datagen::table::kBallRadius;
    const std::vector<datagen::BallPlace> balls = datagen::StartingBalls();
    const datagen::BallPlace cue = balls[0], apex = balls[1];
    const float lineX = cue.x - apex.x, lineZ = cue.z - apex.z, length = std::hypot(lineX, lineZ);
    // A point behind the cue ball on the line from the apex red, `behind` metres from it.
    auto behind = [&](float metres) {
        const auto [x, y] = view.Pixel({cue.x + lineX / length * metres, r, cue.z + lineZ / length * metres});
        return std::pair<int, int>{int(x / kPixelsPerPoint), int(y / kPixelsPerPoint)};
    };
    // Near the ball it is chosen; drawn back further than the cue's full power takes.
    const auto [butX, butY] = behind(0.1f);
    const auto [fullX, fullY] = behind(0.6f);
    ASSERT_TRUE(fullX > 0 && fullY > 0 && fullX < 640 && fullY < 480) << fullX << ", " << fullY;

    HomeCursor();
    MovePointerAndSettle(butX, butY);
    velkintest::CommandOutput("xdotool click 1");
    ASSERT_TRUE(StateIs("4", "0")(DumpHolding(StateIs("4", "0")))) << "the cue ball was not chosen";
    // While the aim is taken the pointer moves the cursor at the cue's sensitivity.
    constexpr float kAimSensitivity = 0.03f;
    MovePointerAndSettle(int(float(fullX - butX) / kAimSensitivity), int(float(fullY - butY) / kAimSensitivity));
    velkintest::CommandOutput("xdotool click 1");
    ASSERT_TRUE(StateIs("6", "0")(DumpHolding(StateIs("6", "0")))) << "the aim was not taken";

    MovePointerAndSettle(kSightX - fullX, kSightY - fullY);
    std::optional<uintmax_t> silentUntil;
    const std::string running = DumpHolding([&](const std::string& d) {
        if (DumpValue(d, "State:") == "6") {
            if (!silentUntil)
                silentUntil = WaveBytes();
            velkintest::CommandOutput("xdotool click 1");
            return false;
        }
        return true;
    });
    // On a loaded machine the balls may have come to rest before the next dump.
    ASSERT_TRUE(StateIs("7")(running) || StateIs("3")(running)) << "the stroke was not played:\n" << running;

    if (StateIs("7")(running)) {
        // The cameraman follows the stroke: the rack's region is where the first
        // screenshot shows the reds, between the HUD's top panel and its aim panel.
        const std::vector<uint32_t> first = Screenshot();
        ASSERT_EQ(first.size(), size_t(kScreenWidth * kScreenHeight)) << "no screenshot";
        const RedRegion rack = RedsIn(first);
        ASSERT_GT(rack.count, 100) << "no reds drawn";
        int differing = 0;
        EXPECT_TRUE(test::WaitUntil([&] {
            const std::vector<uint32_t> later = Screenshot();
            differing =
                later.size() == first.size() ? DifferingPixels(first, later, rack.left, rack.top, rack.right, rack.bottom) : 0;
            return differing > 40;
        })) << "the rack stood still: " << rack.left << ", " << rack.top << " - " << rack.right << ", " << rack.bottom;
    }

    const std::string judged = DumpHolding(StateIs("3"));
    ASSERT_TRUE(StateIs("3")(judged)) << "the stroke was not judged:\n" << judged;
    const std::vector<std::string> scores = DumpValues(judged, "Score:");
    ASSERT_GE(scores.size(), 2u) << judged;
    if (DumpValue(judged, "Player:") == "1") {
        // Nothing potted, or a foul whose points went to the other seat.
        EXPECT_EQ(scores[0], "0") << judged;
        EXPECT_TRUE(scores[1] == "0" || std::stoi(scores[1]) >= 4) << judged;
        EXPECT_EQ(DumpValue(judged, "CurrentBreak:"), "0") << judged;
        EXPECT_LE(std::stoi(DumpValue(judged, "PointsOnTable:")), std::stoi(pointsAtStart)) << judged;
    } else {
        // A red potted: the striker's score and break, and what the table still holds.
        const int score = std::stoi(scores[0]);
        EXPECT_GE(score, 1) << judged;
        EXPECT_EQ(DumpValue(judged, "CurrentBreak:"), scores[0]) << judged;
        EXPECT_LT(std::stoi(DumpValue(judged, "PointsOnTable:")), std::stoi(pointsAtStart)) << judged;
    }

    // The HUD's exit button, on the button panel that its tab slides in from the right:
    // offline the table is left without a question for the login screen, the frame
    // autosaved with its stroke.
    constexpr int kTabX = 608 + 12, kTabY = 8 + 11, kExitX = 648 - 164 + 4 + 35, kExitY = 36 + 124 + 10;
    auto exitButton = [&] {
        return velkintest::ReadScreen(run_.Display(), int((kExitX - 30) * kPixelsPerPoint),
                                      int((kExitY - 8) * kPixelsPerPoint), 90, 24);
    };
    const std::vector<uint32_t> hidden = exitButton();
    HomeCursor();
    MovePointerAndSettle(kTabX, kTabY);
    velkintest::CommandOutput("xdotool click 1");
    std::vector<uint32_t> shown = hidden;
    EXPECT_TRUE(test::WaitUntil([&] {
        const std::vector<uint32_t> now = exitButton();
        const bool settled = now != hidden && now == shown;
        shown = now;
        return settled;
    })) << "the button panel did not come";
    MovePointerAndSettle(kExitX - kTabX, kExitY - kTabY);
    velkintest::CommandOutput("xdotool click 1");
    EXPECT_TRUE(test::WaitUntil([&] { return velkintest::LoginScreenShown(run_.Display()); }))
        << "the login screen did not come back";
    EXPECT_EQ(Stop(), 0);
    const std::vector<fs::path> replays = velkintest::SavedReplays(Install(), Documents());
    ASSERT_EQ(replays.size(), 1u) << "no autosaved frame";
    EXPECT_EQ(replays[0].filename().string().rfind("autosave ", 0), 0u) << replays[0];
    g::SnookerReplay replay;
    ASSERT_TRUE(replay.Load(pf::Utf8ToUtf16(replays[0].string()))) << replays[0];
    ASSERT_EQ(replay.shots.size(), 1u);
    EXPECT_EQ(replay.shots[0].ballIndex, 0) << "the stroke was not the cue ball's";

    ASSERT_TRUE(silentUntil.has_value());
    const double strike = double(*silentUntil) / kWaveBytesPerSecond;
    const test::SoxMeasure quiet = WavePart(0, strike), heard = WavePart(strike, -1);
    // Nothing above the threshold leaves no loud part at all.
    EXPECT_TRUE(!quiet.ok || quiet.seconds == 0) << "sound before the strike: " << quiet.rms << " over " << quiet.seconds << " s";
    EXPECT_TRUE(heard.ok && heard.seconds > 0 && heard.rms > 0) << "no sound after the strike at " << strike << " s";
}

// The popup menu's panels, found on the screen as the pixels of the menu's colour that a
// press brought; its rows lie evenly from the panel's top (data/ui/popupmenu.xml).
constexpr int kMenuButtonX = 488 + 56, kMenuButtonY = 8 + 11;
constexpr int kMenuBorder = 4, kMenuRowPitch = 16 + 2, kMenuRowHeight = 16;
constexpr int kPracticeMenuRow = 3, kUndoShotRow = 8, kLoadPositionsRow = 9;
bool IsMenuPanel(Rgb c)
{
    // (0.86, 0.88, 0.92) at 0.95 over whatever lies below.
    constexpr int kTolerance = 16;
    return std::abs(c.r - 219) <= kTolerance && std::abs(c.g - 224) <= kTolerance && std::abs(c.b - 235) <= kTolerance;
}
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// The longest run of indices whose count reaches `least`, as [first, end).
std::pair<int, int> LongestRun(const std::vector<int>& counts, int least)
{
    std::pair<int, int> best{0, 0};
    for (int i = 0, start = 0; i <= int(counts.size()); ++i) {
        if (i < int(counts.size()) && counts[size_t(i)] >= least)
            continue;
        if (i - start > best.second - best.first)
            best = {start, i};
        start = i + 1;
    }
    return best;
}
// The newly shown panel: the widest band of columns full of new panel pixels, then the
// tallest band of rows within it. Stray pixels of that colour (the cursor's edges, a
// button's rim) never fill a column.
Box NewMenuPanel(const std::vector<uint32_t>& now, const std::vector<uint32_t>& before)
{
    // A panel holds two rows at the least; its texts leave most of a column its colour.
    constexpr int kLeastColumn = int(2 * kMenuRowPitch * kPixelsPerPoint) / 2;
    auto isNew = [&](int x, int y) {
        const size_t i = size_t(y * kScreenWidth + x);
        return IsMenuPanel(Channels(now[i])) && !IsMenuPanel(Channels(before[i]));
    };
    std::vector<int> columns(kScreenWidth);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            columns[size_t(x)] += isNew(x, y);
    Box box;
    std::tie(box.left, box.right) = LongestRun(columns, kLeastColumn);
    std::vector<int> rows(kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = box.left; x < box.right; ++x)
            rows[size_t(y)] += isNew(x, y);
    std::tie(box.top, box.bottom) = LongestRun(rows, std::max(1, (box.right - box.left) / 3));
    return box;
}

// The file-open dialog, centred on the 640 by 480 screen (scene/FileOpenDlg.xml): its
// list's first row and the Open button.
constexpr int kDialogLeft = (640 - 300) / 2, kDialogTop = (480 - 260) / 2;
constexpr int kFirstFileX = kDialogLeft + 10 + 140, kFirstFileY = kDialogTop + 34 + 4 + 8;
constexpr int kOpenButtonX = kDialogLeft + 50 + 45, kOpenButtonY = kDialogTop + 226 + 12;
constexpr int kListMiddleY = kDialogTop + 34 + 188 / 2;

// The practice screen driven through its menus: the cursor's place is kept here, in the
// game's points, since the pointer only moves relatively.
class VelkinPracticeMenus : public VelkinPracticePlay {
protected:
    void HomeCursor()
    {
        VelkinPracticePlay::HomeCursor();
        cursorX_ = cursorY_ = 0;
    }
    void MoveCursorTo(int x, int y)
    {
        MovePointerAndSettle(x - cursorX_, y - cursorY_);
        cursorX_ = x, cursorY_ = y;
    }
    // The press is let through a frame before the pointer moves on: the program reads
    // the buttons once a frame, where the pointer is by then.
    void ClickAt(int x, int y)
    {
        MoveCursorTo(x, y);
        velkintest::CommandOutput("xdotool click 1");
        ASSERT_EQ(Screenshot().size(), size_t(kScreenWidth * kScreenHeight)) << "no frame after the press";
    }
    // The menu button, then the row of each menu in turn: the pointer rests on a row that
    // opens a submenu and presses the last one.
    void ChooseFromMenu(const std::vector<int>& rows)
    {
        HomeCursor();
        std::vector<uint32_t> before = Screenshot();
        ASSERT_EQ(before.size(), size_t(kScreenWidth * kScreenHeight)) << "no screenshot";
        ClickAt(kMenuButtonX, kMenuButtonY);
        for (int row : rows) {
            std::vector<uint32_t> shown;
            Box panel;
            ASSERT_TRUE(test::WaitUntil([&] {
                shown = Screenshot();
                panel = shown.size() == before.size() ? NewMenuPanel(shown, before) : Box{};
                return panel.right - panel.left > 40 && panel.bottom - panel.top > kMenuRowPitch;
            })) << "no menu came for row " << row;
            const int top = int(float(panel.top) / kPixelsPerPoint);
            const int x = int(float(panel.left + panel.right) * 0.5f / kPixelsPerPoint),
                      y = top + kMenuBorder + row * kMenuRowPitch + kMenuRowHeight / 2;
            before = shown;
            if (row == rows.back()) {
                ClickAt(x, y);
                break;
            }
            // A submenu opens as the pointer comes over its row, unless the row was still
            // the menu's chosen one from its last showing: then a press opens it (a press
            // on a row whose submenu shows would close the menus as the choice of that row).
            MoveCursorTo(x, y);
            const std::vector<uint32_t> hovered = Screenshot();
            const Box opened = hovered.size() == before.size() ? NewMenuPanel(hovered, before) : Box{};
            if (opened.right - opened.left <= 40)
                ClickAt(x, y);
        }
    }

    int cursorX_ = 0, cursorY_ = 0;
};

// The pixel of a point of the table in the reset view; its colour on a screenshot.
Rgb ColourAt(const std::vector<uint32_t>& shot, const FirstView& view, const V3& world)
{
    const auto [x, y] = view.Pixel(world);
    return Channels(shot[size_t(std::clamp(y, 0, kScreenHeight - 1) * kScreenWidth + std::clamp(x, 0, kScreenWidth - 1))]);
}
bool IsRed(Rgb c) { return c.r > 140 && c.g < 80 && c.b < 80; }

// A practice position loaded from the Practice menu through its file dialog: the last
// red over the right middle pocket's drop, the cue ball a finger's width behind it on
// the line to the pocket's centre, the other reds potted, the colours on their spots.
// The table shows the position at once. Struck softly half a radius below its centre
// (the sight view's middle would strike above it and follow the red in) the cue ball
// pots the red and stays; "Undo shot" from the same menu puts back the score and the
// table as it was.
TEST_F(VelkinPracticeMenus, APositionLoadedFromTheMenuIsPottedAndTheUndoPutsItBack)
{
    const float r = datagen::table::kBallRadius;
    const V3 red{datagen::table::kHalfWidth - r - 0.001f, r, 0}, cueBall{red.x - 2 * r - 0.01f, r, 0};
    {
        std::vector<x::Vector3_<float>> balls;
        for (const datagen::BallPlace& ball : datagen::StartingBalls())
            balls.push_back({ball.x, ball.type == 1 ? -0.1f : r, ball.z});   // the reds potted
        balls[0] = {cueBall.x, cueBall.y, cueBall.z};
        balls[1] = {red.x, red.y, red.z};
        x::mStream bytes;
        g::WriteBallPositions(bytes, balls);
        fs::create_directories(Install() / "positions");
        std::ofstream(Install() / "positions" / "hanging red.sbp", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.buffer), std::streamsize(bytes.size));
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(StateIs("3", "0")(DumpHolding(StateIs("3", "0")))) << "no break-off";
    const FirstView view;

    // Practice, Load..., the one file, Open.
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu({kPracticeMenuRow, kLoadPositionsRow}));
    // The dialog is looked at before the pointer moves on, as a person does.
    EXPECT_TRUE(test::WaitUntil([&] {
        const std::vector<uint32_t> shot = Screenshot();
        if (shot.size() != size_t(kScreenWidth * kScreenHeight))
            return false;
        const Rgb list = Channels(shot[size_t(int(kListMiddleY * kPixelsPerPoint) * kScreenWidth +
                                              int(kFirstFileX * kPixelsPerPoint))]);
        return list.r > 215 && list.g > 220 && list.b > 225;
        // Beside other velkins on a busy machine the dialog's pack takes long to come.
    }, test::kPatience * 3)) << "no file dialog";
    ClickAt(kFirstFileX, kFirstFileY);
    ClickAt(kOpenButtonX, kOpenButtonY);
    std::vector<uint32_t> loaded;
    EXPECT_TRUE(test::WaitUntil([&] {
        loaded = Screenshot();
        return loaded.size() == size_t(kScreenWidth * kScreenHeight) && IsRed(ColourAt(loaded, view, red)) &&
               !IsRed(ColourAt(loaded, view, {datagen::StartingBalls()[1].x, r, datagen::StartingBalls()[1].z}));
    }, test::kPatience * 3)) << "the position was not loaded";
    const std::string position = DumpHolding(StateIs("3", "0"));
    ASSERT_TRUE(StateIs("3", "0")(position)) << position;
    EXPECT_EQ(DumpValues(position, "Score:"), (std::vector<std::string>{"0", "0", "0", "0"})) << position;
    // The red, the cue ball and the blue where the file puts them.
    EXPECT_TRUE(IsRed(ColourAt(loaded, view, red)));
    const Rgb white = ColourAt(loaded, view, cueBall);
    EXPECT_TRUE(white.r > 180 && white.g > 180 && white.b > 180) << white.r << " " << white.g << " " << white.b;
    const Rgb blue = ColourAt(loaded, view, {0.7f * r, r, 0});
    EXPECT_TRUE(blue.b > 120 && blue.b > blue.r + 60) << blue.r << " " << blue.g << " " << blue.b;

    // The cue ball chosen from a point behind it on the line to the pocket, which aims the
    // cue there at a fifth of its power; the sight view pressed low on the ball.
    const auto [chooseX, chooseY] = view.Pixel({cueBall.x - 0.1f, r, cueBall.z});
    HomeCursor();
    ClickAt(int(float(chooseX) / kPixelsPerPoint), int(float(chooseY) / kPixelsPerPoint));
    ASSERT_TRUE(StateIs("4", "0")(DumpHolding(StateIs("4", "0")))) << "the cue ball was not chosen";
    velkintest::CommandOutput("xdotool click 1");
    ASSERT_TRUE(StateIs("6", "0")(DumpHolding(StateIs("6", "0")))) << "the aim was not taken";
    MoveCursorTo(kSightX, kSightY + kSightLow);
    const std::string potted = DumpHolding([&](const std::string& d) {
        if (DumpValue(d, "State:") == "6") {
            velkintest::CommandOutput("xdotool click 1");
            return false;
        }
        return StateIs("3")(d);
    });
    ASSERT_TRUE(StateIs("3", "0")(potted)) << "the red was not potted:\n" << potted;
    EXPECT_EQ(DumpValues(potted, "Score:"), (std::vector<std::string>{"1", "0", "0", "0"})) << potted;
    EXPECT_EQ(DumpValue(potted, "CurrentBreak:"), "1") << potted;
    // The colours alone are left.
    EXPECT_EQ(DumpValue(potted, "PointsOnTable:"), "27") << potted;
    HomeCursor();
    const std::vector<uint32_t> after = Screenshot();
    ASSERT_EQ(after.size(), size_t(kScreenWidth * kScreenHeight)) << "no screenshot";
    const Rgb where = ColourAt(after, view, red);
    EXPECT_FALSE(IsRed(where)) << where.r << " " << where.g << " " << where.b;
    EXPECT_GT(DifferingPixels(loaded, after, int(8 * kPixelsPerPoint), int(8 * kPixelsPerPoint),
                              int(480 * kPixelsPerPoint), int(78 * kPixelsPerPoint)),
              40)
        << "the score panel did not change";

    // Practice, Undo shot: the score and the balls as they were before the stroke.
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu({kPracticeMenuRow, kUndoShotRow}));
    const std::string undone =
        DumpHolding([](const std::string& d) { return DumpValues(d, "Score:") == std::vector<std::string>{"0", "0", "0", "0"}; });
    EXPECT_EQ(DumpValues(undone, "Score:"), (std::vector<std::string>{"0", "0", "0", "0"})) << undone;
    EXPECT_EQ(DumpValue(undone, "State:"), "3") << undone;
    EXPECT_EQ(DumpValue(undone, "CurrentBreak:"), "0") << undone;
    HomeCursor();
    const std::vector<uint32_t> back = Screenshot();
    ASSERT_EQ(back.size(), size_t(kScreenWidth * kScreenHeight)) << "no screenshot";
    EXPECT_TRUE(IsRed(ColourAt(back, view, red))) << "the red is not back";
    // The table as before the stroke, but for the cursor (at the Open button in the first
    // picture, home in the second), the ball pointer bobbing over the cue ball, and the aim
    // panel over the table's corner.
    const auto [bedLeft, bedTop] = view.Pixel({datagen::table::kHalfWidth, 0, datagen::table::kHalfLength});
    const auto [bedRight, bedBottom] = view.Pixel({-datagen::table::kHalfWidth, 0, -datagen::table::kHalfLength});
    const int openX = int(kOpenButtonX * kPixelsPerPoint), openY = int(kOpenButtonY * kPixelsPerPoint);
    const auto [cueX, cueY] = view.Pixel(cueBall);
    // The pointer's marker rises and falls above the ball, a few of its heights up.
    constexpr int kPointerHalfWidth = 20, kPointerRise = 60, kPointerBelow = 12;
    int differing = 0;
    Box changed{kScreenWidth, kScreenHeight, 0, 0};
    for (int y = std::max(bedTop, 0); y < std::min(bedBottom, kScreenHeight); ++y)
        for (int x = std::max(bedLeft, 0); x < std::min(bedRight, kScreenWidth); ++x) {
            const bool cursor = (x >= openX && x < openX + kCursorSize && y >= openY && y < openY + kCursorSize) ||
                                (x < kCursorSize && y < kCursorSize);
            const bool aimPanel = x >= int(396 * kPixelsPerPoint) && y >= int(268 * kPixelsPerPoint);
            const bool pointer = std::abs(x - cueX) <= kPointerHalfWidth && y >= cueY - kPointerRise &&
                                 y <= cueY + kPointerBelow;
            const size_t i = size_t(y * kScreenWidth + x);
            if (!cursor && !aimPanel && !pointer && loaded[i] != back[i]) {
                ++differing;
                changed = {std::min(changed.left, x), std::min(changed.top, y), std::max(changed.right, x + 1),
                           std::max(changed.bottom, y + 1)};
            }
        }
    EXPECT_LT(differing, 60) << "the table after the undo is not the one before the stroke: " << changed.left << ", "
                             << changed.top << " - " << changed.right << ", " << changed.bottom;
    EXPECT_EQ(Stop(), 0);
}

} // namespace
