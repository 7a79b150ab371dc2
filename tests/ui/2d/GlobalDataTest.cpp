// The engine's global drawing data over the recording device: the client's own console
// font, background and cursor load at full quality, missing or broken files leave their
// member empty, and the program state's frame rate is drawn in that font.
#include "engine/devices/zoGameState.h"
#include "tests/ui/2d/FontFixture.h"
#include "tests/ui/2d/RendererFixture.h"
#include "ui/2d/zoGlobalData.h"
#include "ui/2d/zoStateImages.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

// Gives an empty string when the file cannot be opened, which the copying below treats as a
// missing file.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Unlike the font fixture, SetUp opens no packs: each test first writes its files, then calls
// OpenPacks, and only then creates the global data.
class GlobalData : public test::RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        pf::SetCurrentFolder(folder.Native());
        // The parent folder is made before the one inside it.
        folder.MakeFolder("engine");
        folder.MakeFolder("engine/console");
        folder.MakeFolder("textures");
    }
    void TearDown() override
    {
        // The quality switches are static and outlive a test, so they are put back here for the
        // next one, even when a check has ended the test early.
        zo::Texture::EnableQualitySettings();
        x::g_PackManager.Reset();
        RendererFixture::TearDown();
    }
    // The packs see what the folder holds once they are made.
    void OpenPacks()
    {
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    }
#ifdef VK_CLIENT_DATA_DIR
    // The files the client's build writes beside its data.
    void CopyClientData()
    {
        for (const char* file : {"engine/console/console.xml", "engine/console/console.fff", "engine/console/console.png",
                                 "engine/console/console.jpg", "textures/imgCursorMouse.png"}) {
            const std::string bytes = FileText(std::string(VK_CLIENT_DATA_DIR) + "/" + file);
            ASSERT_FALSE(bytes.empty()) << file;
            folder.Write(file, bytes);
        }
    }
#endif

    test::TempFolder folder;
};

#ifdef VK_CLIENT_DATA_DIR
TEST_F(GlobalData, ClientsFilesLoadAtFullQuality)
{
    CopyClientData();
    OpenPacks();
    zo::Texture::DisableQualitySettings();   // whatever was in force before, they are on after
    x::H<zo::GlobalData> data(new zo::GlobalData);

    ASSERT_TRUE(data->consoleFont);
    ASSERT_TRUE(data->consoleFont->charset);
    EXPECT_EQ(data->consoleFont->GetFileName(), u"engine\\console\\console.xml");
    // A width above 0 shows that the glyphs were read, not just the file's name kept.
    EXPECT_GT(data->consoleFont->GetTextWidth(u"fps", 1), 0);

    ASSERT_TRUE(data->consoleBackground);
    // The texture object alone proves little; the interface shows that the device really made a
    // texture from the picture.
    EXPECT_TRUE(data->consoleBackground->GetInterface());
    EXPECT_EQ(data->consoleBackground->GetWidth(), 256);
    // Each texture keeps the quality it was loaded with, so this can still be checked after the
    // global switches have gone back.
    EXPECT_FALSE(data->consoleBackground->GetQuality().mipMapsAllowed);
    EXPECT_TRUE(data->consoleBackground->GetQuality().skipCompression);

    ASSERT_TRUE(data->cursorImage);
    const zo::Image& cursor = *data->cursorImage;
    // The image lies at the origin in the picture's own size and shows the whole texture, from 0
    // to 1 both ways.
    EXPECT_EQ(cursor.size, (x::Vector4_<float>{0, 0, 16, 16}));
    EXPECT_EQ(cursor.texRgn, (x::Vector4_<float>{0, 0, 1, 1}));
    // The image holds its texture through a more general type, so the name and quality are reached
    // by a checked cast.
    auto* texture = dynamic_cast<zo::Texture*>(cursor.texture.GetPtr());
    ASSERT_NE(texture, nullptr);
    // The name leaves the extension open, which is why a cursor stored as a BMP loads as well in
    // the next test.
    EXPECT_EQ(texture->GetName(), u"textures\\imgCursorMouse.*");
    EXPECT_EQ(texture->GetWidth(), 16);
    EXPECT_TRUE(texture->GetQuality().skipSizeReduction);

    // Creating the data must end with the normal switches: mipmaps allowed and nothing skipped,
    // although they were disabled just before it.
    const zo::Texture::Quality after = zo::Texture::QualitySwitches();
    EXPECT_TRUE(after.mipMapsAllowed);
    EXPECT_FALSE(after.skipSizeReduction || after.skipColourDepth || after.skipCompression);
}
#endif

