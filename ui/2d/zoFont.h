#pragma once
#include "base/xClassBuilder.h"
#include "base/xColor.h"
#include "base/xVector.h"
#include "engine/scene/sff/zoTextSink.h"
#include "ui/2d/zoCharset.h"

#include <cstdint>
#include <string>

namespace zo {

// A charset by file name with a colour, spacing and the alignment of each draw. Text
// ends at its 0; "\n" ends a line and '^' with a digit is a colour code. The engine's
// debug views below the user interface print through it as their text sink.
class Font : public x::ImplementType<Font>, public TextSink {
public:
    static void DescribeClass(x::StdClass& cls);

    enum Align : int32_t { kLeft = 0, kCentre = 2, kRight = 4, kGrid = 8 };

    void SetAlign(int32_t flags) { align = flags; }
    int32_t GetAlign() const { return align; }

    float GetHeight() const;
    float GetLineSpacing() const override;
    float GetTextWidth(const char16_t* text, float scale) const;
    x::Vector2_<float> GetTextExtent(const char16_t* text, float scale) const;
    int32_t GetCharIndexAt(const char16_t* text, float x, float scale, float& fraction) const;
    Image* GetGlyph(char16_t c) const;
    void DrawText(float x, float y, const char16_t* text, float scale) override;
    x::Color4_<float> GetTextColor() const override { return color; }
    void SetTextColor(const x::Color4_<float>& colour) override { color = colour; }

    void Load(const std::u16string& fileName) { SetFileName(fileName); }
    std::u16string GetFileName() const;
    void SetFileName(const std::u16string& fileName);

    float kerning = 0;
    float lineInterval = 0;
    x::Color4_<float> color{1, 1, 1, 1};
    float gridX = 0;
    float gridY = 0;
    bool independentColorTags = false;
    int32_t align = kLeft;
    x::H<Charset> charset;

private:
    float Align(float x, float width) const;
};

// '^' followed by a digit.
inline bool IsColorCode(const char16_t* at)
{
    return at[0] == u'^' && at[1] >= u'0' && at[1] <= u'9';
}

} // namespace zo
