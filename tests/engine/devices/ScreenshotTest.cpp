// Screenshots over the recording backend: numbered files that never replace an older
// one, the formats, a failed save, and the frames of a large tiled shot.
#include "tests/engine/devices/TextureFixture.h"

#include "engine/devices/zoScreenshotMaker.h"
#include "platform/fx/pfImage.h"
#include "tests/support/RecordingSceneServices.h"

#include <vector>

using test::TextureFixture;
using test::U;

namespace {

// Takes screenshots through the device and checks the saved files, the log lines and the matrices
// handed to the camera. A plain shot is on disk once MakeScreenshot returns, while a large one is
// only started by that call and moves on by one step with each Present, so those tests drive the
// frames themselves. The small window set in the constructor fixes the expected image sizes. Info
// reads format and size from the saved bytes, so a wrong encoding under a right extension is
// noticed.
class ScreenshotTest : public TextureFixture {
protected:
    ScreenshotTest()
    {
        windowWidth = 64;
        windowHeight = 48;
    }
    void SetUp() override
    {
        TextureFixture::SetUp();
        folder.MakeFolder("shots");
        shots = U(folder.Native("shots"));
    }
    void SetFormat(const char16_t* extension)
    {
        // An ASSERT leaves only this helper, so after a failed lookup the calling test runs on
        // with the old format.
        auto* var = environment->FindVar<x::script::StringVar>(u"gfx:screenshotFormat");
        ASSERT_NE(var, nullptr);
        var->Set(extension);
    }
    pf::ImageInfo Info(const std::string& name)
    {
        const std::vector<uint8_t> file = folder.Read(name);
        pf::ImageInfo info;
        // EXPECT is used because a GoogleTest ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_EQ(pf::GetImageInfoFromFileInMemory(file.data(), uint32_t(file.size()), &info), pf::D3D_OK) << name;
        return info;
    }

    std::u16string shots;
};

TEST_F(ScreenshotTest, PlainShotsTakeTheNextNumberWhoseFileIsFree)
{
    folder.Write("shots/shot0001.bmp", std::string("an older shot"));
    // Three shots have to step over the occupied number: they become 0000, 0002 and 0003.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Device().MakeScreenshot(shots));
    EXPECT_TRUE(folder.Exists("shots/shot0000.bmp"));
    EXPECT_EQ(folder.Read("shots/shot0001.bmp").size(), 13u);   // kept
    EXPECT_TRUE(folder.Exists("shots/shot0002.bmp"));
    EXPECT_TRUE(folder.Exists("shots/shot0003.bmp"));
    const pf::ImageInfo bmp = Info("shots/shot0002.bmp");
    EXPECT_EQ(bmp.ImageFileFormat, pf::D3DXIFF_BMP);
    EXPECT_EQ(bmp.Width, 64u);
    EXPECT_EQ(bmp.Height, 48u);

    SetFormat(u"jpg");
    // The numbering runs on across formats: this shot becomes 0004 although no jpg with a lower
    // number exists.
    Device().MakeScreenshot(shots);
    ASSERT_TRUE(folder.Exists("shots/shot0004.jpg"));
    EXPECT_EQ(Info("shots/shot0004.jpg").ImageFileFormat, pf::D3DXIFF_JPG);
}

TEST_F(ScreenshotTest, ExtensionTable)
{
    // The lookup is case-sensitive and falls back to BMP, so "PNG" yields BMP just as the unlisted
    // "gif" does.
    struct Case {
        const char16_t* extension;
        pf::D3DXIMAGE_FILEFORMAT format;
    } cases[] = {
        {u"bmp", pf::D3DXIFF_BMP}, {u"jpg", pf::D3DXIFF_JPG}, {u"tga", pf::D3DXIFF_TGA}, {u"png", pf::D3DXIFF_PNG},
        {u"dds", pf::D3DXIFF_DDS}, {u"ppm", pf::D3DXIFF_PPM}, {u"dib", pf::D3DXIFF_DIB}, {u"hdr", pf::D3DXIFF_HDR},
        {u"pfm", pf::D3DXIFF_PFM}, {u"PNG", pf::D3DXIFF_BMP}, {u"gif", pf::D3DXIFF_BMP}, {u"", pf::D3DXIFF_BMP},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zo::ScreenshotFileFormat(c.extension), c.format) << test::Narrow(c.extension);
}

TEST_F(ScreenshotTest, ASaveIntoAMissingFolderFailsAndKeepsTheNumber)
{
    program->lines.clear();
    // The call returns true even though the save fails; the failure shows only in the log.
    EXPECT_TRUE(Device().MakeScreenshot(U(folder.Native("nowhere"))));
    const std::vector<std::u16string> failed = program->Holding(u"Failed to make screenshot (");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].find(u"HRESULT: "), std::u16string::npos);
    Device().MakeScreenshot(shots);
    EXPECT_TRUE(folder.Exists("shots/shot0000.bmp"));
}