TEST_F(GlobalData, MissingOrBrokenFilesLeaveTheirMemberEmpty)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        bool glyphs, background, cursor;
        size_t logged;   // the missing font, and each broken file
    };
    const std::vector<uint8_t> bmp = test::WhiteBmp();
    const std::string white(bmp.begin(), bmp.end());
    const std::vector<uint8_t> glyphs = test::AbcFont().Texture(u"white.bmp").Build();
    const std::string font(glyphs.begin(), glyphs.end());
    // A missing background or cursor is silent, while a missing font logs a line, so an empty
    // folder gives 1. With two broken pictures added it is 3. The last case has no cursor and
    // still logs 0. Its XML names abc.fff, and that names white.bmp; both lie in the font's own
    // folder.
    const Case cases[] = {
        {"nothing there", {}, false, false, false, 1},
        {"a cursor of another image type", {{"textures/imgCursorMouse.bmp", white}}, false, false, true, 1},
        {"a broken cursor and a broken background",
         {{"textures/imgCursorMouse.png", "not a picture"}, {"engine/console/console.jpg", "nor this"}},
         false, false, false, 3},
        {"font and background, no cursor",
         {{"engine/console/console.xml", "<font><charset src='abc.fff'/></font>"}, {"engine/console/abc.fff", font},
          {"engine/console/white.bmp", white}, {"engine/console/console.jpg", white}},
         true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own keeps the files of one case from being found by the next.
        test::TempFolder fresh;
        pf::SetCurrentFolder(fresh.Native());
        fresh.MakeFolder("engine");
        fresh.MakeFolder("engine/console");
        fresh.MakeFolder("textures");
        for (const auto& [name, bytes] : c.files)
            fresh.Write(name, bytes);
        // Opened after the files are written, as the packs have to see them.
        OpenPacks();
        // Lines from the previous case would otherwise be counted below.
        program->lines.clear();
        x::H<zo::GlobalData> data(new zo::GlobalData);
        // The font object is there even when its file is not; only its charset tells the
        // difference.
        ASSERT_TRUE(data->consoleFont);
        // No charset and a charset without glyphs both count as a font that did not load.
        EXPECT_EQ(data->consoleFont->charset && !data->consoleFont->charset->glyphs.empty(), c.glyphs);
        EXPECT_EQ(bool(data->consoleBackground), c.background);
        // A picture that fails to load must leave no background at all, rather than a texture
        // without an interface.
        EXPECT_TRUE(!data->consoleBackground || data->consoleBackground->GetInterface());
        EXPECT_EQ(bool(data->cursorImage), c.cursor);
        // Error lines are recognised by the colour code ^1 in their text.
        EXPECT_EQ(program->Holding(u"^1").size(), c.logged);
        EXPECT_TRUE(zo::Texture::QualitySwitches().mipMapsAllowed);
        // The data is released before the packs it was loaded from, and both are gone before the
        // next case opens new ones.
        data = nullptr;
        x::g_PackManager.Reset();
    }
}

// A state whose frames draw the frame rate; the renderer's pass and the console font
// are the state's services.
TEST_F(GlobalData, FrameRateIsDrawnInTheConsoleFontInWhite)
{
    folder.Write("engine/console/console.xml", "<font><charset src='abc.fff'/></font>");
    folder.Write("engine/console/white.bmp", test::WhiteBmp());
    // The digits and letters of the text, each 4 texels wide.
    test::FffBuilder digits = test::FffBuilder().TextureSize(64, 64).Texture(u"white.bmp");
    // Each glyph starts where the last one ended. The 15 characters take 15 * 4 = 60 texels and so
    // fit into the 64 of the texture. The space has a cell too, so it is drawn like the others.
    int32_t left = 0;
    for (char c : std::string("0123456789. fps"))
        digits.Glyph(uint8_t(c), left, 0, left + 4, 10), left += 4;
    folder.Write("engine/console/abc.fff", digits.Build());
    OpenPacks();
    SetBool(u"gfx:showFPS", true);
    program->active = true;
    // The text shows two decimals, so a rate of 59.5 appears as 59.50.
    program->rateMeter.rate = 59.5;
    // Has to come before the frame: it connects the services through which the state reaches the
    // renderer and the console font.
    zo::ConnectStateImages();
    {
        // The inner scope destroys the state before its services are disconnected.
        zo::GameState state;
        script->calls.clear();
        state.Frame();
    }
    zo::DisconnectStateImages();
    EXPECT_EQ(zo::GetStateServices().images, nullptr);

    // One quad a character of "59.50 fps", from (450, 0) on, 4 × 0.7 units apart, in white.
    const std::vector<std::string> draws = script->Calls("DrawPrimitive(");
    // "59.50 fps" has nine characters with the space. The check is fatal because the loop below
    // reads four vertices for each draw.
    ASSERT_EQ(draws.size(), 9u);
    for (size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(i);
        const zo::VertexC& corner = Vertices(int32_t(4 * i))[0];
        // Vertex 2 is the corner opposite the first, so its y gives the glyph's height: 10 texels
        // at a scale of 0.7 are 7 units. Across, the last of the nine quads starts at 450 + 8 *
        // 2.8 = 472.4.
        const zo::VertexC& far = Vertices(int32_t(4 * i))[2];
        EXPECT_NEAR((PixelX(corner.x) + 0.5f) / 1.25f, 450 + 2.8f * float(i), 1e-3);
        EXPECT_NEAR((PixelY(corner.y) + 0.5f) / 1.25f, 0, 1e-3);
        EXPECT_NEAR((PixelY(far.y) + 0.5f) / 1.25f, 7, 1e-3);
        EXPECT_EQ(corner.colour, 0xFFFFFFFFu);
    }
}

} // namespace
