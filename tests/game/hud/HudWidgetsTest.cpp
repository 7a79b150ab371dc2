// The HUD's value controls on the recording device: the quads and outlines they leave in
// the renderer's ring, their values and what animation messages do to them.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/anim/zoLinearAnim.h"
#include "game/hud/hud_check_counter.h"
#include "game/hud/hud_label.h"
#include "game/hud/hud_progress.h"
#include "game/hud/hud_stat_list.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/ui/2d/FontFixture.h"
#include "tests/ui/ControlDrawFixture.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxRect.h"
#include "ui/uiScreenLines.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test::DrawnQuad;
using V4 = x::Vector4_<float>;

// The outlines as rectangles: each batch of four edges, clockwise from the top left.
class OutlineRecorder : public ui::ScreenLines {
public:
    void Begin() override { ++batches; }
    void AddScreenLine(const x::Vector3_<float>& from, const x::Vector3_<float>&, const x::Color4_<float>& c) override
    {
        // Only an edge's start is kept. The edges close a loop, so the four starts are the four
        // corners and the ends add nothing.
        corners.push_back({from.x, from.y});
        colours.push_back(c);
    }
    void End() override {}
    // The rectangle of the last four edges.
    V4 Last() const
    {
        const size_t n = corners.size();
        // Going clockwise from the top left, the first of the last four starts is the top left
        // corner and the third is the bottom right. Starts (100,50), (300,50), (300,70), (100,70)
        // give {100, 50, 300, 70}. With fewer than four, the -1s match no rectangle expected here.
        return n < 4 ? V4{-1, -1, -1, -1} : V4{corners[n - 4].x, corners[n - 4].y, corners[n - 2].x, corners[n - 2].y};
    }
    // None of the three is cleared between draws, so a test compares the count before and after a
    // draw.
    int batches = 0;
    std::vector<x::Vector2_<float>> corners;
    std::vector<x::Color4_<float>> colours;
};

// Puts the recorder in the place of the global screen lines for each test, so one draw can be
// checked both by its quads and by its outline.
class HudDraw : public test::ControlDrawFixture {
protected:
    void SetUp() override
    {
        ControlDrawFixture::SetUp();
        ui::SetScreenLines(&lines);
    }
    void TearDown() override
    {
        // The global points at a member of this fixture, so it is cleared before the fixture goes
        // away.
        ui::SetScreenLines(nullptr);
        ControlDrawFixture::TearDown();
    }
    std::vector<DrawnQuad> Drawn(ui::Window& w, int32_t pass = 0)
    {
        // The first take throws away what earlier draws left, so the second returns the quads of
        // this window alone.
        TakeQuads();
        w.RenderSelf(pass);
        return TakeQuads();
    }
    OutlineRecorder lines;
};

// The animation messages pick an animation by index, and the cases use 0, 1 and 2, so the control
// needs three entries.
template <class T>
void ThreeAnims(zo::AnimControl<T>& control)
{
    for (int i = 0; i < 3; ++i)
        control.GetAnims().push_back(new zo::LinearAnim<T>);
}

