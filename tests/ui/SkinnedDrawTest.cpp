// What the skinned controls draw, read back from the renderer's vertex ring on the
// recording device: pictures and their choice by state, caption colours and places,
// progress fills, slider thumbs and rulers, the text button's marker and the region
// buttons' turned drawing.
#include "ControlDrawFixture.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/2d/FontFixture.h"

#include "ui/uiGfxButton.h"
#include "ui/uiGfxCustomButtons.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxProgress.h"
#include "ui/uiGfxRect.h"
#include "ui/uiGfxRgnButton.h"
#include "ui/uiGfxSlider.h"

#include <cmath>
#include <numbers>

namespace {

using namespace ui;
using test::DrawnQuad;
using test::Placed;

using Colour = x::Color4_<float>;

// The tests set a control's state by hand, render it without its parents and compare the shapes
// that reached the vertex ring. Quads serve for upright pictures, raw vertices for polygons and
// turned drawing.
class SkinnedDraw : public test::ControlDrawFixture {
protected:
    // Renders the window alone and answers what it drew.
    std::vector<DrawnQuad> Drawn(Window& w, int32_t pass = 0)
    {
        // Empties the ring's record first and throws the result away, so that drawing done earlier
        // does not count.
        TakeQuads();
        w.Render(pass);
        return TakeQuads();
    }
    std::vector<zo::VertexC> DrawnVertices(Window& w)
    {
        TakeVertices();
        w.Render(0);
        return TakeVertices();
    }
};

TEST_F(SkinnedDraw, ImagesRepeatFillOrStretch)
{
    x::H<GfxImage> w = Placed<GfxImage>(50, 60, 40, 30);
    std::vector<DrawnQuad> q = Drawn(*w);
    ASSERT_EQ(q.size(), 1u) << "without an image the window's rectangle is filled";
    EXPECT_EQ(q[0].left, 50);
    EXPECT_EQ(q[0].bottom, 90);
    EXPECT_EQ(q[0].argb, 0xFFFFFFFFu) << "white by default";

    w->image = Picture(8, 8);
    // Three copies, each one step further: left edges at 50, 60 and 70. The colour tints all of
    // them.
    w->repeatCount = 3;
    w->step = {10, 0};
    w->color.SetOffset({1, 0, 0, 1});
    q = Drawn(*w);
    ASSERT_EQ(q.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(q[i].left, 50 + 10.0f * float(i));
        EXPECT_EQ(q[i].argb, 0xFFFF0000u);
    }
    w->repeatCount = 0;
    // A picture is still set, so the fill that stands in for a missing one does not appear either:
    // nothing is drawn.
    EXPECT_TRUE(Drawn(*w).empty());
    EXPECT_TRUE(Drawn(*w, 1).empty()) << "only pass 0 draws";

    // Stretched, the shared picture follows the window from the next update on.
    w->repeatCount = 1;
    w->stretchImage = true;
    x::H<Window> copy(w->Clone());
    EXPECT_EQ(static_cast<GfxImage*>(copy.GetPtr())->image, w->image) << "a copy shares the picture";
    w->size.SetOffset({70, 20});
    EventList list;
    // Stretching happens in the update, not in the drawing: the picture's own size is rewritten to
    // the window's 70 by 20. As the copy holds the same picture, it sees the new size too.
    w->Update(list);
    EXPECT_EQ(w->image->size, (x::Vector4_<float>{0, 0, 70, 20}));
}

TEST_F(SkinnedDraw, SetImageFileGivesAWhitePictureOfTheWholeTexture)
{
    test::InTempFolder folder;
    // Picture files are found through the global pack manager, so it has to stand, with a pack
    // that reads the folder, before the file is set.
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    folder.Write("pic.bmp", test::WhiteBmp());
    x::H<GfxImage> w = Placed<GfxImage>(0, 0, 10, 10);
    // Red and stretched beforehand, so that the checks below show the call putting both back.
    w->color.SetOffset({1, 0, 0, 1});
    w->stretchImage = true;
    w->SetImageFile(u"pic.bmp", {2, 3, 34, 19});
    ASSERT_NE(w->image, nullptr);
    EXPECT_NE(w->image->texture, nullptr);
    // The rectangle becomes the picture's place and size as given, while the texture region spans
    // the whole texture whatever the rectangle is.
    EXPECT_EQ(w->image->size, (x::Vector4_<float>{2, 3, 34, 19}));
    EXPECT_EQ(w->image->texRgn, (x::Vector4_<float>{0, 0, 1, 1}));
    EXPECT_EQ(w->color.GetValue(), (Colour{1, 1, 1, 1}));
    EXPECT_FALSE(w->stretchImage);
    {
        test::LogCapture log;
        w->SetImageFile(u"..\\pic.bmp", {0, 0, 8, 8});
        // A picture is made even when loading fails, with no texture in it, so code that uses the
        // image must expect an empty texture. The failure is logged.
        ASSERT_NE(w->image, nullptr);
        EXPECT_EQ(w->image->texture, nullptr) << "a name outside the data roots loads nothing";
        EXPECT_FALSE(log.Text().empty());
    }
    w->image = nullptr;
    // The temporary folder goes at the end of this function, so the global manager is taken down
    // here too.
    x::g_PackManager.Reset();
}

TEST_F(SkinnedDraw, RectsFillAndNeverTakeTheFocus)
{
    x::H<GfxRect> r = Placed<GfxRect>(5, 6, 20, 10);
    r->color.SetOffset({0, 1, 0, 1});
    const std::vector<DrawnQuad> q = Drawn(*r);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].right, 25);
    EXPECT_EQ(q[0].argb, 0xFF00FF00u);
    // The flag is set on purpose: the rectangle refuses the focus by its class, whatever the flag
    // says.
    r->canRecieveFocus = true;
    EXPECT_FALSE(r->CanTakeFocus());
    x::H<GfxLabel> label(new GfxLabel);
    EXPECT_FALSE(label->CanTakeFocus());
    x::H<GfxImage> image(new GfxImage);
    EXPECT_TRUE(image->CanTakeFocus());
}

