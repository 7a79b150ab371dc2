// The club with company, as a person hears and sees it: velkin against the local game
// server while a second player, a bare protocol client, waits in the same club. Players
// online shows both of them; the club's tune plays while the player is in the club and
// stops when Back takes him to the lobby, as OpenAL's wave file shows.
#include "tests/game/main/VelkinScreens.h"
#include "tests/game/main/WaitingPlayer.h"
#include "tests/support/OpenAlOutput.h"
#include "tests/support/PngPictures.h"
#include "tests/support/UpdaterInstall.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkinclubplayers {

namespace fs = std::filesystem;

using velkinscreens::ClickAt;
using velkinscreens::Differing;
using velkinscreens::kScreenHeight;
using velkinscreens::kScreenWidth;
using velkinscreens::Middles;
using Names = std::vector<std::u16string>;
using velkinscreens::OnScreen;
using velkinscreens::Rects;
using velkinscreens::StillScreen;
using velkinscreens::WaitingPlayer;

// Every step-th pixel of every step-th row of the rectangle.
std::vector<uint32_t> SampledPart(const std::vector<uint32_t>& screen, const ui::Rect& rect, int step, int& width,
                                  int& height)
{
    std::vector<uint32_t> out;
    width = height = 0;
    if (screen.size() != size_t(kScreenWidth) * kScreenHeight || rect.left < 0 || rect.top < 0 ||
        rect.right > kScreenWidth || rect.bottom > kScreenHeight)
        return out;
    for (int y = int(rect.top); y < int(rect.bottom); y += step, ++height)
        for (int x = int(rect.left); x < int(rect.right); x += step)
            out.push_back(screen[size_t(y) * kScreenWidth + size_t(x)]);
    width = height ? int(out.size()) / height : 0;
    return out;
}

// The players-online dialog stands in the middle of the game's 640 by 480 points; its
// size is its layout's.
constexpr float kDialogWidth = 340, kDialogHeight = 300;
constexpr float kDialogLeft = (640 - kDialogWidth) / 2, kDialogTop = (480 - kDialogHeight) / 2;
constexpr int kDialogStep = 2;

// Stereo 16-bit samples at 44.1 kHz, as the test's OpenAL config asks, after the header.
constexpr uintmax_t kWaveHeader = 44;
constexpr double kWaveBytesPerSecond = 44100.0 * 4;
// How much of the tune is measured in the club, and how long the lobby is listened to.
constexpr double kHeardSeconds = 2;
constexpr double kQuietSeconds = 3;
// The lobby may come a frame or two after the server's state change; the tune stops with it.
constexpr double kStopMargin = 1;
// A level that only sound reaches: the wave file of a quiet program is all zeros.
constexpr double kAudibleRms = 0.001;