TEST_F(HudDraw, BarsRevealTheirSliderImageInEveryMode)
{
    struct Case {
        const char* what;
        V4 window;   // left, top, width, height; the slider image covers it
        // The bar starts deadSpace pixels in and covers value times what is left. For 0.5 and 10
        // on a width of 200 that is 110 to 110 + 0.5 * 190 = 205. Two-sided bars start from the
        // middle and have half the length on each side: -1 with 10 runs from 200 - 10 = 190 to
        // 100.
        float value, deadSpace;
        // A vertical bar grows upwards from the bottom edge: 0.5 of 200 below a top of 50 covers
        // 150 to 250. Two-sided, positive values go up from the middle and negative ones down.
        bool vertical, twoSide;
        // The part of the texture that the slider image shows, as left, top, right, bottom
        // fractions.
        V4 region;
        // Left, top, right, bottom, with the smaller edge first even when the bar grows left or
        // up. The uv is the same cut taken inside the region: half of 0.25 to 0.75 ends at 0.25 +
        // 0.5 * 0.5 = 0.5.
        V4 screen, uv;
    } cases[] = {
        {"value 0: no width at the left edge", {100, 50, 200, 20}, 0, 0, false, false, {0, 0, 1, 1},
         {100, 50, 100, 70}, {0, 0, 0, 1}},
        {"value 1: the whole image", {100, 50, 200, 20}, 1, 0, false, false, {0, 0, 1, 1},
         {100, 50, 300, 70}, {0, 0, 1, 1}},
        {"dead space 10 on 200: from 10 in", {100, 50, 200, 20}, 0.5f, 10, false, false, {0, 0, 1, 1},
         {110, 50, 205, 70}, {0.05f, 0, 0.525f, 1}},
        {"a layout's 2 is drawn as 2", {100, 50, 200, 20}, 2, 0, false, false, {0, 0, 1, 1},
         {100, 50, 500, 70}, {0, 0, 2, 1}},
        {"fractions inside the region", {100, 50, 200, 20}, 0.5f, 0, false, false, {0.25f, 0, 0.75f, 0.5f},
         {100, 50, 200, 70}, {0.25f, 0, 0.5f, 0.5f}},
        {"two-sided -1: middle to the left edge", {100, 50, 200, 20}, -1, 0, false, true, {0, 0, 1, 1},
         {100, 50, 200, 70}, {0, 0, 0.5f, 1}},
        {"two-sided -1 with dead space, reordered", {100, 50, 200, 20}, -1, 10, false, true, {0, 0, 1, 1},
         {100, 50, 190, 70}, {0, 0, 0.45f, 1}},
        {"two-sided 1 with dead space", {100, 50, 200, 20}, 1, 10, false, true, {0, 0, 1, 1},
         {210, 50, 300, 70}, {0.55f, 0, 1, 1}},
        {"vertical 0.5: the lower half", {100, 50, 20, 200}, 0.5f, 0, true, false, {0, 0, 1, 1},
         {100, 150, 120, 250}, {0, 0.5f, 1, 1}},
        {"two-sided vertical 0.5 grows up, reordered", {100, 50, 20, 200}, 0.5f, 0, true, true, {0, 0, 1, 1},
         {100, 100, 120, 150}, {0, 0.25f, 1, 0.5f}},
        {"two-sided vertical -0.5 grows down", {100, 50, 20, 200}, -0.5f, 0, true, true, {0, 0, 1, 1},
         {100, 150, 120, 200}, {0, 0.5f, 1, 0.75f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x::H<g::GProgress> bar = test::Placed<g::GProgress>(c.window.x, c.window.y, c.window.z, c.window.w);
        bar->imageSlider = Picture(c.window.z, c.window.w, c.region);
        bar->imageColor.SetOffset({0, 1, 0, 1});
        // Written to the field and not through SetValue, which would clamp the case of 2 to 1.
        bar->value = c.value;
        bar->deadSpace = c.deadSpace;
        bar->vertical = c.vertical;
        bar->twoSide = c.twoSide;
        const int before = lines.batches;
        const std::vector<DrawnQuad> q = Drawn(*bar);
        ASSERT_EQ(q.size(), 2u) << "the background, then the bar";
        const DrawnQuad& b = q[1];
        EXPECT_EQ((V4{b.left, b.top, b.right, b.bottom}), c.screen);
        // Fractions such as 0.05 have no exact binary form, so the texture coordinates get a
        // tolerance while the pixel edges are compared exactly.
        EXPECT_NEAR(b.u0, c.uv.x, 1e-5);
        EXPECT_NEAR(b.v0, c.uv.y, 1e-5);
        EXPECT_NEAR(b.u1, c.uv.z, 1e-5);
        EXPECT_NEAR(b.v1, c.uv.w, 1e-5);
        EXPECT_EQ(b.argb, 0xFF00FF00u) << "in the slider's colour";
        EXPECT_EQ(lines.batches, before + 1);
        EXPECT_EQ(lines.Last(), c.screen) << "outlined where it is drawn";
        EXPECT_EQ(lines.colours.back(), (x::Color4_<float>{1, 1, 1, 1}));
    }
}

TEST_F(HudDraw, BarsWithoutASliderOrOutsidePassZeroDrawOnlyTheirBackground)
{
    x::H<g::GProgress> bar = test::Placed<g::GProgress>(10, 10, 100, 10);
    EXPECT_EQ(Drawn(*bar).size(), 1u);
    bar->imageSlider = Picture(100, 10);
    EXPECT_TRUE(Drawn(*bar, 1).empty());
    // Covers both draws above: the outline belongs to the slider, so a bar with only a background
    // has none.
    EXPECT_EQ(lines.batches, 0);

    // Stretched, the slider follows the window from the next update on.
    bar->stretchImage = true;
    // The picture was made 100 by 10, so a slider of 60 by 8 can only come from the update.
    bar->size.SetOffset({60, 8});
    ui::EventList list;
    bar->Update(list);
    EXPECT_EQ(bar->imageSlider->size, (V4{0, 0, 60, 8}));
}

TEST(HudValues, ControlsSetAndReadTheirValues)
{
    x::H<g::GProgress> bar(new g::GProgress);
    struct Case {
        float set, stored;
    } cases[] = {{1.5f, 1}, {-3, -1}, {0.25f, 0.25f}};
    // SetValue clamps to -1..1, the range of a two-sided bar, so -3 is stored as -1 and not as 0.
    for (const Case& c : cases) {
        bar->SetValue(c.set);
        EXPECT_EQ(bar->GetValue(), c.stored) << c.set;
    }
    // A layout's value is not clamped.
    bar->GetClass()->FindProperty(u"value")->SetText(bar.GetPtr(), u"2");
    // The property writes the field directly. This is how a bar can come to be drawn past its
    // window, as in the case of 2 above.
    EXPECT_EQ(bar->value, 2);

    x::H<g::GCheckCounter> counter(new g::GCheckCounter);
    EXPECT_EQ(counter->GetCount(), 0);
    counter->SetCount(7);
    EXPECT_EQ(counter->curChecks, 7u);
    EXPECT_EQ(counter->GetCount(), 7);

    // The base answers for every class that keeps no value of that kind.
    x::H<g::HudControl> plain(new g::HudControl);
    plain->SetValue(1);
    plain->SetCount(3);
    plain->SetString(u"x");
    EXPECT_EQ(plain->GetValue(), 0);
    EXPECT_EQ(plain->GetCount(), 0);
    EXPECT_EQ(plain->GetString(), u"");
    // The counter keeps a count but no string, so here too the base answers.
    EXPECT_EQ(counter->GetString(), u"");
}

TEST(HudValues, AnimationMessagesSwitchTheElementAndPlayTheColours)
{
    struct Case {
        int32_t value;
        bool activeAfter;
    } cases[] = {
        {0, true},    // value 0 sets it
        {1, false},   // value 1 clears it
        {2, true},    // other values leave it
    };
    x::H<g::GProgress> bar(new g::GProgress);
    ThreeAnims(bar->imageColor);
    ThreeAnims(bar->color);
    bar->active = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The case before left the bar inactive; it is switched on again to show that value 2 does
        // not clear it.
        if (c.value == 2)
            bar->active = true;
        bar->HandleEvent({c.value, 0, ui::kEventPlayAnimation, nullptr});
        EXPECT_EQ(bar->active, c.activeAfter);
        // The value does two jobs: it switches the element and is also the index of the animation
        // to play.
        EXPECT_EQ(bar->imageColor.GetCurrentAnim(), c.value);
        EXPECT_EQ(bar->color.GetCurrentAnim(), c.value) << "the picture's colour too";
    }
    bar->HandleEvent({0, 0, ui::kEventClick, nullptr});
    EXPECT_TRUE(bar->active) << "only code 10 switches";

    // Sent down a tree: every element of a visible window takes it.
    x::H<ui::Window> root(new ui::Window);
    x::H<g::HudElement> element(new g::HudElement);
    x::H<g::GCheckCounter> counter(new g::GCheckCounter);
    root->AddChild(element.GetPtr());
    element->AddChild(counter.GetPtr());
    // The counter is two levels below the root, so the message has to pass through the element to
    // reach it.
    root->PropagateEvent({0, 0, ui::kEventPlayAnimation, nullptr});
    EXPECT_TRUE(element->active);
    EXPECT_TRUE(counter->active);
}

TEST_F(HudDraw, CheckRowsDrawOnThenOffChecksLeftToRight)
{
    x::H<g::GCheckCounter> counter = test::Placed<g::GCheckCounter>(40, 30, 200, 20);
    // The two images show the left and right halves of the texture, so u0 tells them apart: 0 for
    // on, 0.5 for off.
    counter->imageOn = Picture(12, 10, {0, 0, 0.5f, 1});
    counter->imageOff = Picture(12, 10, {0.5f, 0, 1, 1});
    // Still 12 wide and 10 high, only moved by (1, 2), so the step to the next check stays the
    // same.
    counter->imageOn->size = {1, 2, 13, 12};   // drawn at the pen plus its rectangle
    counter->imgOnColor.SetOffset({1, 0, 0, 1});
    counter->imgOffColor.SetOffset({0, 0, 1, 1});
    counter->maxChecks = 5;
    counter->interval = 3;
    struct Case {
        uint32_t on;
        int onDrawn;
    } cases[] = {{2, 2}, {7, 5}, {0, 0}};
    // A count above maxChecks fills the row and draws no more: 7 of 5 gives five on checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on);
        counter->curChecks = c.on;
        const std::vector<DrawnQuad> q = Drawn(*counter);
        ASSERT_EQ(q.size(), 6u) << "the background and five checks";
        float pen = 40;
        for (int i = 0; i < 5; ++i) {
            const DrawnQuad& check = q[size_t(i) + 1];
            const bool on = i < c.onDrawn;
            EXPECT_EQ(check.left, pen + (on ? 1 : 0)) << i;
            EXPECT_EQ(check.top, on ? 32 : 30) << i;
            EXPECT_EQ(check.argb, on ? 0xFFFF0000u : 0xFF0000FFu) << i;
            EXPECT_EQ(check.u0, on ? 0 : 0.5f) << i;
            // The pen moves by the image's width plus the interval, 15 in all. With two on, the
            // left edges are 41, 56, 70, 85 and 100.
            pen += 12 + 3;
        }
    }
    // The counts compare as signed numbers: a count past 2^31 is negative, so none is on.
    counter->curChecks = 0x80000000u;
    const std::vector<DrawnQuad> q = Drawn(*counter);
    ASSERT_EQ(q.size(), 6u);
    EXPECT_EQ(q[1].argb, 0xFF0000FFu);

    // Taking away the off image alone stops the on checks too.
    counter->imageOff = nullptr;
    EXPECT_EQ(Drawn(*counter).size(), 1u) << "without both images only the background";
    // Put back so that the negative maximum alone is what empties the row.
    counter->imageOff = Picture(12, 10);
    counter->maxChecks = 0xFFFFFFFFu;   // -1 as a signed count
    EXPECT_EQ(Drawn(*counter).size(), 1u);
}

