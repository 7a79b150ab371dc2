// What the option controls draw on the recording device: the check box's picture and
// caption by state, the string list's value or nothing, the custom edit's asterisks and
// the caret measured on them, the binder's pulsing highlight and its texts in pass 1,
// and the custom selector's picture by the variable's index.
#include "ControlDrawFixture.h"

#include "script/console/zoStringEnumVar.h"
#include "script/console/zoVar.h"
#include "ui/uiGfxActionBinder.h"
#include "ui/uiGfxCustomCheckbox.h"
#include "ui/uiGfxCustomEdit.h"
#include "ui/uiGfxCustomStringList.h"
#include "ui/uiGfxImageSelector.h"

#include <cmath>

namespace {

using namespace ui;
using test::DrawnQuad;
using test::Placed;

// Every printable ASCII glyph a box 6 wide and 10 high.
x::H<zo::Font> Boxes()
{
    // The range starts at '!', so the space has no glyph, and the texts in these tests do without
    // one. The number of glyph quads is then the number of characters.
    x::H<zo::Font> font(new zo::Font);
    font->charset = new zo::Charset;
    font->charset->lineHeight = 10;
    for (char16_t c = u'!'; c <= u'~'; ++c)
        font->charset->glyphs[c] = new zo::Image({0, 0, 6, 10}, nullptr);
    return font;
}

class OptionDraw : public test::ControlDrawFixture {
protected:
    std::vector<DrawnQuad> Drawn(Window& w, int32_t pass = 0)
    {
        // The first call throws away quads recorded earlier, so the result holds only what this
        // one Render drew.
        TakeQuads();
        w.Render(pass);
        return TakeQuads();
    }
};

TEST_F(OptionDraw, CheckboxDrawsThePictureAndCaptionOfItsState)
{
    x::H<GfxCustomCheckbox> box = Placed<GfxCustomCheckbox>(100, 50, 40, 20);
    box->text.font = Boxes();
    box->strOn = u"on";
    box->strOff = u"off";
    box->imageOn = Picture(16, 16);
    box->imageOff = Picture(12, 12);
    box->imageColor.SetOffset({1, 0, 0, 1});
    struct Case {
        bool pressed;
        float pictureRight;
        size_t glyphs;
    };
    // The picture's right edge tells which one was drawn: 100 + 16 for on, 100 + 12 for off. The
    // caption starts at 100 too, after the picture, and ends at 112 for "on" and 118 for "off".
    for (const Case& c : {Case{true, 116, 2}, Case{false, 112, 3}}) {
        box->pressed = c.pressed;
        const std::vector<DrawnQuad> q = Drawn(*box);
        ASSERT_EQ(q.size(), 1 + c.glyphs) << c.pressed;
        EXPECT_EQ(q[0].left, 100);
        EXPECT_EQ(q[0].right, c.pictureRight);
        EXPECT_EQ(q[0].argb, 0xFFFF0000u) << "the picture in imageColor";
        EXPECT_EQ(q[1].left, 100);
        EXPECT_EQ(q.back().right, 100 + 6 * float(c.glyphs));
    }
    box->imageOn = nullptr;
    box->pressed = true;
    EXPECT_EQ(Drawn(*box).size(), 2u) << "no picture, only the caption";
    EXPECT_TRUE(Drawn(*box, 1).empty());
}

TEST_F(OptionDraw, StringListDrawsTheCurrentValueOnlyWhenThereIsOne)
{
    x::H<GfxCustomStringList> chooser = Placed<GfxCustomStringList>(100, 50, 60, 20);
    chooser->text.font = Boxes();
    // The leftover string must not be drawn while there is no variable or no current value. Later
    // the render itself replaces it with "high", four glyphs.
    chooser->text.str = u"stale";
    EXPECT_TRUE(Drawn(*chooser).empty()) << "unbound";
    x::H<zo::StringEnumVar> empty(new zo::StringEnumVar);
    chooser->variable = empty;
    ASSERT_EQ(empty->GetIndex(), -1);
    EXPECT_TRUE(Drawn(*chooser).empty()) << "no current value";
    x::H<zo::StringEnumVar> choice(new zo::StringEnumVar);
    choice->AddValue(u"low");
    choice->AddValue(u"high");
    choice->SetIndex(1);
    chooser->variable = choice;
    EXPECT_EQ(Drawn(*chooser).size(), 4u);
    EXPECT_EQ(chooser->text.str, u"high");
}

TEST_F(OptionDraw, EditShowsAsterisksAndTheCaretAtTheirWidthInItsVisiblePhase)
{
    x::H<GfxCustomEdit> edit = Placed<GfxCustomEdit>(100, 50, 60, 20);
    edit->text.font = Boxes();
    edit->password = true;
    edit->edit.text = u"abc";
    edit->edit.SetCursor(2, true);
    struct Case {
        bool focused;
        double blink;
        bool caret;
    };
    // The caret needs both the focus and the right phase: at 0.6 it shows, at 0.1 it does not, and
    // without the focus 0.6 shows nothing.
    for (const Case& c : {Case{true, 0.6, true}, Case{true, 0.1, false}, Case{false, 0.6, false}}) {
        SCOPED_TRACE(c.blink);
        FocusWindow = c.focused ? edit.GetPtr() : nullptr;
        edit->edit.blinkTime = c.blink;
        const std::vector<DrawnQuad> q = Drawn(*edit);
        ASSERT_EQ(q.size(), c.caret ? 4u : 3u);
        EXPECT_EQ(q[2].right, 118) << "three asterisks";
        if (c.caret) {
            // The cursor is at 2, so the caret stands at 100 + 2 * 6 = 112, measured on the
            // asterisks that are shown and not on the letters.
            EXPECT_EQ(q[3].left, 112) << "the caret at two asterisks' width";
        }
    }
    // The focus is a global raw pointer and must not still point to this edit when the handle
    // releases it.
    FocusWindow = nullptr;
    EXPECT_EQ(edit->edit.text, u"abc") << "the mask is never written back";
}

TEST_F(OptionDraw, BinderPulsesItsHighlightInPassZeroAndWritesItsTextsInPassOne)
{
    x::H<GfxActionBinder> binder = Placed<GfxActionBinder>(100, 50, 200, 100);
    binder->text.font = Boxes();
    binder->image = Picture(200, 100);
    // Only the first action has a picture and a string. The second has just a place for its text,
    // which is what the waiting state needs below.
    GfxActionBinder::ActionInfo a, b;
    a.image = Picture(50, 50);
    a.str = u"ab";
    a.textOffest = {10, 20};
    b.textOffest = {10, 60};
    binder->actions = {a, b};
    binder->selected = 0;
    struct Case {
        float time, alpha;
    };
    // The three points fit a sine with a period of one second: 0.5 + 0.5 * sin(2 * pi * t) gives
    // 0.5, 1 and 0. The binder's own picture is q[0], and the highlight is q[1].
    for (const Case& c : {Case{0, 0.5f}, Case{0.25f, 1}, Case{0.75f, 0}}) {
        binder->blinkTime = c.time;
        const std::vector<DrawnQuad> q = Drawn(*binder);
        ASSERT_EQ(q.size(), 2u);
        EXPECT_EQ(q[1].right, 150);
        EXPECT_NEAR(double(q[1].argb >> 24), std::floor(c.alpha * 255), 1.0) << c.time;
    }
    std::vector<DrawnQuad> q = Drawn(*binder, 1);
    ASSERT_EQ(q.size(), 2u) << "the texts only in pass 1";
    EXPECT_EQ(q[0].left, 110);
    EXPECT_EQ(q[0].top, 70);

    // While capturing, the selected action without keys adds three question marks to the two
    // letters of "ab", five quads in all. They sit at 50 + 60 = 110 from the top, and go when the
    // phase is 0.
    binder->capturing = true;
    binder->selected = 1;
    binder->blinkPhase = 1;
    q = Drawn(*binder, 1);
    ASSERT_EQ(q.size(), 5u) << "the waiting action without keys shows ???";
    EXPECT_EQ(q[2].top, 110);
    binder->blinkPhase = 0;
    EXPECT_EQ(Drawn(*binder, 1).size(), 2u) << "hidden in the off phase";
}

TEST_F(OptionDraw, CustomSelectorDrawsThePictureOfTheIndexScaledAtItsOffset)
{
    x::H<GfxCustomImageSelector> s = Placed<GfxCustomImageSelector>(100, 50, 60, 60);
    s->color.SetOffset({0, 0, 0, 0});
    s->image = nullptr;
    s->AddImage(Picture(10, 10).GetPtr());
    s->AddImage(Picture(20, 20).GetPtr());
    s->offset = {5, 6};
    s->scale = 2;
    s->imageColor.SetOffset({0, 0, 1, 1});
    // The range from -1 to 5 is wider than the two pictures, so that the variable can hold an
    // index with no picture on either side.
    x::H<zo::RangedIntVar> index(new zo::RangedIntVar(1, -1, 5));
    s->variable = index.GetPtr();
    struct Case {
        int32_t index;
        bool drawn;
        float right;
    };
    // Index 1 is the picture 20 wide: 100 + 5 + 20 * 2 = 145. Index 0 gives 105 + 10 * 2 = 125.
    // The offset itself is not scaled, and 4 and -1 draw no picture.
    for (const Case& c : {Case{1, true, 145}, Case{0, true, 125}, Case{4, false, 0}, Case{-1, false, 0}}) {
        index->Set(c.index);
        std::vector<DrawnQuad> q = Drawn(*s);
        // The background fill comes first when the control has no picture of its own.
        const std::vector<DrawnQuad> pictures(q.size() > 0 ? q.begin() + 1 : q.begin(), q.end());
        ASSERT_EQ(pictures.size(), c.drawn ? 1u : 0u) << c.index;
        if (c.drawn) {
            EXPECT_EQ(pictures[0].left, 105);
            EXPECT_EQ(pictures[0].top, 56);
            EXPECT_EQ(pictures[0].right, c.right);
            EXPECT_EQ(pictures[0].argb, 0xFF0000FFu);
        }
    }
}

} // namespace
