// The table's popup menu in the real velkin: the row under the pointer is highlighted
// around its own label, and a click there picks that item.
#include "tests/support/UpdaterInstall.h"
#include "tests/support/WaitUntil.h"

#include "tests/game/main/VelkinRun.h"
#include "tests/game/main/VelkinScreens.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkinpopupmenu {

using velkinscreens::kScreenHeight;
using velkinscreens::kScreenWidth;

// The HUD's Menu button, and a column of the menu it opens at its left (in points); the
// menu's rows lie evenly below its border (data/ui/popupmenu.xml).
constexpr int kMenuButtonX = 488 + 56, kMenuButtonY = 8 + 11;
constexpr int kMenuColumnX = 440;
constexpr int kBorder = 4, kRowPitch = 16 + 2, kRowHeight = 16;
constexpr int kHelpRow = 2;
// The label's letters lie left of the column, within the menu.
constexpr int kLabelLeft = (420 + kBorder) * 3 / 2 + 1, kLabelRight = kMenuColumnX * 3 / 2;

struct Rgb {
    int r, g, b;
};
Rgb Channels(uint32_t pixel) { return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)}; }
bool Near(Rgb c, Rgb want, int tolerance = 18)
{
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance && std::abs(c.b - want.b) <= tolerance;
}
// The panel (0.86, 0.88, 0.92) at 0.95, the highlight (0.55, 0.65, 0.85), the labels black.
bool IsPanel(Rgb c) { return Near(c, {219, 224, 235}); }
bool IsHighlight(Rgb c) { return Near(c, {140, 166, 217}, 24); }
bool IsInk(Rgb c) { return c.r < 90 && c.g < 90 && c.b < 110; }

class VelkinPopupMenu : public velkinscreens::ScreenTest {};

TEST_F(VelkinPopupMenu, TheHighlightedRowHoldsTheLabelUnderThePointerAndAClickPicksIt)
{
    ASSERT_GT(Start({u"/debug"}), 0);
    ASSERT_TRUE(velkintest::PlayOffline(run_.Display())) << "the practice table did not come";
    ASSERT_TRUE(velkintest::ParkCursor(run_.Display()));

    // The menu's top, found down the column once the menu shows.
    int top = -1;
    ASSERT_TRUE(test::WaitUntil([&] {
        velkinscreens::ClickAt({kMenuButtonX, kMenuButtonY});
        const std::vector<uint32_t> column = velkintest::ReadScreen(run_.Display(), kMenuColumnX * 3 / 2, 0, 1, 200);
        for (int y = 0; y < int(column.size()); ++y)
            if (IsPanel(Channels(column[size_t(y)]))) {
                top = y;
                return true;
            }
        return false;
    })) << "no menu";
    const int rowTop = top + (kBorder + kHelpRow * kRowPitch) * 3 / 2, rowBottom = rowTop + kRowHeight * 3 / 2;

    // The pointer on the middle of the Help row: the band is that row, and the label's
    // letters lie inside it, about its middle.
    velkinscreens::PointAt({kMenuColumnX, (rowTop + rowBottom) / 2 * 2 / 3});
    int bandTop = -1, bandBottom = -1, inkTop = -1, inkBottom = -1;
    EXPECT_TRUE(test::WaitUntil([&] {
        const std::vector<uint32_t> shot = velkintest::ReadScreen(run_.Display(), 0, 0, kScreenWidth, kScreenHeight);
        if (shot.size() != size_t(kScreenWidth) * kScreenHeight)
            return false;
        bandTop = bandBottom = inkTop = inkBottom = -1;
        for (int y = rowTop - 20; y < rowBottom + 20; ++y) {
            bool band = false, ink = false;
            for (int x = kLabelLeft; x < kLabelRight; ++x) {
                const Rgb c = Channels(shot[size_t(y) * kScreenWidth + x]);
                band = band || IsHighlight(c);
                ink = ink || IsInk(c);
            }
            if (band)
                bandBottom = y + 1, bandTop = bandTop < 0 ? y : bandTop;
            // A centred label of the rows beside keeps further from this row's edges.
            if (ink && y >= rowTop - 6 && y < rowBottom + 6)
                inkBottom = y + 1, inkTop = inkTop < 0 ? y : inkTop;
        }
        return bandTop >= 0 && inkTop >= 0;
    })) << "no highlight or no label on the row";
    EXPECT_NEAR(bandTop, rowTop, 2);
    EXPECT_NEAR(bandBottom, rowBottom, 2);
    EXPECT_GE(inkTop, bandTop + 2) << "the label reaches above its highlight";
    EXPECT_LE(inkBottom, bandBottom - 2) << "the label reaches below its highlight";
    EXPECT_NEAR((inkTop + inkBottom) / 2, (bandTop + bandBottom) / 2, 3) << "the label is off its row's middle";

    // A click on the label's top picks Help: the menu goes and the help comes over the table.
    const std::vector<uint32_t> before = velkintest::ReadScreen(run_.Display(), 300, 200, 360, 300);
    velkinscreens::ClickAt({kMenuColumnX - 10, (inkTop + 1) * 2 / 3});
    EXPECT_TRUE(test::WaitUntil([&] {
        const std::vector<uint32_t> column = velkintest::ReadScreen(run_.Display(), kMenuColumnX * 3 / 2, top, 1, 40);
        return std::none_of(column.begin(), column.end(), [](uint32_t p) { return IsPanel(Channels(p)); }) &&
               velkintest::ReadScreen(run_.Display(), 300, 200, 360, 300) != before;
    })) << "the click did not pick Help";

    EXPECT_EQ(Stop(), 0);
}

} // namespace velkinpopupmenu