TEST_F(HudDraw, LongCheckRowsDrawEveryCheckInOrderUpToTheCap)
{
    x::H<g::GCheckCounter> counter = test::Placed<g::GCheckCounter>(40, 30, 200, 20);
    counter->imageOn = Picture(2, 10);
    counter->imageOff = Picture(2, 10);
    counter->imgOnColor.SetOffset({1, 0, 0, 1});
    counter->imgOffColor.SetOffset({0, 0, 1, 1});
    // The interval is left at its default and the checks stand 2 apart, their own width. The last
    // starts at 40 + 2 * 149 = 338, well past the window's right edge at 240: the row is not cut
    // to the window.
    counter->maxChecks = 150;
    counter->curChecks = 70;
    const std::vector<DrawnQuad> q = Drawn(*counter);
    ASSERT_EQ(q.size(), 151u);
    for (size_t i = 0; i < 150; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(q[i + 1].left, 40 + 2 * float(i));
        EXPECT_EQ(q[i + 1].argb, i < 70 ? 0xFFFF0000u : 0xFF0000FFu);
    }

    // A layout's longer row stops at the cap, past the length of the renderer's ring.
    counter->maxChecks = 5000;
    // Each quad is one draw call, so the calls are counted instead of reading quads back from a
    // ring shorter than the row. They are cleared first so that only this draw counts.
    script->calls.clear();
    counter->RenderSelf(0);
    EXPECT_EQ(script->Calls("DrawPrimitive(").size(), size_t(1 + g::GCheckCounter::kMaxDrawnChecks));
}

