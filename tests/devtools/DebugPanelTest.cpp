// The tools' debug panel on the recording device: the text column, the labels, the axes,
// the shapes that cannot load, and the render-target thumbnails.
#include "base/xContext.h"
#include "devtools/zoDebugPanelImpl.h"
#include "devtools/zoRenderTargetThumbnails.h"
#include "engine/devices/zoRenderTarget.h"
#include "engine/devices/zoSceneHooks.h"
#include "engine/devices/zoVertexTypes.h"
#include "platform/os/pfFiles.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "ui/2d/zoFont.h"
#include "ui/2d/zoGlobalData.h"
#include "ui/2d/zoImageRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The console font, writing down what it is asked to draw.
class RowFont : public zo::Font {
public:
    struct Row {
        float x, y;
        std::u16string text;
        float scale;
        x::Color4_<float> colour;
    };
    void DrawText(float x, float y, const char16_t* text, float scale) override
    {
        rows.push_back({x, y, text, scale, color});
    }
    std::vector<Row> rows;
};

class PanelTest : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        MakeAll();
        images = new zo::ImageRenderer;
        zo::SetImageRenderer(images.GetPtr());
        zo::g_GlobalData->consoleFont = font;
    }
    void TearDown() override
    {
        zo::g_GlobalData->consoleFont = nullptr;   // the pointer stays for the suites after this one
        zo::SetImageRenderer(nullptr);
        images = nullptr;
        zo::SetCurrentCameraProbe(nullptr);
        DeviceFixture::TearDown();
    }
    // The rows of the column for this many text lines at an offset.
    std::vector<RowFont::Row> Column(int lines, int offset)
    {
        SetBool(u"misc:showDebugPanel", true);
        SetInt(u"misc:showDebugPanelOffset", offset);
        for (int i = 0; i < lines; ++i)
            panel->AddText(std::u16string(u"line ") + char16_t(u'A' + i % 26));
        font->rows.clear();
        panel->Render();
        return font->rows;
    }

    x::H<RowFont> font{new RowFont};
    x::H<zo::ImageRenderer> images;
    x::H<zo::DebugPanelImpl> panel{new zo::DebugPanelImpl};
};

// Rows 8.4 units apart at TextSize 0.42; the column stops once it reaches 480.
TEST_F(PanelTest, TextRowsFollowTheOffsetAndStopAtTheBottom)
{
    struct Case {
        int lines, offset;
        size_t rows;
        int firstText;
        float firstY;
    } cases[] = {
        {3, 0, 3, 0, 0},          // fewer lines than fit: all of them
        {70, 0, 58, 0, 0},        // 58 rows fill 480 units
        {70, 3, 58, 3, 0},        // the first three hidden
        {70, -2, 56, 0, 16.8f},   // two line heights down
        {2, 5, 0, 0, 0},          // everything hidden
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines at offset " << c.offset);
        panel->Clear();
        const std::vector<RowFont::Row> rows = Column(c.lines, c.offset);
        ASSERT_EQ(rows.size(), c.rows);
        if (rows.empty())
            continue;
        EXPECT_NEAR(rows[0].y, c.firstY, 1e-4f);
        EXPECT_EQ(rows[0].text, std::u16string(u"line ") + char16_t(u'A' + c.firstText % 26));
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_NEAR(rows[i].y, c.firstY + 8.4f * float(i), 1e-3f);
            EXPECT_EQ(rows[i].x, 0.0f);
            EXPECT_EQ(rows[i].scale, 0.42f);
            EXPECT_EQ(rows[i].colour, panel->textColor);
        }
        EXPECT_LT(rows.back().y, 480.0f);
    }
}

TEST_F(PanelTest, HiddenPanelDrawsNoTextButKeepsItsLinesUntilCleared)
{
    SetBool(u"misc:showDebugPanel", false);
    panel->AddText(u"hidden");
    panel->AddLine({0, 0, 0}, {1, 1, 1}, {1, 0, 0, 1});
    panel->Render();
    EXPECT_TRUE(font->rows.empty());
    EXPECT_EQ(panel->GetLines().size(), 1u);
    panel->Clear();
    EXPECT_TRUE(panel->GetTexts().empty());
    EXPECT_TRUE(panel->GetLines().empty());
}

// A camera at the origin looking down +z: a label in front lands on the screen, one
// behind has a depth outside [0, 1] and is skipped.
TEST_F(PanelTest, LabelsInFrontAreDrawnAndThoseBehindTheCameraSkipped)
{
    zo::SetCurrentCameraProbe([] { return true; });
    const float zn = 1, zf = 100;
    Device().state.view = x::Matrix4x4::Identity;
    Device().state.world = x::Matrix4x4::Identity;
    Device().state.projection = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
    panel->AddLabel({0, 0, 10}, u"front");
    panel->AddLabel({0, 0, -10}, u"behind");
    panel->RenderLabels();
    ASSERT_EQ(font->rows.size(), 1u);
    const RowFont::Row& row = font->rows[0];
    EXPECT_EQ(row.text, u"front");
    EXPECT_EQ(row.scale, panel->nameSize);
    EXPECT_EQ(row.colour, panel->nameColor);
    const x::Vector3_<float> at = Device().ProjectToScreen({0, 0, 10});
    EXPECT_NEAR(row.x, at.x / images->GetScale().y, 1e-3f);
    EXPECT_NEAR(row.y, at.y / images->GetScale().y, 1e-3f);
}