TEST_F(SkinnedDraw, LabelTextIsPlacedByAlignment)
{
    x::H<GfxLabel> label = Placed<GfxLabel>(20, 40, 200, 30);
    // The glyphs of this font are 6 wide and 10 high at scale 1; the places expected below are
    // worked out from that.
    label->text.font = BoxFont();
    label->SetText(u"ab");
    label->SetTextAlign(kAlignCentre);
    label->SetTextScale(2);
    // Centred text is anchored at half the width, 200 / 2 = 100, and the vertical offset is worked
    // out at once, without waiting for an update.
    EXPECT_EQ(label->text.offset, (x::Vector2_<float>{100, 5})) << "(30 - 10 x 2) / 2";
    std::vector<DrawnQuad> q = Drawn(*label);
    ASSERT_EQ(q.size(), 3u) << "the invisible fill and two glyphs";
    EXPECT_EQ(q[0].argb, 0u) << "a label fills nothing visible";
    // Two glyphs of 6 at scale 2 are 24 wide, so the text reaches 12 to either side of its anchor.
    EXPECT_EQ(q[1].left, 20 + 100 - 12) << "centred on x = 100 of the label";
    EXPECT_EQ(q[2].right, 20 + 100 + 12);
    EXPECT_EQ(q[1].top, 45);
    EXPECT_EQ(q[1].argb, Argb({0.8f, 0.5f, 0.5f, 1})) << "a label's text colour";
    // A font can serve several controls, so what the label changed on it for its own text must not
    // stay behind.
    EXPECT_EQ(label->text.font->GetAlign(), 0) << "the font's alignment is put back";
    EXPECT_EQ(label->text.font->color, (Colour{1, 1, 1, 1})) << "and its colour";

    label->SetTextAlign(1);
    label->text.offset = {7, 8};
    // The size changes along with the offset: a label that still placed its text by itself would
    // overwrite (7, 8) on the update.
    label->size.SetOffset({300, 50});
    EventList list;
    label->Update(list);
    EXPECT_EQ(label->text.offset, (x::Vector2_<float>{7, 8})) << "another alignment keeps the layout's offset";

    label->SetTextAlign(kAlignRight);
    label->text.font = nullptr;
    label->SetText(u"gone");
    // Without a font there is nothing to measure, and the offset falls back to zero instead of
    // keeping the old one.
    EXPECT_EQ(label->text.offset, (x::Vector2_<float>{0, 0}));
    EXPECT_EQ(Drawn(*label).size(), 1u) << "no font, no text";
}

