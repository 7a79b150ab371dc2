#include "ui/2d/zoFont.h"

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

float Font::GetTextWidth(const char16_t* text, float scale) const
{
    if (!text || !charset)
        return 0;
    float width = 0;
    for (const char16_t* p = text; *p && *p != u'\n'; ++p) {
        if (IsColorCode(p)) {
            ++p;
            continue;
        }
        if (const Image* glyph = charset->GetGlyph(*p))
            width += GlyphWidth(*glyph) * scale;
        width += kerning * scale;
    }
    return width;
}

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

std::u16string Font::GetFileName() const
{
    return charset ? charset->GetName() : std::u16string();
}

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