// The frame opens its 2D pass before the labels, and the pass puts identity transforms on
// the device: the labels still land where the scene camera sees them, and the pass keeps
// its transforms.
TEST_F(PanelTest, LabelsFollowTheSceneCameraInsideThe2DPass)
{
    struct FixedCamera : zo::CurrentCamera {
        x::Matrix4x4 GetProjection() const override { return projection; }
        void SetProjection(const x::Matrix4x4& p) override { projection = p; }
        x::Matrix4x4 GetView() const override { return view; }
        void SetView(const x::Matrix4x4& v) override { view = v; }
        void Apply() override {}
        x::Matrix4x4 view, projection;
    } camera;
    const float zn = 1, zf = 100;
    camera.view = x::Matrix4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1);   // one step right
    camera.projection = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
    zo::SetCurrentCamera(&camera);
    zo::SetCurrentCameraProbe([] { return true; });
    Device().state.world = x::Matrix4x4::Identity;
    Device().state.view = camera.view;
    Device().state.projection = camera.projection;
    const x::Vector3_<float> expected = Device().ProjectToScreen({1, 2, 10});
    ASSERT_GE(expected.z, 0.0f);

    images->Begin();
    panel->AddLabel({1, 2, 10}, u"seen");
    panel->RenderLabels();
    EXPECT_EQ(Device().state.view, x::Matrix4x4::Identity);
    EXPECT_EQ(Device().state.projection, x::Matrix4x4::Identity);
    images->End();
    zo::SetCurrentCamera(nullptr);
    ASSERT_EQ(font->rows.size(), 1u);
    EXPECT_NEAR(font->rows[0].x, expected.x / images->GetScale().y, 1e-3f);
    EXPECT_NEAR(font->rows[0].y, expected.y / images->GetScale().y, 1e-3f);
}

TEST_F(PanelTest, AxesRunFromTheTranslationAlongEachRow)
{
    const x::Matrix4x4 m(0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1);
    panel->AddAxes(m);
    const std::vector<zo::DebugPanelImpl::Line>& lines = panel->GetLines();
    ASSERT_EQ(lines.size(), 3u);
    const x::Vector3_<float> origin(10, 20, 30);
    const x::Vector3_<float> tips[3] = {{10, 22, 30}, {7, 20, 30}, {10, 20, 34}};
    const x::Color4_<float> colours[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[size_t(i)].from, origin);
        EXPECT_EQ(lines[size_t(i)].to, tips[i]);
        EXPECT_EQ(lines[size_t(i)].colour, colours[i]);
    }
}

// No shape files here: each shape is said once and then left out, until the shapes are
// let go and tried again.
TEST_F(PanelTest, AShapeThatDoesNotLoadIsLoggedOnceAndNotDrawn)
{
    test::LogCapture log;
    auto said = [&log](const std::u16string& name) {
        int count = 0;
        for (const std::u16string& line : log.Lines())
            count += line.find(name) != std::u16string::npos;
        return count;
    };
    panel->AddSphere(1, x::Matrix4x4::Identity, {1, 1, 1, 1});
    panel->AddSphere(2, x::Matrix4x4::Identity, {1, 1, 1, 1});
    panel->AddBox({1, 2, 3}, x::Matrix4x4::Identity, {1, 1, 1, 1});
    EXPECT_TRUE(panel->GetShapes().empty());
    EXPECT_EQ(said(u"sphere.sff"), 1);
    EXPECT_EQ(said(u"box.sff"), 1);
    panel->ReleaseShapes();
    panel->AddSphere(1, x::Matrix4x4::Identity, {1, 1, 1, 1});
    EXPECT_EQ(said(u"sphere.sff"), 2);
}