TEST_F(SkinnedDraw, ALabelThatClipsNarrowsTheViewportForItsDrawingOnly)
{
    x::H<GfxLabel> label = Placed<GfxLabel>(100, 100, 50, 20);
    label->text.font = BoxFont();
    // Sixteen glyphs of 6 are 96 wide, nearly twice the label's 50, so there is something to clip.
    label->SetText(u"abcdefghijklmnop");
    script->calls.clear();
    label->Render(0);
    // Clipping is off by default, and such a label leaves the device's viewport alone.
    EXPECT_TRUE(script->Calls("SetViewport(").empty());
    label->clipContent = true;
    label->Render(0);
    const std::vector<std::string> set = script->Calls("SetViewport(");
    ASSERT_EQ(set.size(), 2u) << "narrowed, then put back";
    // This fixture's screen is 640 by 480 pixels, so units and pixels are the same and the label's
    // rectangle appears unchanged.
    EXPECT_NE(set[0].find("100,100,50,20"), std::string::npos) << set[0];
    EXPECT_NE(set[1].find("0,0,640,480"), std::string::npos) << set[1];
}

// The pictures of a GfxButton by their widths: image 10, onImage 11, focusImage 12,
// mouseInImage 13.
TEST_F(SkinnedDraw, ButtonPicturesFollowTheState)
{
    // Pressed wins over the mouse, and disabled keeps the normal picture under the pointer. With
    // mouseFocus set, the focus takes the place of the pointer: the focus picture is drawn instead
    // of the normal one, not on top of it. If it is missing, the mouse-over picture stands in, and
    // after that the normal one.
    struct Case {
        const char* name;
        bool pressed, enabled, focused, mouseFocus, mouseOver, hasFocusImage, hasMouseIn;
        std::vector<float> widths;   // drawn in order
        bool disabledTint;
    } cases[] = {
        {"normal", false, true, false, false, false, true, true, {10}, false},
        {"pressed", true, true, false, false, true, true, true, {11}, false},
        {"mouse over", false, true, false, false, true, true, true, {13}, false},
        {"focused: the focus picture on top", false, true, true, false, false, true, true, {10, 12}, false},
        {"mouseFocus and the focus", false, true, true, true, true, true, true, {12}, false},
        {"mouseFocus without focusImage", false, true, true, true, false, false, true, {13}, false},
        {"mouseFocus with neither", false, true, true, true, false, false, false, {10}, false},
        {"mouseFocus without the focus ignores the mouse", false, true, false, true, true, true, true, {10}, false},
        {"disabled over it", false, false, false, false, true, true, true, {10}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x::H<GfxButton> b = Placed<GfxButton>(30, 30, 40, 20);
        // Without fonts the captions draw nothing, so the quads counted are pictures alone.
        b->text.font = nullptr;
        b->textShadow.font = nullptr;
        b->image = Picture(10, 5);
        b->onImage = Picture(11, 5);
        if (c.hasFocusImage)
            b->focusImage = Picture(12, 5);
        if (c.hasMouseIn)
            b->mouseInImage = Picture(13, 5);
        b->color.SetOffset({0, 0, 1, 1});
        b->text.disabledColor = {0.5f, 0.5f, 0.5f, 1};
        b->pressed = c.pressed;
        b->enabled = c.enabled;
        b->mouseFocus = c.mouseFocus;
        b->mouseOver = c.mouseOver;
        // Written directly, so the button has the focus without passing the checks that SetFocus
        // may make.
        FocusWindow = c.focused ? b.GetPtr() : nullptr;
        const std::vector<DrawnQuad> q = Drawn(*b);
        ASSERT_EQ(q.size(), c.widths.size());
        for (size_t i = 0; i < q.size(); ++i) {
            // The widths differ by picture, so the width alone tells which one was drawn. Pictures
            // keep their own size and start at the button's left edge.
            EXPECT_EQ(q[i].right - q[i].left, c.widths[i]);
            EXPECT_EQ(q[i].left, 30);
        }
        // Blue is the button's own colour; the disabled colour replaces it and is not mixed with
        // it.
        EXPECT_EQ(q[0].argb, c.disabledTint ? Argb({0.5f, 0.5f, 0.5f, 1}) : 0xFF0000FFu);
        // The button dies at the end of this round, so the global must not go on pointing at it.
        FocusWindow = nullptr;
    }
}

TEST_F(SkinnedDraw, ButtonCaptionColoursAndPlaces)
{
    const Colour own{1, 0, 0, 1}, on{0, 1, 0, 1}, normal{0, 0, 1, 1}, disabled{0.5f, 0.5f, 0.5f, 1};
    // The order of precedence: pressed comes before the focus, and a caption's own colour is used
    // when the button is enabled, not pressed and focused. An enabled button without the focus
    // uses normalColor.
    struct Case {
        const char* name;
        bool pressed, enabled, focused;
        Colour expected;
    } cases[] = {
        {"pressed", true, true, true, on},
        {"disabled", false, false, true, disabled},
        {"without the focus", false, true, false, normal},
        {"with the focus", false, true, true, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x::H<GfxButton> b = Placed<GfxButton>(10, 100, 120, 30);
        b->text.font = BoxFont();
        b->textShadow.font = BoxFont();
        b->text.align = kAlignCentre;
        b->textShadow.align = kAlignCentre;
        b->SetText(u"ab");
        b->textShadow.str = u"ab";
        b->textShadow.color.SetOffset({0, 0, 0, 1});
        b->text.color.SetOffset(own);
        b->text.onColor = on;
        b->text.normalColor = normal;
        b->text.disabledColor = disabled;
        b->pressed = c.pressed;
        b->enabled = c.enabled;
        FocusWindow = c.focused ? b.GetPtr() : nullptr;
        EventList list;
        // The update comes before the drawing, as in a running frame, and the check after it makes
        // sure that it did not clear the state set by hand.
        b->UpdateSelf(list);
        EXPECT_EQ(b->pressed, c.pressed);
        const std::vector<DrawnQuad> q = Drawn(*b);
        ASSERT_EQ(q.size(), 4u) << "the shadow's glyphs, then the caption's";
        EXPECT_EQ(q[0].argb, 0xFF000000u);
        EXPECT_EQ(q[2].argb, Argb(c.expected));
        // Two glyphs of 6 are 12 wide, so the caption starts 6 left of the middle.
        EXPECT_EQ(q[2].left, 10 + 60 - 6) << "centred on x = 60 of the button";
        // (30 - 10) / 2 = 10 below the button's top at 100.
        EXPECT_EQ(q[2].top, 110) << "and vertically";
        EXPECT_EQ(q[0].left, q[2].left) << "the shadow follows the same rule";
        FocusWindow = nullptr;
    }
}

TEST_F(SkinnedDraw, ProgressFillsTable)
{
    // The fill starts behind the dead space and shares out the rest: on 200 with dead space 10,
    // half of 190 is 95, so it runs from 10 to 105, and 105 / 200 = 0.525 is its texture edge. In
    // the region from 0.5 to 1 this becomes 0.5 + 0.525 x 0.5 = 0.7625. Two-sided bars keep the
    // dead space on both sides of the centre: from 110, half of 90 ends at 155. A vertical bar
    // grows upwards from its lower dead space.
    struct Case {
        const char* name;
        bool vertical, twoSide;
        float deadSpace, value;
        x::Vector4_<float> region;
        DrawnQuad expected;   // argb unused
    } cases[] = {
        {"half of a bar with dead space", false, false, 10, 0.5f, {0, 0, 1, 1}, {10, 0, 105, 20, 0.05f, 0, 0.525f, 1, 0}},
        {"mapped into the image's region", false, false, 10, 0.5f, {0.5f, 0, 1, 0.5f},
         {10, 0, 105, 20, 0.525f, 0, 0.7625f, 0.5f, 0}},
        {"nothing at 0", false, false, 10, 0, {0, 0, 1, 1}, {10, 0, 10, 20, 0.05f, 0, 0.05f, 1, 0}},
        {"the far edge at 1", false, false, 10, 1, {0, 0, 1, 1}, {10, 0, 200, 20, 0.05f, 0, 1, 1, 0}},
        {"two-sided, right of the centre", false, true, 10, 0.5f, {0, 0, 1, 1}, {110, 0, 155, 20, 0.55f, 0, 0.775f, 1, 0}},
        {"two-sided, left of the centre", false, true, 10, -0.5f, {0, 0, 1, 1}, {45, 0, 90, 20, 0.225f, 0, 0.45f, 1, 0}},
        {"vertical from the bottom", true, false, 5, 0.5f, {0, 0, 1, 1}, {0, 7.5f, 200, 15, 0, 0.375f, 1, 0.75f, 0}},
        {"vertical two-sided upwards", true, true, 0, 0.5f, {0, 0, 1, 1}, {0, 5, 200, 10, 0, 0.25f, 1, 0.5f, 0}},
        {"vertical two-sided downwards", true, true, 0, -0.5f, {0, 0, 1, 1}, {0, 10, 200, 15, 0, 0.5f, 1, 0.75f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x::H<GfxProgress> p = Placed<GfxProgress>(0, 0, 200, 20);
        // The background is wholly transparent but is still drawn, so the fill is the second quad.
        // At value 0 the fill is drawn as well, with no width.
        p->color.SetOffset({0, 0, 0, 0});
        p->imageSlider = Picture(200, 20, c.region);
        p->deadSpace = c.deadSpace;
        p->vertical = c.vertical;
        p->twoSide = c.twoSide;
        p->value = c.value;
        p->imageColor.SetOffset({1, 1, 0, 1});
        std::vector<DrawnQuad> q = Drawn(*p);
        ASSERT_EQ(q.size(), 2u) << "the background, then the fill";
        const DrawnQuad& f = q[1];
        const DrawnQuad& e = c.expected;
        // Compared with a tolerance, since the edges come out of float divisions and
        // multiplications.
        EXPECT_NEAR(f.left, e.left, 1e-3);
        EXPECT_NEAR(f.right, e.right, 1e-3);
        EXPECT_NEAR(f.top, e.top, 1e-3);
        EXPECT_NEAR(f.bottom, e.bottom, 1e-3);
        EXPECT_NEAR(f.u0, e.u0, 1e-5);
        EXPECT_NEAR(f.u1, e.u1, 1e-5);
        EXPECT_NEAR(f.v0, e.v0, 1e-5);
        EXPECT_NEAR(f.v1, e.v1, 1e-5);
        EXPECT_EQ(f.argb, 0xFFFFFF00u);
    }
}

TEST_F(SkinnedDraw, ProgressValueAndTwoSidedVerticalTexture)
{
    x::H<GfxProgress> p(new GfxProgress);
    // The setter holds the value between -1 and 1; negative values serve the two-sided bars.
    p->SetValue(1.5f);
    EXPECT_EQ(p->value, 1);
    p->SetValue(-3);
    EXPECT_EQ(p->value, -1);
    p->GetClass()->FindProperty(u"value")->SetText(p.GetPtr(), u"1.5");
    EXPECT_EQ(p->value, 1.5f) << "the property writes the value unclamped";
    EXPECT_FALSE(p->CanTakeFocus());

    // Two-sided vertical with dead space 2 on a bar 20 high: texture rows from the centre.
    p = Placed<GfxProgress>(0, 0, 100, 20);
    p->imageSlider = Picture(100, 20);
    p->twoSide = p->vertical = true;
    p->deadSpace = 2;
    x::Vector4_<float> screen, unit;
    p->value = 0.5f;
    // Upwards the centre is 10 and the dead space ends at 8, which leaves 8 rows: half of them
    // reach up to 4. The screen rows divided by the height of 20 give the same texture rows, 0.2
    // and 0.4.
    ASSERT_TRUE(p->GetFill(screen, unit));
    EXPECT_NEAR(screen.y, 4, 1e-4);   // 8 - 8 x 0.5
    EXPECT_NEAR(screen.w, 8, 1e-4);
    EXPECT_NEAR(unit.y, 0.2f, 1e-5);   // (0.5 - 0.1) x 0.5
    EXPECT_NEAR(unit.w, 0.4f, 1e-5);
    p->value = -0.5f;
    ASSERT_TRUE(p->GetFill(screen, unit));
    // Downwards the fill starts at 12, below the dead space, and half of the remaining 8 rows end
    // at 16.
    EXPECT_NEAR(screen.y, 12, 1e-4);
    EXPECT_NEAR(screen.w, 16, 1e-4);
    EXPECT_NEAR(unit.y, 0.6f, 1e-5);
    EXPECT_NEAR(unit.w, 0.8f, 1e-5);   // 0.6 + 0.4 x 0.5

    // A bar image of no width from a layout fills nothing instead of dividing by zero.
    p->vertical = false;
    p->imageSlider->size = {5, 0, 5, 20};
    EXPECT_FALSE(p->GetFill(screen, unit));
}

TEST_F(SkinnedDraw, SliderThumbIsCentredOnItsPosition)
{
    x::H<GfxSlider> s = Placed<GfxSlider>(100, 50, 120, 16);
    // The value is mapped from the data rectangle to the move rectangle: 5 of 10 is half of the
    // way from 10 to 110, so x = 60. The data has no height, and the thumb stays at y = 8 with no
    // division by zero. Both rectangles are set before the value.
    s->SetDataRect({0, 0, 10, 0});
    s->SetMoveRect({10, 8, 110, 8});
    s->SetValue({5, 0});
    EXPECT_EQ(s->thumbPos, (x::Vector2_<float>{60, 8}));
    s->image = Picture(8, 12);
    s->imageColor.SetOffset({1, 0, 0, 1});
    std::vector<DrawnQuad> q = Drawn(*s);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].left, 100);
    EXPECT_EQ(q[0].right, 220) << "without a background picture the slider is filled";
    EXPECT_EQ(q[0].argb, 0xFFFFFFFFu);
    // thumbPos is the thumb's middle relative to the slider, so half of the picture's 8 by 12 is
    // taken off.
    EXPECT_EQ(q[1].left, 100 + 60 - 4);
    EXPECT_EQ(q[1].top, 50 + 8 - 6);
    EXPECT_EQ(q[1].argb, 0xFFFF0000u);

    s->imageBg = Picture(4, 4);
    s->stretchBgImage = true;
    q = Drawn(*s);
    ASSERT_EQ(q.size(), 2u);
    // The 4 by 4 picture is resized by the drawing itself; no update runs in between.
    EXPECT_EQ(s->imageBg->size, (x::Vector4_<float>{0, 0, 120, 16})) << "the background keeps the slider's size";
    EXPECT_EQ(q[0].right, 220);
}

TEST_F(SkinnedDraw, CustomSliderRuler)
{
    x::H<GfxCustomSlider> s = Placed<GfxCustomSlider>(0, 0, 120, 20);
    s->SetDataRect({0, 0, 100, 0});
    s->SetMoveRect({0, 10, 100, 10});
    s->SetValue({50, 0});
    s->image = Picture(8, 8);
    // The number of intervals grows with the range but never falls below one here, and a huge
    // range is held at kMaxIntervals, so the number of ticks drawn stays bounded.
    EXPECT_EQ(GfxCustomSlider::Intervals(100), 25);
    EXPECT_EQ(GfxCustomSlider::Intervals(1), 1);
    EXPECT_EQ(GfxCustomSlider::Intervals(1e12f), GfxCustomSlider::kMaxIntervals);
    const std::vector<DrawnQuad> q = Drawn(*s);
    // Two lines, the ticks, then the background and the thumb.
    std::vector<float> ticks;
    int lines = 0;
    for (const DrawnQuad& d : q) {
        // The ruler has a colour of its own, which separates its parts from the background and the
        // thumb.
        if (d.argb != Argb({0.9f, 0.9f, 0.9f, 0.3f}))
            continue;
        // A tick is one unit wide and anything else in this colour is a line. The tolerance is
        // there because the width is a difference of floats.
        if (d.right - d.left == 1.0f || std::fabs(d.right - d.left - 1) < 1e-3f)
            ticks.push_back(d.left);
        else
            ++lines;
    }
    EXPECT_EQ(lines, 2);
    // The value stands at half of 25 intervals, 12.5, so the ticks go up to number 12; the one at
    // the far end is drawn whatever the value.
    ASSERT_EQ(ticks.size(), 14u) << "ticks 0 to 12 and the end tick";
    EXPECT_NEAR(ticks[0], -4, 1e-4);
    // The ruler is longer than the thumb's path by half a thumb at either end, from -4 to 104, so
    // the spacing is 108 / 25 = 4.32.
    EXPECT_NEAR(ticks[12], -4 + 12 * 108.0f / 25, 1e-3);
    EXPECT_NEAR(ticks[13], 104, 1e-3);
    EXPECT_EQ(q.size(), 2u + 14u + 2u);

    s->enabled = false;
    EXPECT_TRUE(Drawn(*s).empty()) << "a disabled ruler slider draws nothing at all";
    // Enabled again, so that the missing thumb picture is the one thing left to stop the drawing.
    s->enabled = true;
    s->image = nullptr;
    EXPECT_TRUE(Drawn(*s).empty()) << "nor one without a thumb";
}

TEST_F(SkinnedDraw, TextButtonCaptionEndsAtItsPlaceAndItsMarkerBlinks)
{
    x::H<GfxCustomTextButton> b = Placed<GfxCustomTextButton>(100, 50, 200, 20);
    b->text.font = BoxFont();
    b->text.str = u"ab";
    b->text.normalColor = {0, 1, 0, 1};
    std::vector<DrawnQuad> q = Drawn(*b);
    ASSERT_EQ(q.size(), 2u);
    // Button at 100 plus 140. The caption is placed by its right end, so a longer text would grow
    // to the left.
    EXPECT_EQ(q[1].right, 240) << "the caption ends 140 right of the button";
    EXPECT_EQ(q[0].argb, 0xFFFFFFFFu) << "a caption with no animation playing keeps its own colour";
    EXPECT_EQ(b->text.align, 0u);

    FocusWindow = b.GetPtr();
    // The times fit a marker that changes every third of a second, hidden first: 0.4 and 0.6 fall
    // into the second third, 0.7 into the third, 1.1 into the fourth and 1.4 into the fifth.
    struct Case {
        float seconds;
        bool marker;
    } cases[] = {{0.1f, false}, {0.4f, true}, {0.6f, true}, {0.7f, false}, {1.1f, true}, {1.4f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The clock is set by hand and no update runs, so the drawing alone turns the time into
        // blinkPhase.
        b->blinkTime = c.seconds;
        q = Drawn(*b);
        ASSERT_EQ(q.size(), c.marker ? 3u : 2u);
        EXPECT_EQ(b->blinkPhase, c.marker ? 1 : 0);
        if (c.marker) {
            // Five to the right of the caption's end at 240.
            EXPECT_EQ(q[2].left, 245);
            EXPECT_EQ(q[2].argb, 0xFFFFFFFFu) << "focused, in the caption's own colour";
        }
    }
    b->drawBlink = false;
    // A time at which the marker showed in the table, so its absence is due to drawBlink.
    b->blinkTime = 0.4f;
    EXPECT_EQ(Drawn(*b).size(), 2u);
    FocusWindow = nullptr;
}

TEST_F(SkinnedDraw, RegionButtonsDrawTurnedWithTheirRegion)
{
    x::H<GfxRgnButton> b = Placed<GfxRgnButton>(100, 100, 10, 10);
    b->text.font = nullptr;
    b->textShadow.font = nullptr;
    b->image = Picture(10, 4);
    // A quarter turn about the window's own corner, followed by the move to its place on the
    // screen.
    b->regionTransform = RgnWindow::MakeTransform(std::numbers::pi_v<float> / 2, b->screenPos);
    std::vector<zo::VertexC> v = DrawnVertices(*b);
    ASSERT_EQ(v.size(), 4u);
    // (10, 0) turns to (0, 10) and (10, 4) to (-4, 10), then they move to the screen place.
    EXPECT_NEAR(Unit(v[1]).x, 100, 1e-3);
    EXPECT_NEAR(Unit(v[1]).y, 110, 1e-3);
    EXPECT_NEAR(Unit(v[2]).x, 96, 1e-3);
    EXPECT_NEAR(Unit(v[2]).y, 110, 1e-3);
    // The matrix is switched on for the turned drawing alone; left on, it would turn whatever the
    // shared renderer draws next.
    EXPECT_FALSE(renderer->useMatrix);

    // Four tinted polygons; none drawn without pictures or with a visible value below 1.
    x::H<GfxCustomRgnButton> c = Placed<GfxCustomRgnButton>(0, 0, 10, 10);
    EXPECT_TRUE(DrawnVertices(*c).empty());
    // One of the pictures is set and the other places stay empty, which the drawing must pass
    // over: three vertices are one triangle.
    c->regionImages[1] = new zo::PolygonImage;
    c->regionImages[1]->points = {{0, 0, 0, 0}, {10, 0, 1, 0}, {10, 10, 1, 1}};
    c->normalColor = {0.5f, 0, 0, 1};
    c->onColor = {0, 0.5f, 0, 1};
    c->colorAdd.SetOffset({0.25f, 0.25f, 0, 0});
    v = DrawnVertices(*c);
    ASSERT_EQ(v.size(), 3u);
    // The state's colour plus colorAdd, part by part: 0.5 + 0.25 = 0.75 red and 0 + 0.25 = 0.25
    // green. Pressed, the same sum starts from onColor.
    EXPECT_EQ(v[0].colour, Argb({0.75f, 0.25f, 0, 1}));
    c->pressed = true;
    v = DrawnVertices(*c);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].colour, Argb({0.25f, 0.75f, 0, 1}));
    FocusWindow = c.GetPtr();
    // Let go first, so that the focus is the state being tested; its colour takes the place of
    // normalColor.
    c->pressed = false;
    v = DrawnVertices(*c);
    EXPECT_EQ(v[0].colour, Argb({1.25f, 1.25f, 1, 1})) << "focused: the focus colour, white to start";
    // Cleared before the button dies, and so that the last check depends on the visible value
    // alone.
    FocusWindow = nullptr;
    c->visible.SetOffset(-1);
    EXPECT_TRUE(DrawnVertices(*c).empty());
    EXPECT_FALSE(renderer->useMatrix);
}

} // namespace
