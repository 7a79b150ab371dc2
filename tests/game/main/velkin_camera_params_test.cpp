// "camera:SetParams" in the real velkin: bound to a key in "autoexec.cfg" and pressed at
// the practice table, its wider field of view shows the table smaller.
#include "tests/support/UpdaterInstall.h"
#include "tests/support/WaitUntil.h"

#include "tests/game/main/VelkinRun.h"
#include "tests/game/main/VelkinScreens.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkincamera {

using velkinscreens::kScreenHeight;
using velkinscreens::kScreenWidth;

// The table's green cloth, as the practice test tells it from the room.
int ClothPixels(const std::vector<uint32_t>& screen)
{
    int cloth = 0;
    for (uint32_t pixel : screen) {
        const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
        cloth += g > 80 && g > r + 40 && g > b + 40;
    }
    return cloth;
}

class VelkinCameraParams : public velkinscreens::ScreenTest {};

TEST_F(VelkinCameraParams, SetParamsWidensTheTablesView)
{
    // The table's own projection has a field of view of 0.75.
    std::ofstream(run_.Install() / "autoexec.cfg", std::ios::binary) << "Bind(\"F8\", \"pressed\", \"camera:SetParams(1.0, 0.75);\");\n";

    ASSERT_GT(Start({u"/debug"}), 0);
    ASSERT_TRUE(velkintest::PlayOffline(run_.Display())) << "the practice table did not come";
    ASSERT_TRUE(velkintest::ParkCursor(run_.Display()));

    // The table at rest: the same cloth in two reads.
    int before = 0;
    ASSERT_TRUE(test::WaitUntil([&] {
        const int first = ClothPixels(velkintest::ReadScreen(run_.Display(), 0, 0, kScreenWidth, kScreenHeight));
        before = ClothPixels(velkintest::ReadScreen(run_.Display(), 0, 0, kScreenWidth, kScreenHeight));
        return before > 10000 && first == before;
    })) << "no table at rest: " << before << " cloth pixels";

    // Wider by a third: the cloth's edges shrink to about 0.7 of their length.
    int after = before;
    EXPECT_TRUE(test::WaitUntil([&] {
        velkintest::CommandOutput("xdotool key F8 2>/dev/null");
        after = ClothPixels(velkintest::ReadScreen(run_.Display(), 0, 0, kScreenWidth, kScreenHeight));
        return after < before * 7 / 10;
    })) << before << " cloth pixels before, " << after << " after";
    EXPECT_GT(after, before / 4) << "the table is still there";

    EXPECT_EQ(Stop(), 0);
}

} // namespace velkincamera
