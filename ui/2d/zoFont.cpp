/*
 * Measures and draws text with the glyphs of a shared charset. Measuring and drawing step over
 * colour codes in the same way and move on by glyph width plus kerning, times the scale. Kerning,
 * line interval and grid are the font's own copies, taken from the charset when a file name is
 * set, so changing them here leaves other fonts of that charset alone. Without a charset, widths
 * and heights are zero and nothing is drawn.
 */
#include "ui/2d/zoFont.h"

#include "ui/2d/zoImageRenderer.h"

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

float GlyphWidth(const Image& glyph)
{
    return glyph.size.z - glyph.size.x;
}

} // namespace

void Font::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Font", &x::NewObject<Font>);
    cls.AddPublicProperty(u"kerning", &Font::kerning);
    cls.AddPublicProperty(u"lineInterval", &Font::lineInterval);
    cls.AddPublicProperty(u"color", &Font::color);
    cls.AddPublicProperty(u"gridX", &Font::gridX);
    cls.AddPublicProperty(u"gridY", &Font::gridY);
    cls.AddProtectedProperty(u"fileName", &Font::GetFileName, &Font::SetFileName);
}

float Font::GetHeight() const
{
    return charset ? charset->lineHeight : 0;
}

float Font::GetLineSpacing() const
{
    return charset ? lineInterval + charset->lineHeight : lineInterval;
}

Image* Font::GetGlyph(char16_t c) const
{
    return charset ? const_cast<Image*>(charset->GetGlyph(c)) : nullptr;
}

// Measures up to the first newline. Kerning follows the last character too: three glyphs 10 wide
// with kerning 1 at scale 2 give 66.
float Font::GetTextWidth(const char16_t* text, float scale) const
{
    if (!text || !charset)
        return 0;
    float width = 0;
    for (const char16_t* p = text; *p && *p != u'\n'; ++p) {
        if (IsColorCode(p)) {
            // Together with the loop's own step this passes both '^' and its digit.
            ++p;
            continue;
        }
        if (const Image* glyph = charset->GetGlyph(*p))
            width += GlyphWidth(*glyph) * scale;
        width += kerning * scale;
    }
    return width;
}

// The width is that of the widest line. Even an empty text is one line high, and a newline at the
// end adds an empty line.
x::Vector2_<float> Font::GetTextExtent(const char16_t* text, float scale) const
{
    if (!text || !charset)
        return {0, 0};
    const float step = (charset->lineHeight + lineInterval) * scale;
    float width = 0, height = step;
    for (const char16_t* line = text;;) {
        width = std::max(width, GetTextWidth(line, scale));
        const char16_t* end = line;
        while (*end && *end != u'\n')
            ++end;
        if (!*end)
            break;
        height += step;
        line = end + 1;
    }
    return {width, height};
}

// The index counts the characters of colour codes as well. Past the end of the line it is that of
// the newline or the final 0, with fraction 0.
int32_t Font::GetCharIndexAt(const char16_t* text, float x, float scale, float& fraction) const
{
    fraction = 0;
    if (!text || !charset)
        return -1;
    if (x <= 0)
        return 0;
    float w = 0, prev = 0;
    int32_t i = 0;
    for (; text[i] && text[i] != u'\n'; ++i) {
        if (IsColorCode(text + i)) {
            ++i;
            continue;
        }
        if (const Image* glyph = charset->GetGlyph(text[i]))
            w += GlyphWidth(*glyph) * scale;
        // The kerning before a glyph belongs to it: with widths of 10 and kerning 2, x = 17 falls
        // in the second glyph, (17 - 10) / (22 - 10) = 7/12 of the way.
        if (w >= x) {
            // A glyph of no width under x would divide by nothing: its start is where x falls.
            fraction = w > prev ? (x - prev) / (w - prev) : 0;
            return i;
        }
        prev = w;
        w += kerning * scale;
    }
    return i;
}

float Font::Align(float x, float width) const
{
    if (align & kCentre)
        x -= width / 2;
    if (align & kRight)
        x -= width;
    // Rounds to the nearest grid step: 13 on a grid of 8 becomes 17, less its remainder 1, so 16.
    // A grid of 0 would make fmod return NaN.
    if ((align & kGrid) && gridX > 0) {
        x += gridX / 2;
        x -= std::fmod(x, gridX);
    }
    return x;
}

void Font::DrawText(float x, float y, const char16_t* text, float scale)
{
    ImageRenderer* renderer = GetImageRenderer();
    if (!text || !charset || !renderer)
        return;
    const x::Color4_<float> saved = renderer->color;
    // Kept because every line is aligned afresh from the same anchor.
    const float startX = x;
    x = Align(startX, GetTextWidth(text, scale));
    x::Color4_<float> current = independentColorTags ? x::Color4_<float>{1, 1, 1, color.a} : color;
    for (const char16_t* p = text; *p; ++p) {
        if (*p == u'\n') {
            x = Align(startX, GetTextWidth(p + 1, scale));
            y += (charset->lineHeight + lineInterval) * scale;
            continue;
        }
        if (IsColorCode(p)) {
            const int d = p[1] - u'0';
            // The digit's bits choose the channels, 1 red, 2 green, 4 blue: '3' keeps red and
            // green, '0' is black. The choice lasts across newlines until the next code.
            const auto pick = [&](int bit, float own) { return (d & bit) ? (independentColorTags ? 1.0f : own) : 0.0f; };
            current = {pick(1, color.r), pick(2, color.g), pick(4, color.b), color.a};
            ++p;
            continue;
        }
        Image* glyph = charset->GetGlyph(*p) ? const_cast<Image*>(charset->GetGlyph(*p)) : nullptr;
        if (!glyph)
            continue;
        // The glyph image is shared through the charset, so its colour is set before each draw.
        glyph->color = current;
        glyph->DrawScaled({x, y}, scale);
        x += GlyphWidth(*glyph) * scale + kerning * scale;
    }
    renderer->color = saved;
}

std::u16string Font::GetFileName() const
{
    return charset ? charset->GetName() : std::u16string();
}

// Overwrites spacing and grid, so values of the caller's own must be set after the file name.
void Font::SetFileName(const std::u16string& fileName)
{
    LoadCharset(charset, fileName, false, true);
    if (charset) {
        kerning = charset->kerning;
        lineInterval = charset->lineInterval;
        gridX = charset->gridX;
        gridY = charset->gridY;
    }
}

} // namespace zo