TEST(VelkinClubPlayers, PlayersOnlineListsBothPlayersAndTheTunePlaysOnlyInTheClub)
{
    if (access("/usr/bin/xdotool", X_OK) != 0 || access("/usr/bin/sox", X_OK) != 0)
        GTEST_SKIP() << "xdotool or sox is not installed";
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string frames = std::string(source) + "/tests/game/main/frames/";
    velkinscreens::GameServer server{"ann,annpass7,4\nbob,bobpass7,4\n"};
    ASSERT_TRUE(server.Running());
    WaitingPlayer bob(server.Port());
    ASSERT_TRUE(bob.EnterBar(u"bob", u"bobpass7"));

    velkintest::VelkinClient run{kScreenWidth, kScreenHeight};
    ASSERT_TRUE(run.Ready()) << run.Error();
    const test::OpenAlOutput wave{test::OpenAlOutput::WaveFile, run.Home().Native()};
    const auto waveBytes = [&] {
        std::error_code ignored;
        const uintmax_t size = fs::file_size(wave.WavePath(), ignored);
        return size == uintmax_t(-1) || size < kWaveHeader ? uintmax_t(0) : size - kWaveHeader;
    };
    // What sox measures of the wave file from `from` for `seconds` (to its end when
    // negative), once the run ended and the file is whole.
    const auto wavePart = [&](double from, double seconds) {
        const std::string part = run.Home().Native("part.wav");
        std::string command = "sox '" + wave.WavePath() + "' '" + part + "' trim " + std::to_string(from);
        if (seconds >= 0)
            command += " " + std::to_string(seconds);
        velkintest::CommandOutput(command + " 2>&1");
        return test::MeasureWithSox(part);
    };
    velkinscreens::OnlineWalk walk{run, server};
    ASSERT_TRUE(walk.Ready());
    const auto club = Middles(run.Install(), u"ui\\menu\\MenuClub.xml", Names{u"playersOnline", u"back"});
    const auto clock = Rects(run.Install(), u"ui\\menu\\MenuClub.xml", Names{u"time"});
    ASSERT_EQ(club.size(), 2u);
    ASSERT_EQ(clock.size(), 1u);
    const ui::Rect clockOnScreen = OnScreen(clock[0]);
    const ui::Rect dialog = OnScreen({kDialogLeft, kDialogTop, kDialogLeft + kDialogWidth, kDialogTop + kDialogHeight});
    const ui::Rect whole{0, 0, float(kScreenWidth), float(kScreenHeight)};

    const int pid = walk.Start();
    ASSERT_GT(pid, 0);
    const auto gameLog = [&] { return run.GameLog(); };
    const std::vector<uint32_t> lobbyScreen = walk.LogIn("ann", "annpass7");
    ASSERT_FALSE(lobbyScreen.empty());

    // The first club, "Bar", where bob waits.
    ASSERT_TRUE(walk.EnterTheFirstClub("ann", lobbyScreen));
    const std::vector<uint32_t> entrance = StillScreen(run.Display(), &clockOnScreen);
    ASSERT_FALSE(entrance.empty()) << "the entrance does not hold still";
    const uintmax_t inClub = waveBytes();
    ASSERT_TRUE(test::WaitUntil([&] { return waveBytes() >= inClub + uintmax_t(kHeardSeconds * kWaveBytesPerSecond); }))
        << "OpenAL wrote no sound";

    // Back at the entrance asks for the lobby; the tune stops there.
    ClickAt(club[1]);
    ASSERT_TRUE(test::WaitUntil([&] { return server.Log().find("ann: 2 -> 1") != std::string::npos; }))
        << server.Log() << "\n" << gameLog();
    const uintmax_t left = waveBytes();
    ASSERT_TRUE(test::WaitUntil([&] {
        return waveBytes() >= left + uintmax_t((kStopMargin + kQuietSeconds) * kWaveBytesPerSecond);
    })) << "OpenAL stopped writing";
    velkintest::MovePointer(kScreenWidth, kScreenHeight);
    const std::vector<uint32_t> lobbyAgain = StillScreen(run.Display());
    ASSERT_FALSE(lobbyAgain.empty()) << "the lobby does not hold still";

    // Into the club again, and Players online: the dialog over the entrance, ann's row and
    // bob's. The cursor stays on the button, outside the dialog.
    ASSERT_TRUE(walk.EnterTheFirstClub("ann", lobbyAgain, 2));
    std::vector<uint32_t> again;
    ASSERT_TRUE(test::WaitUntil([&] {
        again = StillScreen(run.Display(), &clockOnScreen);
        return Differing(entrance, again, whole) >= 0 && Differing(entrance, again, whole) < kScreenWidth * kScreenHeight / 50;
    })) << "the entrance did not come again";
    ClickAt(club[0]);
    ASSERT_TRUE(test::WaitUntil([&] {
        const std::vector<uint32_t> now = velkintest::ReadScreen(run.Display(), 0, 0, kScreenWidth, kScreenHeight);
        return Differing(again, now, dialog) > int(dialog.right - dialog.left) * int(dialog.bottom - dialog.top) / 4;
    })) << "no players-online dialog\n" << gameLog();
    std::vector<uint32_t> shown = StillScreen(run.Display(), &clockOnScreen);
    ASSERT_FALSE(shown.empty()) << "the dialog does not hold still";
    int width = 0, height = 0;
    std::vector<uint32_t> part = SampledPart(shown, dialog, kDialogStep, width, height);
    EXPECT_TRUE(test::WaitUntil([&] {
        shown = velkintest::ReadScreen(run.Display(), 0, 0, kScreenWidth, kScreenHeight);
        part = SampledPart(shown, dialog, kDialogStep, width, height);
        return test::MatchesReferencePicture(frames + "club_players_online.png", part, width, height, 8);
    }));
    EXPECT_TRUE(test::MatchesReferencePicture(frames + "club_players_online.png", part, width, height, 8))
        << server.Log() << "\n" << gameLog();

    kill(pid, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
    const test::SoxMeasure heard = wavePart(double(inClub) / kWaveBytesPerSecond, kHeardSeconds);
    EXPECT_TRUE(heard.ok && heard.seconds > 0 && heard.rms > kAudibleRms)
        << "no tune in the club: " << heard.rms << " over " << heard.seconds << " s\n" << gameLog();
    const test::SoxMeasure quiet = wavePart(double(left) / kWaveBytesPerSecond + kStopMargin, kQuietSeconds);
    // Nothing above the threshold leaves no loud part at all.
    EXPECT_TRUE(!quiet.ok || quiet.seconds == 0)
        << "the tune went on in the lobby: " << quiet.rms << " over " << quiet.seconds << " s";
}

} // namespace velkinclubplayers
