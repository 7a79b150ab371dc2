// The interface's pictures as uiimages writes them: every name the toolkit and the HUD
// open is there, decodes as a picture of its size with something drawn in it, and a
// second run gives the same bytes.
#include "tests/support/TempFolder.h"

#include <stb_image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A run into a fresh folder; the two folders it does not make are there first.
bool RunInto(const test::TempFolder& folder)
{
    folder.MakeFolder("engine");
    folder.MakeFolder("engine/console");
    folder.MakeFolder("textures");
    const std::string command = "'" VK_UIIMAGES "' '" + folder.Native() + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

struct Picture {
    const char* file;
    int width, height;
};
// The toolkit's fixed names (opened as "engine\plus.*" and so on), then the HUD's, the
// game's cursor, the lobby's common club icon and the player lists' icons.
const Picture kPictures[] = {
    {"engine/plus.png", 16, 16},
    {"engine/minus.png", 16, 16},
    {"engine/close.png", 16, 16},
    {"engine/slider.png", 16, 16},
    {"engine/hslider_bg.png", 64, 16},
    {"engine/vslider_bg.png", 16, 64},
    {"engine/menu_open.png", 16, 16},
    {"engine/chess.png", 8, 8},
    {"engine/img_MainGradientSlider.png", 16, 16},
    {"textures/Spinner/img_Spinner_Normal.png", 16, 32},
    {"textures/Spinner/img_Spinner_Top.png", 16, 32},
    {"textures/Spinner/img_Spinner_Bottom.png", 16, 32},
    {"textures/Spinner/img_Spinner_Spinning.png", 16, 32},
    {"textures/hud/panel.png", 32, 32},
    {"textures/hud/button.png", 128, 128},
    {"textures/hud/bar.png", 128, 16},
    {"textures/hud/accuracy.png", 128, 16},
    {"textures/hud/pointer.png", 16, 16},
    {"textures/img_cursor.png", 16, 16},
    {"textures/hud/crosshair.png", 32, 32},
    {"textures/hud/ball.png", 16, 16},
    {"textures/hud/arrows.png", 64, 16},
    {"textures/hud/marker.png", 32, 32},
    {"data/clubs/icon.png", 32, 32},
    {"ui/menu/img_player_visitor.png", 16, 16},
    {"ui/menu/img_player_member.png", 16, 16},
    {"ui/menu/img_player_director.png", 16, 16},
    {"ui/menu/img_player_chairman.png", 16, 16},
    {"ui/menu/img_player_ingame.png", 16, 16},
    {"ui/menu/img_player_bar.png", 16, 16},
    {"ui/menu/img_snooker15.png", 32, 32},
    {"ui/menu/img_snooker10.png", 32, 32},
    {"ui/menu/img_snooker6.png", 32, 32},
    {"ui/menu/img_table_color.png", 32, 32},
    {"IDI_MAINICON.png", 48, 48},
};

TEST(UiImages, EveryPictureDecodesAtItsSizeAndRunsAgree)
{
    test::TempFolder first, second;
    ASSERT_TRUE(RunInto(first));
    ASSERT_TRUE(RunInto(second));
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.file);
        const std::string bytes = Bytes(first.Native(p.file));
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, Bytes(second.Native(p.file)));
        int width = 0, height = 0, channels = 0;
        stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()),
                                                &width, &height, &channels, 4);
        ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
        EXPECT_EQ(width, p.width);
        EXPECT_EQ(height, p.height);
        EXPECT_EQ(channels, 4);
        int opaque = 0;
        for (int i = 0; i < width * height; ++i)
            opaque += pixels[i * 4 + 3] > 128 ? 1 : 0;
        EXPECT_GT(opaque, 0) << "nothing drawn";
        stbi_image_free(pixels);
    }
}

// Each spinner face lights the half it stands for: the top half of "Top" and the bottom
// half of "Bottom" differ from the normal face, the other halves do not.
TEST(UiImages, SpinnerFacesLightTheirHalves)
{
    test::TempFolder folder;
    ASSERT_TRUE(RunInto(folder));
    auto load = [&](const char* name) {
        int w = 0, h = 0, n = 0;
        stbi_uc* p = stbi_load(folder.Native(std::string("textures/Spinner/") + name).c_str(), &w, &h, &n, 4);
        std::string rows = p ? std::string(reinterpret_cast<const char*>(p), size_t(w * h * 4)) : std::string();
        stbi_image_free(p);
        return rows;
    };
    const std::string normal = load("img_Spinner_Normal.png"), top = load("img_Spinner_Top.png"),
                      bottom = load("img_Spinner_Bottom.png"), spinning = load("img_Spinner_Spinning.png");
    ASSERT_EQ(normal.size(), size_t(16 * 32 * 4));
    const size_t half = normal.size() / 2;
    auto upper = [&](const std::string& s) { return s.substr(0, half); };
    auto lower = [&](const std::string& s) { return s.substr(half); };
    EXPECT_NE(upper(top), upper(normal));
    EXPECT_EQ(lower(top), lower(normal));
    EXPECT_EQ(upper(bottom), upper(normal));
    EXPECT_NE(lower(bottom), lower(normal));
    EXPECT_EQ(upper(spinning), upper(top));
    EXPECT_EQ(lower(spinning), lower(bottom));
}

} // namespace
