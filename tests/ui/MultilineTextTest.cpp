// The multi-line text as its users fill and read it: lines split at breaks and wrapped
// at white space, the oldest dropped, colour codes carried on, the view moved in whole
// lines by code and the wheel, a line selected with the mouse and copied.
#include "UiFixture.h"

#include "platform/os/pfClipboard.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiGfxMultilineText.h"

#include <string>
#include <vector>

namespace {

using namespace ui;
using Lines = std::vector<std::u16string>;
using V2 = x::Vector2_<float>;

// 'a' to 'z' 6 wide and lines 10 high; the caret, the digits and the space have no glyph
// except the space, which is as wide as a letter.
x::H<zo::Font> BoxFont()
{
    // With every glyph 6 wide, a text's width here is its letter count times 6: 14 letters take 84
    // of the 88 and fit, 15 take 90 and do not.
    x::H<zo::Font> font(new zo::Font);
    font->charset = new zo::Charset;
    font->charset->lineHeight = 10;
    for (char16_t c = u'a'; c <= u'z'; ++c)
        font->charset->glyphs[c] = new zo::Image({0, 0, 6, 10}, nullptr);
    font->charset->glyphs[u' '] = new zo::Image({0, 0, 6, 10}, nullptr);
    return font;
}

// 100 by 30 (three lines) at (100, 100), with a bar 12 wide: lines wrap at 88.
x::H<GfxMultilineText> Text()
{
    x::H<GfxMultilineText> t(new GfxMultilineText);
    t->name = u"text";
    t->text.font = BoxFont();
    t->pos.SetOffset({100, 100});
    t->size.SetOffset({100, 30});
    // Only the width is given. The text itself stretches the bar to its own height, which the
    // scrolling test reads back as 12 by 30.
    t->VSlider->size.SetOffset({12, 0});
    t->OnLoaded();
    return t;
}

TEST(MultilineText, PiecesBecomeLinesAtBreaksAndAtTheLastFittingSpace)
{
    // In the second case the 13 characters up to the last space take 78, and "cccc" would bring
    // them to 102, so it moves down. In the fourth the 15th character, a space, ends at 90 but
    // stays on its line, and the break after it adds no empty line. Without wrapping, 13 letters
    // take 78 and a 14th would leave only 4 for the dots.
    struct Case {
        const char* name;
        std::u16string text;
        bool wrap;
        Lines lines;
    } cases[] = {
        {"two breaks give an empty line", u"a\n\nb", true, {u"a", u"", u"b"}},
        {"after the last space that fits, spaces kept", u"aaaa bbbbbb  cccc", true, {u"aaaa bbbbbb  ", u"cccc"}},
        {"a word longer than the width", std::u16string(20, u'a'), true,
         {std::u16string(14, u'a'), std::u16string(6, u'a')}},
        {"a break right after the wrap is the wrap", u"aaaa bbbb cccc \ndd", true, {u"aaaa bbbb cccc ", u"dd"}},
        {"no wrap: cut with dots", std::u16string(20, u'a'), false, {std::u16string(13, u'a') + u"..."}},
        {"white space beyond ASCII breaks too", u"aaaa bbbb cc\u3000dddd", true, {u"aaaa bbbb cc\u3000", u"dddd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new control for each case, because AddText appends to the lines and the colour prefix
        // left by earlier calls.
        x::H<GfxMultilineText> t = Text();
        t->wrapText = c.wrap;
        t->AddText(c.text, true);
        EXPECT_EQ(t->lines, c.lines);
        EXPECT_EQ(t->totalHeight, 10.0f * float(c.lines.size()));
    }
}

TEST(MultilineText, MaxLinesKeepsTheNewestAndColourCodesCarryOn)
{
    x::H<GfxMultilineText> t = Text();
    // Five lines come in at once and the limit still holds: "a" and "b" go, and the height counts
    // only the three that are left.
    t->maxLines = 3;
    t->AddText(u"a\nb\nc\nd\ne", true);
    EXPECT_EQ(t->lines, (Lines{u"c", u"d", u"e"}));
    EXPECT_EQ(t->totalHeight, 30);

    t->maxLines = 0;   // keeps one at least
    t->AddLine(u"f");
    EXPECT_EQ(t->lines, (Lines{u"f"}));

    // A chat line ends with the default colour, so the system line after it is not coloured.
    t->maxLines = 255;
    // The colour in force at a break is written in front of the next line. The ^7 that ends the
    // second line becomes colorPrefix, and so heads "system", which was added by a separate call.
    t->SetText(u"^2green\nstill green^7");
    t->AddText(u"system", true);
    EXPECT_EQ(t->lines, (Lines{u"^2green", u"^2still green^7", u"^7system"}));
    EXPECT_EQ(t->colorPrefix, u"^7");
    // Clear also forgets the carried colour, otherwise the next text would start in the colour of
    // lines that are gone.
    t->Clear();
    EXPECT_TRUE(t->lines.empty());
    EXPECT_TRUE(t->colorPrefix.empty());
    EXPECT_TRUE(t->text.str.empty());
}

TEST(MultilineText, WithoutAFontNothingIsStoredButTheColourFollows)
{
    x::H<GfxMultilineText> t = Text();
    // Without a font no width can be measured, so no line is made, yet the codes are still read:
    // the ^3 at the end is kept for the text that follows.
    t->text.font = nullptr;
    t->AddText(u"x^3", true);
    EXPECT_TRUE(t->lines.empty());
    EXPECT_EQ(t->colorPrefix, u"^3");
    EXPECT_TRUE(t->text.str.empty());
}

TEST(MultilineText, TheViewMovesInWholeLinesAndScrollToEndFollowsNewText)
{
    x::H<GfxMultilineText> t = Text();
    t->AddText(u"a\nb\nc\nd\ne\nf\ng\nh\ni\nj", true);
    EXPECT_EQ(t->scrollY, 70);
    EXPECT_EQ(t->firstLine, 8) << "the last line is never cut at the bottom";
    EXPECT_EQ(t->text.str, u"i\nj\n");
    EXPECT_TRUE(t->VSlider->IsVisible());
    EXPECT_EQ(t->VSlider->size.GetValue(), (V2{12, 30}));
    EXPECT_EQ(t->VSlider->GetPos(), (V2{88, 0}));
    // The thumb's x stays at 6, the middle of the bar, and its y runs from 6 to 24, which is 6
    // short of each end of the 30. That travel stands for scroll positions 0 to 70.
    EXPECT_EQ(t->VSlider->GetMoveRect(), (x::Vector4_<float>{6, 6, 6, 24}));
    EXPECT_EQ(t->VSlider->GetDataRect(), (x::Vector4_<float>{0, 0, 0, 70}));

    // One step is three lines of 10, so 70 becomes 40. Away from the end the view holds three full
    // lines, and larger steps stop at 0 and at 70.
    t->ScrollBy(-1);   // three lines up
    EXPECT_EQ(t->scrollY, 40);
    EXPECT_EQ(t->firstLine, 4);
    EXPECT_EQ(t->text.str, u"e\nf\ng\n");
    t->ScrollBy(-5);
    EXPECT_EQ(t->scrollY, 0);
    t->ScrollBy(5);
    EXPECT_EQ(t->scrollY, 70);

    t->ScrollBy(-1);
    // The view stood at 40. Eleven lines are 110 high, so the new end is 110 - 30 = 80.
    t->AddText(u"k", true);   // from a scrolled-up view to the end
    EXPECT_EQ(t->scrollY, 80);
    EXPECT_EQ(t->lines.back(), u"k");
    EXPECT_EQ(t->firstLine, 9);

    // With a height of 60 the end would be at 110 - 60 = 50, but ScrollToEnd does not pull a view
    // at 80 back to it.
    t->SetSize({100, 60});   // a view beyond the end after the window grew stays
    t->ScrollToEnd();
    EXPECT_EQ(t->scrollY, 80);
}

TEST(MultilineText, ShrinkingAWrappedTextCutsItsLinesWithDots)
{
    x::H<GfxMultilineText> t = Text();
    t->AddText(std::u16string(14, u'a'), true);
    // Beside the bar 48 are left, and the stored line of 14 letters needs 84. It is cut where it
    // stands and not wrapped again: six letters take 36, a seventh would leave only 6 for the
    // dots.
    t->SetSize({60, 30});
    EXPECT_EQ(t->lines, (Lines{u"aaaaaa..."}));
}

TEST(MultilineText, TheLayoutsStringIsDroppedAndCopiesShareTheBars)
{
    x::H<GfxMultilineText> t(new GfxMultilineText);
    t->text.font = BoxFont();
    t->text.str = u"from the layout";
    t->OnLoaded();
    EXPECT_TRUE(t->text.str.empty());
    EXPECT_EQ(t->VSlider->GetParent(), t.GetPtr());
    t->AddText(u"a", true);
    // The clone gets its own list of lines with equal content, but the same slider object as the
    // source.
    x::H<Window> copy(t->Clone());
    auto* c = static_cast<GfxMultilineText*>(copy.GetPtr());
    EXPECT_EQ(c->VSlider, t->VSlider);
    EXPECT_EQ(c->lines, t->lines);
    // The shared bar outlives the source without calling it.
    t = nullptr;
    c->VSlider->onValueChanged.Fire({0, 5});
}

// --- mouse and keys ---------------------------------------------------------------------------------

class MultilineInput : public test::UiFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the root, the mouse and the clock used below are its
        // work. The root lies at (0, 0), so the text keeps its place at (100, 100): "first" covers
        // y 100 to 110 and "second" 110 to 120.
        UiFixture::SetUp();
        pf::SetClipboard(nullptr);
        root = Make("root", 1, 0, 0, 640, 480);
        text = Text();
        root->AddChild(text.GetPtr());
        text->enableSelection = true;
        text->AddText(u"first\nsecond", true);
        Step();
    }
    void TearDown() override
    {
        // A failed assertion can leave a test with its menu still open, so it is closed here
        // before the controls go.
        if (GfxContextMenu* menu = OpenMenu())
            menu->Close();
        // The handle is given up before the base tears down, so that this member does not keep the
        // text alive beyond it.
        text = nullptr;
        UiFixture::TearDown();
    }
    void ClickAt(float y, int32_t button = 0)
    {
        MoveMouse(120, y);
        Step();
        // A second passes before each press, which keeps clicks from successive calls well apart.
        // The press and the release then each get a frame of their own.
        clock.AdvanceSeconds(1);
        Hub().MouseButton(button, true);
        Step();
        Hub().MouseButton(button, false);
        Step();
    }
    void CtrlAnd(int32_t key)
    {
        // Ctrl gets its own frame before the key, so that it already counts as held when the key
        // arrives, and it is let go at the end so that later keys are plain ones.
        Press(pf::kKeyLeftCtrl);
        Step();
        Tap(key);
        Step();
        Release(pf::kKeyLeftCtrl);
        Step();
    }
    static std::u16string Clipboard() { return pf::GetClipboard().GetText(); }
    // The menu shown over the root, if one is.
    GfxContextMenu* OpenMenu() const
    {
        // The modal child may be of another class, or a menu that is already hidden. Both count as
        // no menu.
        auto* menu = x::DynamicCast<GfxContextMenu>(root->modalChild.GetPtr());
        return menu && menu->IsVisible() ? menu : nullptr;
    }

    x::H<GfxMultilineText> text;
};

TEST_F(MultilineInput, AClickSelectsALineAndCtrlCOrInsertCopiesIt)
{
    pf::GetClipboard().SetText(u"before");
    // The row is the distance from the top edge over the line height: (115 - 100) / 10 gives 1,
    // "second".
    ClickAt(115);
    EXPECT_EQ(text->selectedLine, 1);
    ASSERT_TRUE(text->SetFocus());
    CtrlAnd(46);   // C
    EXPECT_EQ(Clipboard(), u"second");
    text->selectedLine = 0;
    CtrlAnd(210);   // Insert
    EXPECT_EQ(Clipboard(), u"first");

    // The marker text tells a key that copied nothing from one that copied the same line again.
    pf::GetClipboard().SetText(u"before");
    // Row (125 - 100) / 10 = 2 is inside the window but has no line, so the click clears the
    // selection.
    ClickAt(125);   // below the last line
    EXPECT_EQ(text->selectedLine, -1);
    ASSERT_TRUE(text->SetFocus());
    CtrlAnd(46);
    EXPECT_EQ(Clipboard(), u"before") << "nothing selected, nothing copied";

    text->enableSelection = false;
    ClickAt(105);
    EXPECT_EQ(text->selectedLine, -1);
}

TEST_F(MultilineInput, TheWheelScrollsOnlyWhileTheBarIsShown)
{
    EXPECT_FALSE(text->VSlider->IsVisible()) << "two lines fit in three";
    MoveMouse(120, 110);
    Hub().MouseWheel(120);
    Step();
    EXPECT_EQ(text->scrollY, 0);

    // Six lines are 60 high, 30 more than the view, which shows the bar and puts the scroll at 30.
    // One wheel notch of 120 then moves three lines, back to 0.
    text->AddText(u"c\nd\ne\nf", true);
    ASSERT_TRUE(text->VSlider->IsVisible());
    EXPECT_EQ(text->scrollY, 30);
    Hub().MouseWheel(120);   // away from the user: up
    Step();
    EXPECT_EQ(text->scrollY, 0);
    EXPECT_EQ(Ms().wheelDelta, 0) << "consumed";
}

// The first case meets all the conditions, and each of the others takes away just one, so a
// condition that is ignored shows up as its own failing case.
TEST_F(MultilineInput, TheCopyMenuOpensOnlyWithAllThreeConditions)
{
    struct Case {
        bool menu, selection, selected;
        bool opens;
    } cases[] = {
        {true, true, true, true},
        {false, true, true, false},
        {true, false, true, false},
        {true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menu << c.selection << c.selected);
        text->menuEnabled = c.menu;
        text->enableSelection = c.selection;
        text->selectedLine = c.selected ? 0 : -1;
        EventList list;
        text->OnContextPress(list, true);
        GfxContextMenu* menu = OpenMenu();
        EXPECT_EQ(menu != nullptr, c.opens);
        // The menu must be gone before the next case, or OpenMenu would find the one left over
        // from this case.
        if (menu)
            menu->Close();
    }
}

TEST_F(MultilineInput, TheCopyMenuHasOneItemThatCopiesTheSelectedLine)
{
    text->menuEnabled = true;
    text->menuBackground = {0.2f, 0.3f, 0.4f, 1};
    text->selectedLine = 1;
    EventList list;
    text->OnContextPress(list, true);
    GfxContextMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->color.GetOffset(), (x::Color4_<float>{0.2f, 0.3f, 0.4f, 1}));
    ASSERT_EQ(menu->GetItemCount(), 1);
    EXPECT_EQ(menu->GetItem(0)->text.str, u"Copy Line");
    EXPECT_EQ(menu->GetItem(0)->id, 0);
    EXPECT_EQ(menu->GetItem(0)->text.normalColor, (x::Color4_<float>{0, 0, 0, 1}));

    // The item comes back from the menu as a row click; the same code from elsewhere
    // copies nothing.
    pf::GetClipboard().SetText(u"before");
    // The sender decides: the same row code with no sender is refused and leaves the clipboard
    // alone, while the menu as sender gets the line copied.
    EXPECT_FALSE(text->HandleEvent({0, 0, kEventRowClicked, nullptr}));
    EXPECT_EQ(Clipboard(), u"before");
    EXPECT_TRUE(text->HandleEvent({0, 0, kEventRowClicked, menu}));
    EXPECT_EQ(Clipboard(), u"second");
}

TEST_F(MultilineInput, AnInvalidSelectionIsDroppedAtTheNextUpdate)
{
    text->selectedLine = 5;
    Step();
    EXPECT_EQ(text->selectedLine, -1);
}

} // namespace
