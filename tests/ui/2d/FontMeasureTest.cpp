// Measuring text: widths with colour codes and missing glyphs, extents over lines, the
// character under a position, and the file name that brings the charset's spacing.
#include "tests/ui/2d/FontFixture.h"

using test::FontFixture;

namespace {

class FontMeasure : public FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        folder.Write("abc.fff", test::AbcFont(3).Build());
        font = new zo::Font;
        font->Load(u"abc.fff");
        ASSERT_TRUE(font->charset);
        font->kerning = 1;
        font->lineInterval = 2;
    }

    x::H<zo::Font> font;
};

TEST_F(FontMeasure, WidthOfTheFirstLine)
{
    struct Case {
        const char16_t* text;
        float scale;
        float width;
    };
    const Case cases[] = {
        {u"abc", 1, 21},       // 8 + 4 + 6 and three kerning steps
        {u"ab^1c", 1, 21},     // the colour code measures nothing
        {u"^1^2", 1, 0},
        {u"a\nbbbbbb", 1, 9},  // the first line only
        {u"^", 1, 3},          // '^' at the end is a glyph
        {u"^x", 1, 4},         // '^' before a letter too; x has no glyph: kerning only
        {u"a^", 1, 12},
        {u"", 1, 0},
        {u"ab", 2, 28},
        {u"ab", 0.5f, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.text));
        EXPECT_FLOAT_EQ(font->GetTextWidth(c.text, c.scale), c.width);
    }
    EXPECT_EQ(font->GetTextWidth(nullptr, 1), 0);
    EXPECT_EQ(zo::Font().GetTextWidth(u"abc", 1), 0);
}

TEST_F(FontMeasure, ExtentOfAllLines)
{
    struct Case {
        const char16_t* text;
        float scale;
        x::Vector2_<float> extent;
    };
    const Case cases[] = {
        {u"", 1, {0, 12}},
        {u"abc", 1, {21, 12}},
        {u"ab\nabc\na", 1, {21, 36}},
        {u"a\n", 1, {9, 24}},
        {u"\n\n", 2, {0, 72}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.text));
        EXPECT_EQ(font->GetTextExtent(c.text, c.scale), c.extent);
    }
    EXPECT_EQ(font->GetTextExtent(nullptr, 1), (x::Vector2_<float>{0, 0}));
    EXPECT_EQ(zo::Font().GetTextExtent(u"a", 1), (x::Vector2_<float>{0, 0}));
    EXPECT_EQ(font->GetHeight(), 10);
    EXPECT_EQ(font->GetLineSpacing(), 12);
}

TEST_F(FontMeasure, CharacterUnderAPosition)
{
    struct Case {
        const char16_t* text;
        float x;
        int32_t index;
        float fraction;
    };
    const Case cases[] = {
        {u"abc", -3, 0, 0},
        {u"abc", 0, 0, 0},
        {u"abc", 4, 0, 0.5f},
        {u"abc", 8, 0, 1},
        {u"abc", 8.5f, 1, 0.1f},   // from the end of a (kerning included in b's span)
        {u"abc", 13, 1, 1},
        {u"abc", 100, 3, 0},       // past the end: the length of the first line
        {u"ab\nccc", 100, 2, 0},
        {u"^1abc", 4, 2, 0.5f},   // the code's two characters count in the index
        {u"", 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.text) + " at " + std::to_string(c.x));
        float fraction = -7;
        EXPECT_EQ(font->GetCharIndexAt(c.text, c.x, 1, fraction), c.index);
        EXPECT_FLOAT_EQ(fraction, c.fraction);
    }
    float fraction = -7;
    EXPECT_EQ(zo::Font().GetCharIndexAt(u"abc", 4, 1, fraction), -1);
    EXPECT_EQ(fraction, 0);
    EXPECT_EQ(font->GetCharIndexAt(u"abc", 8, 2, fraction), 0);
    EXPECT_FLOAT_EQ(fraction, 0.5f);
}

TEST_F(FontMeasure, FileNameBringsTheCharsetSpacing)
{
    zo::Font other;
    other.gridX = 8;
    other.Load(u"abc.fff");
    EXPECT_EQ(other.charset.GetPtr(), font->charset.GetPtr());
    EXPECT_FLOAT_EQ(other.kerning, 3 * 640 / 64.f);
    EXPECT_EQ(other.lineInterval, 0);
    EXPECT_EQ(other.gridX, 0);   // a grid step set before the file is lost
    EXPECT_EQ(other.GetFileName(), u"abc.fff");
    EXPECT_EQ(zo::Font().GetFileName(), u"");
    EXPECT_EQ(other.GetGlyph(u'b'), font->charset->GetGlyph(u'b'));
    EXPECT_EQ(other.GetGlyph(u'z'), nullptr);
    EXPECT_EQ(zo::Font().GetGlyph(u'a'), nullptr);

    // Through the reflected property, as layouts set it.
    x::ClassProperty* property = zo::Font::GetStaticClass()->FindProperty(u"fileName");
    ASSERT_TRUE(property);
    EXPECT_NE(test::Narrow(property->GetText(&other)).find("abc.fff"), std::string::npos);
    x::H<zo::Font> loaded(new zo::Font);
    property->SetText(loaded.GetPtr(), property->GetText(&other));
    EXPECT_EQ(loaded->charset.GetPtr(), font->charset.GetPtr());
}

} // namespace
