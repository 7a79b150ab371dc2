// The property panel of the real velkin, worked with the keyboard as a developer works it:
// opened by its console variable, its file view walked down to the render pipeline's file,
// one value of the pipeline edited, and at exit that file written back with that change.
#include "tests/support/KeyTyping.h"
#include "tests/support/PngPictures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDisplay.h"

#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A pipeline of one phase in the form velkin writes it, so that a write-back changes no
// more than the edited value.
constexpr char kPipeline[] =
    "<Pipeline techniqueType=\"Default\" techniqueLodBias=\"LOD\" defaultPhaseName=\"Opaque\" __RefID=\"1\" >\n"
    "    <EffectsOrder />\n"
    "    <Phases >\n"
    "        <MeshRenderPhase name=\"Opaque\" enabled=\"1\" __RefID=\"2\" >\n"
    "            <Material />\n"
    "            <Queue >\n"
    "                <RenderQueue __RefID=\"3\" >\n"
    "                    <SortingAlgorithm >\n"
    "                        <EffectSortingAlgorithm __RefID=\"4\" />\n"
    "                    </SortingAlgorithm>\n"
    "                </RenderQueue>\n"
    "            </Queue>\n"
    "        </MeshRenderPhase>\n"
    "    </Phases>\n"
    "</Pipeline>\n";

// The pipeline's bytes with the level-of-detail bias: a byte-order mark and UTF-16.
std::string PipelineFile(char bias)
{
    std::string text = kPipeline;
    text.replace(text.find("LOD"), 3, std::string(1, bias));
    std::string bytes = "\xFF\xFE";
    for (char c : text)
        bytes += {c, '\0'};
    return bytes;
}

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The panel as the 960 by 720 window shows it, 1.5 pixels a unit: the tree's rows 21
// pixels high from y 60, indented 22.5 pixels a level from x 30, the value column from
// x 510.
class PanelView {
public:
    static constexpr int kWidth = 960, kHeight = 720;
    static constexpr int kFirstRow = 60, kRowHeight = 21, kTextLeft = 30, kValueLeft = 505;

    explicit PanelView(std::string display) : display_(std::move(display)) {}

    PanelView& Grab()
    {
        pixels_ = velkintest::ReadScreen(display_, 0, 0, kWidth, kHeight);
        return *this;
    }
    uint32_t Pixel(int x, int y) const
    {
        return pixels_.size() == size_t(kWidth) * kHeight ? pixels_[size_t(y) * kWidth + size_t(x)] : 0;
    }
    // Text, not the selected row's band (blue 129).
    // Text and the folders' boxes; the tree's cyan lines in the names' column are no ink
    // (the values' column writes class names in cyan).
    bool Bright(int x, int y) const
    {
        const uint32_t p = Pixel(x, y);
        const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        const bool treeLine = x < kValueLeft - 20 && r < 60 && g >= 120 && b >= 120;
        return !treeLine && std::max({r, g, b}) >= 160;
    }
    // The first bright pixel of the row between the two columns, or -1.
    int FirstInk(int row, int from, int to) const
    {
        for (int x = from; x < to; ++x)
            for (int y = kFirstRow + row * kRowHeight + 2; y < kFirstRow + (row + 1) * kRowHeight - 2; ++y)
                if (Bright(x, y))
                    return x;
        return -1;
    }
    // The row's name starts where its depth puts it.
    // A folder's box stands just left of its name, so the name is looked for from its own
    // column on, and the column of one level less must hold no name.
    bool NameAt(int row, int depth) const
    {
        const int at = kTextLeft + depth * 45 / 2;
        const int x = FirstInk(row, at - 4, kValueLeft - 20);
        const int shallower = depth > 0 ? FirstInk(row, at - 45 / 2 - 4, at - 45 / 2 + 5) : -1;
        return x >= 0 && x - at <= 4 && shallower < 0;
    }
    bool NoName(int row) const { return FirstInk(row, kTextLeft - 5, kValueLeft - 20) < 0; }
    // Only the property view fills the value column.
    bool PropertyView() const { return FirstInk(0, kValueLeft, kValueLeft + 150) >= 0; }
    // The selected row's band is lighter than the tree's empty bottom.
    bool Selected(int row) const
    {
        return Pixel(900, kFirstRow + row * kRowHeight + 4) != Pixel(900, 600) && Pixel(900, 600) != 0;
    }
    // A character at the start of the row's value, seen in the upper half of the row: the
    // edit's cursor, an underscore, stays below it. The value's pale yellow has a red that
    // neither blue background has (at most 69).
    bool ValueShown(int row) const
    {
        for (int y = kFirstRow + row * kRowHeight + 2; y < kFirstRow + row * kRowHeight + kRowHeight / 2; ++y)
            for (int x = kValueLeft; x < kValueLeft + 40; ++x)
                if ((Pixel(x, y) >> 16 & 0xFF) >= 110)
                    return true;
        return false;
    }
    std::vector<uint32_t> Area(int left, int top, int width, int height) const
    {
        std::vector<uint32_t> area;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                area.push_back(Pixel(x, y));
        return area;
    }

private:
    std::string display_;
    std::vector<uint32_t> pixels_;
};