TEST(HudStatList, RowsTakeTheListsWidthAndItemHeightAndColumnsTheirOffsets)
{
    x::H<g::GStatList> list(new g::GStatList);
    list->size.SetOffset({300, 200});
    EXPECT_EQ(list->GetOffset(), (x::Vector2_<float>{0, 0}));
    EXPECT_EQ(list->GetItemHeight(), 0);
    // One flat list for both rows: column c of row r is at r * 3 + c.
    std::vector<x::H<ui::Window>> columns;
    for (int r = 0; r < 2; ++r) {
        x::H<g::GStatNode> row(new g::GStatNode);
        row->pos.SetOffset({0, 40.0f * float(r)});
        list->AddChild(row.GetPtr());
        for (float width : {120.0f, 80.0f, 50.0f}) {
            x::H<ui::Window> column(new ui::GfxRect);
            // The height of 7 differs from the item heights set later, so a column that was not
            // resized would show.
            column->size.SetOffset({width, 7});
            column->pos.SetOffset({5, 5});
            column->parentRelative = true;
            row->AddChild(column.GetPtr());
            columns.push_back(column);
        }
    }
    // Rows take the list's width and this height; columns take the height but keep their own
    // widths.
    list->SetItemHeight(20);
    EXPECT_EQ(list->GetItemHeight(), 20);
    // Not a point: x is the horizontal place of each row's first column and y that of its second.
    // Both columns also move to the top of the row, from 5 to 0.
    list->SetOffset({10, 150});
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        ui::Window* row = list->GetChild(r);
        EXPECT_EQ(row->size.GetValue(), (x::Vector2_<float>{300, 20}));
        EXPECT_EQ(row->GetPos(), (x::Vector2_<float>{0, 40.0f * float(r)})) << "rows keep their places";
        const float widths[3] = {120, 80, 50};
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(columns[size_t(r * 3 + c)]->size.GetValue(), (x::Vector2_<float>{widths[c], 20})) << c;
        EXPECT_EQ(columns[size_t(r * 3)]->GetPos(), (x::Vector2_<float>{10, 0}));
        EXPECT_EQ(columns[size_t(r * 3 + 1)]->GetPos(), (x::Vector2_<float>{150, 0}));
        EXPECT_EQ(columns[size_t(r * 3 + 2)]->GetPos(), (x::Vector2_<float>{5, 5})) << "a third column stays";
    }
    // Through the reflection, as a layout sets them.
    list->GetClass()->FindProperty(u"itemHeight")->SetText(list.GetPtr(), u"12");
    // Setting the property lays the rows out again at once, as SetItemHeight does.
    EXPECT_EQ(list->GetChild(1)->size.GetValue(), (x::Vector2_<float>{300, 12}));
    EXPECT_EQ(list->GetClass()->FindProperty(u"offset")->GetText(list.GetPtr()), u"(10.000000, 150.000000)");
}