TEST_F(ScreenshotTest, LargeShotRendersEveryTileThenSavesOneImage)
{
    test::RecordingCamera camera;
    SetInt(u"gfx:hugeScreenshot", 2);
    Device().MakeScreenshot(shots);
    std::vector<bool> frozen;
    // Two by two tiles take four presents and the fifth writes the file, so the meter is frozen
    // after presents one to four and released after the last.
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_FALSE(folder.Exists("shots/shot0000.bmp")) << frame;
        Device().Present();
        frozen.push_back(program->frameMeter.frozen);
    }
    EXPECT_EQ(frozen, (std::vector<bool>{true, true, true, true, false}));
    ASSERT_TRUE(folder.Exists("shots/shot0000.bmp"));
    EXPECT_EQ(Info("shots/shot0000.bmp").Width, 128u);
    EXPECT_EQ(Info("shots/shot0000.bmp").Height, 96u);
    // Tiles left-top, right-top, left-bottom, right-bottom, each enlarged twice, then
    // the camera's own projection back.
    ASSERT_EQ(camera.set.size(), 5u);
    // Doubling and then shifting by one spreads a quarter of clip space over the whole target. For
    // the first tile x in -1..0 becomes 2x+1 and y in 0..1 becomes 2y-1, both covering -1..1.
    const float offsets[4][2] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(camera.set[size_t(k)].m[0][0], 2.0f);
        EXPECT_EQ(camera.set[size_t(k)].m[1][1], 2.0f);
        EXPECT_EQ(camera.set[size_t(k)].m[3][0], offsets[k][0]);
        EXPECT_EQ(camera.set[size_t(k)].m[3][1], offsets[k][1]);
    }
    EXPECT_EQ(camera.set[4], x::Matrix4x4::Identity);
    EXPECT_EQ(script->Calls("StretchRect(").size(), 4u);
    Device().Present();
    EXPECT_FALSE(folder.Exists("shots/shot0001.bmp"));
}

TEST_F(ScreenshotTest, SixteenTilesAreSavedOnTheSeventeenthPresent)
{
    test::RecordingCamera camera;
    SetInt(u"gfx:hugeScreenshot", 4);
    Device().MakeScreenshot(shots);
    // Four by four tiles need sixteen presents, and the save waits for one more.
    for (int frame = 0; frame < 16; ++frame)
        Device().Present();
    EXPECT_FALSE(folder.Exists("shots/shot0000.bmp"));
    Device().Present();
    EXPECT_TRUE(folder.Exists("shots/shot0000.bmp"));
}

TEST_F(ScreenshotTest, LargeShotWithoutACameraDoesNothing)
{
    SetInt(u"gfx:hugeScreenshot", 2);
    EXPECT_TRUE(Device().MakeScreenshot(shots));
    // Six presents are more than the five a two by two shot needs, so a late save would show up
    // here.
    for (int frame = 0; frame < 6; ++frame)
        Device().Present();
    EXPECT_FALSE(folder.Exists("shots/shot0000.bmp"));
    EXPECT_FALSE(program->frameMeter.frozen);
}

} // namespace