// velkin in a folder of its own with a copy of the built data, the pipeline replaced by
// the small one, on its own X server. Without the table's scene the table screen behind
// the panel loads and draws nothing.
class VelkinPropertyPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (access("/usr/bin/xdotool", X_OK) != 0)
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(run.Ready()) << run.Error();
        install = run.Install();
        fs::remove_all(install / "effects/pipeline");
        fs::create_directories(install / "effects/pipeline");
        std::ofstream(install / "effects/pipeline/pipeline.xml", std::ios::binary) << PipelineFile('0');
        // The panel is opened at the table, past the login screen.
        std::ofstream(install / "autoexec.cfg", std::ios::binary)
            << "Bind(\"F10\", \"pressed\", \"misc:showPropertyPanel = true;\");\n";
    }
    void TearDown() override
    {
        if (pid > 0)
            velkintest::ExitCodeWithin(pid, 0);
    }

    // Pressed once; whether the panel then shows what it should.
    bool Press(const std::string& key, const std::function<bool(const PanelView&)>& shows)
    {
        return keys.PressUntil(key, [&] { return shows(view.Grab()); });
    }

    velkintest::VelkinClient run{1024, 768, velkintest::Installed::WithAnEmptyScreen};
    test::ScopedEnv dialog{"VK_DIALOG_ANSWERS", "ok"};
    PanelView view{run.Display()};
    test::KeyTyping keys{run.Display(), [](const std::string&, size_t) { return true; }};
    fs::path install;
    int pid = -1;
};

TEST_F(VelkinPropertyPanel, TheFileViewLeadsToAFileWhoseEditedValueIsWrittenBackAtExit)
{
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    pid = run.Start({u"/debug"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(velkintest::PlayOffline(run.Display())) << "the login screen stays";

    // The four folders under "<root>" ("effects", "engine", "scene" of the club's room
    // and "ui" of the screens' layouts), the first selected.
    ASSERT_TRUE(keys.PressUntil("F10", [&] {
        view.Grab();
        return view.NameAt(0, 0) && view.NameAt(1, 1) && view.NameAt(2, 1) && view.NameAt(3, 1) && view.NameAt(4, 1) &&
               view.NoName(5) && view.Selected(0);
    })) << "no file view";
    // Left folds "<root>" and does nothing more: pressed until the window takes keys.
    ASSERT_TRUE(keys.PressUntil("Left", [&] { return view.Grab().NoName(1); }, 3000)) << keys.Error();
    ASSERT_TRUE(Press("Right", [](const PanelView& v) { return v.NameAt(2, 1); }));
    // "effects", "pipeline", "pipeline.xml", each unfolded
    ASSERT_TRUE(Press("Down", [](const PanelView& v) { return v.Selected(1); }));
    ASSERT_TRUE(Press("Right", [](const PanelView& v) { return v.NameAt(2, 2) && v.NameAt(3, 1); }));
    ASSERT_TRUE(Press("Down", [](const PanelView& v) { return v.Selected(2); }));
    ASSERT_TRUE(Press("Right", [](const PanelView& v) { return v.NameAt(3, 3) && v.NameAt(4, 1); }));
    ASSERT_TRUE(Press("Down", [](const PanelView& v) { return v.Selected(3); }));
    // The title and the rows: "<root>", "effects", "pipeline", "pipeline.xml" selected, "engine".
    constexpr int kLeft = 30, kTop = 30, kWidth = 300, kHeight = 140;
    EXPECT_TRUE(test::MatchesReferencePicture(std::string(source) + "/tests/game/main/frames/property_panel_files.png",
                                              view.Area(kLeft, kTop, kWidth, kHeight), kWidth, kHeight));

    // The pipeline's rows: "<root>", its phase, "techniqueType", "techniqueLodBias", ...
    ASSERT_TRUE(Press("Return", [](const PanelView& v) { return v.PropertyView() && v.NameAt(3, 1); }));
    for (int row = 1; row <= 3; ++row)
        ASSERT_TRUE(Press("Down", [row](const PanelView& v) { return v.Selected(row); })) << row;
    // The bias "0" taken out, "2" typed and confirmed.
    ASSERT_TRUE(view.ValueShown(3));
    ASSERT_TRUE(Press("BackSpace", [](const PanelView& v) { return !v.ValueShown(3); }));
    ASSERT_TRUE(Press("2", [](const PanelView& v) { return v.ValueShown(3); }));
    keys.PressUntil("Return", [] { return true; });
    // Escape takes the panel back to the file view, after the value was taken.
    ASSERT_TRUE(Press("Escape", [](const PanelView& v) { return !v.PropertyView() && v.NameAt(3, 3); }));

    kill(pid, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
    pid = -1;
    EXPECT_EQ(FileBytes(install / "effects/pipeline/pipeline.xml"), PipelineFile('2'))
        << velkintest::ReadUtf16File(install / "effects/pipeline/pipeline.xml");
}

} // namespace