TEST_F(HudDraw, LabelsAndImagesWorkThroughTheirPartsOnly)
{
    x::H<g::GLabel> label(new g::GLabel);
    // The label has no text of its own. It writes to and reads from its first child, so without a
    // fitting child the string is dropped and not kept for later.
    label->SetString(u"lost");
    EXPECT_EQ(label->GetString(), u"") << "without a child";
    x::H<ui::GfxRect> rect(new ui::GfxRect);
    label->AddChild(rect.GetPtr());
    label->SetString(u"lost");
    EXPECT_EQ(label->GetString(), u"") << "a first child that is no label";
    // The text added next has to be the first child, so the rect is removed and the list compacted
    // before that.
    label->RemoveAllChildren();
    label->CompactChildren();
    x::H<ui::GfxLabel> text(new ui::GfxLabel);
    label->AddChild(text.GetPtr());
    label->AddChild(x::H<ui::GfxLabel>(new ui::GfxLabel).GetPtr());
    label->SetString(u"147 break");
    EXPECT_EQ(text->text.str, u"147 break") << "the first child only";
    EXPECT_EQ(label->GetString(), u"147 break");

    test::InTempFolder folder;
    // The image finds its bitmap by name through the global pack manager, so a folder pack is
    // installed for this part and reset at the end.
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    folder.Write("ball.bmp", test::WhiteBmp());
    x::H<g::GImage> image(new g::GImage);
    image->SetString(u"ball.bmp");
    EXPECT_EQ(image->GetString(), u"") << "without an image";
    image->image = new zo::Image({0, 0, 8, 8}, nullptr);
    EXPECT_EQ(image->GetString(), u"") << "an image without a texture";
    // Loading needs an image to put the texture in; the name set before there was one has been
    // lost, so it is set again. The name read back afterwards comes by way of the texture.
    image->SetString(u"ball.bmp");
    ASSERT_NE(image->image->texture, nullptr);
    EXPECT_EQ(image->GetString(), u"ball.bmp");
    // The image, and with it its hold on the texture, goes before the pack manager is reset.
    image->image = nullptr;
    x::g_PackManager.Reset();
}

} // namespace