TEST_F(PanelTest, SettingsKeepTheirDefaultsInOrder)
{
    const x::Class* cls = zo::DebugPanelImpl::GetStaticClass();
    EXPECT_EQ(cls->GetName(), u"DebugPanel");
    const char16_t* names[] = {u"BackgroundWidth", u"BackgroundColor", u"TextColor",
                               u"TextSize",        u"NameColor",       u"NameSize"};
    ASSERT_EQ(cls->GetPropertyCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(cls->GetProperty(i)->GetName(), names[i]);
}

// Every render target in the registry's order, plain or cube, as a 100 by 100 quad at a
// pitch of 110, five a row; the window is 960 by 720, so a unit is 1.5 pixels, a pixel's
// centre half a pixel in.
TEST_F(PanelTest, ThumbnailsOfZeroToSixTargetsFiveARow)
{
    auto pixelX = [](float cx) { return (cx + 1) * 480; };
    auto pixelY = [](float cy) { return (1 - cy) * 360; };
    for (int count = 0; count <= 6; ++count) {
        SCOPED_TRACE(testing::Message() << count << " targets");
        script->calls.clear();
        std::vector<x::H<zo::BaseRenderTarget>> targets;
        for (int i = 0; i < count; ++i)
            targets.emplace_back(i == 3 ? static_cast<zo::BaseRenderTarget*>(new zo::CubeRenderTarget(16, pf::D3DFMT_A8R8G8B8))
                                        : new zo::RenderTarget(32, 32, pf::D3DFMT_A8R8G8B8));
        std::vector<std::string> made;
        for (const std::string& call : script->calls)
            if (call.rfind("CreateTexture(", 0) == 0 || call.rfind("CreateCubeTexture(", 0) == 0)
                made.push_back(call.substr(call.find('(') + 1, call.find(',') - call.find('(') - 1));
        ASSERT_EQ(made.size(), size_t(count));
        script->calls.clear();

        zo::DrawRenderTargetThumbnails();

        const std::vector<std::string> draws = script->Calls("DrawPrimitive(");
        ASSERT_EQ(draws.size(), size_t(count));
        std::vector<std::string> bound;
        for (const std::string& call : script->Calls("SetTexture(0,"))
            if (call != "SetTexture(0,null)")
                bound.push_back(call.substr(13, call.size() - 14));
        EXPECT_EQ(bound, made);
        if (count == 0)
            continue;
        void* data = nullptr;
        ASSERT_EQ(images->GetBuffer()->GetVertexBuffer().GetInterface()->Lock(0, 0, &data, 0), pf::D3D_OK);
        const zo::VertexC* v = static_cast<const zo::VertexC*>(data);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            const float left = float(i % 5) * 110, top = float(i / 5) * 110;
            // Each quad where its draw starts in the renderer's ring.
            const std::string& draw = draws[size_t(i)];
            const zo::VertexC* quad = v + std::stoi(draw.substr(draw.find(',') + 1));
            EXPECT_NEAR(pixelX(quad[0].x), left * 1.5f - 0.5f, 1e-2f);
            EXPECT_NEAR(pixelY(quad[0].y), top * 1.5f - 0.5f, 1e-2f);
            EXPECT_NEAR(pixelX(quad[2].x), (left + 100) * 1.5f - 0.5f, 1e-2f);
            EXPECT_NEAR(pixelY(quad[2].y), (top + 100) * 1.5f - 0.5f, 1e-2f);
            EXPECT_EQ(quad[0].u, 0.0f);
            EXPECT_EQ(quad[2].v, 1.0f);
        }
    }
}

// The looks written into the settings file at the end of one run come back in the next;
// the values are chosen apart from the defaults.
TEST(DebugPanelSettings, LooksSurviveTheSettingsFile)
{
    test::TempFolder folder;
    folder.MakeFolder("engine");
    const std::filesystem::path before = std::filesystem::current_path();
    pf::SetCurrentFolder(folder.Native());
    test::LogCapture log;
    x::ContextManager& manager = x::ContextManager::Instance();
    const x::Color4_<float> background{0.25f, 0.5f, 0.75f, 0.5f}, text{1, 0, 0.5f, 1}, name{0, 1, 0.25f, 0.75f};
    ASSERT_NE(zo::DebugPanelImpl().backgroundColor, background);
    manager.Load(u"engine\\settings.xml");
    {
        x::ContextPtr<zo::DebugPanelImpl> panel;
        panel->backgroundWidth = 320;
        panel->backgroundColor = background;
        panel->textColor = text;
        panel->textSize = 0.6f;
        panel->nameColor = name;
        panel->nameSize = 0.8f;
    }
    manager.Save();
    // The file is UTF-16 after its byte-order mark; its names are ASCII.
    const std::vector<uint8_t> bytes = folder.Read("engine/settings.xml");
    std::string written;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        written += char(bytes[i]);
    for (const char* property : {"<DebugPanel ", "BackgroundWidth=", "BackgroundColor=", "TextColor=", "TextSize=",
                                 "NameColor=", "NameSize="})
        EXPECT_NE(written.find(property), std::string::npos) << property << " in " << written;

    manager.Load(u"engine\\settings.xml");
    {
        x::ContextPtr<zo::DebugPanelImpl> panel;
        EXPECT_EQ(panel->backgroundWidth, 320.0f);
        EXPECT_EQ(panel->backgroundColor, background);
        EXPECT_EQ(panel->textColor, text);
        EXPECT_EQ(panel->textSize, 0.6f);
        EXPECT_EQ(panel->nameColor, name);
        EXPECT_EQ(panel->nameSize, 0.8f);
    }
    manager.Save();
    manager.SetStorage(new x::ContextSettingsStorage);
    pf::SetCurrentFolder(before.string());
}

} // namespace
