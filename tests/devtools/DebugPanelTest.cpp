// The tools' debug panel on the recording device: the text column, the labels, the axes,
// the shapes that cannot load, and the render-target thumbnails.
#include "devtools/zoDebugPanelImpl.h"
#include "devtools/zoRenderTargetThumbnails.h"
#include "engine/devices/zoRenderTarget.h"
#include "engine/devices/zoSceneHooks.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/LogCapture.h"
#include "ui/2d/zoFont.h"
#include "ui/2d/zoGlobalData.h"
#include "ui/2d/zoImageRenderer.h"

#include <gtest/gtest.h>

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

} // namespace
