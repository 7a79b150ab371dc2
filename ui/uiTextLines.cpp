/*
 * Breaks lines greedily in one pass over the text: it adds up character widths, remembers the last
 * white space, and collects the lines as views into the caller's string. The views are joined only
 * at the end, where a cut text has its last kept line shortened until the ellipsis fits.
 */
#include "ui/uiTextLines.h"

#include "base/xWhiteSpace.h"

#include <string_view>
#include <vector>

namespace ui {

namespace {

constexpr char16_t kEllipsis[] = u"...";

float CharWidth(const zo::Font& font, char16_t c, float scale)
{
    const char16_t one[2] = {c, 0};
    return font.GetTextWidth(one, scale);
}

} // namespace

std::u16string BreakIntoLines(const zo::Font& font, float scale, const std::u16string& text, float limit,
                              size_t maxLines)
{
    std::vector<std::u16string_view> lines;
    const std::u16string_view all(text);
    size_t start = 0, space = std::u16string_view::npos;
    float width = 0, widthAtSpace = 0;
    bool cut = false;
    for (size_t i = 0; i < all.size() && !cut; ++i) {
        if (all[i] == u'\n') {
            lines.push_back(all.substr(start, i - start));
            start = i + 1;
            space = std::u16string_view::npos;
            width = 0;
            // A line break that ends the text is no cut: with maxLines 2, "a\nb\n" gives two lines
            // and no ellipsis.
            cut = lines.size() >= maxLines && start < all.size();
            continue;
        }
        if (zo::IsColorCode(text.c_str() + i)) {
            ++i;
            continue;
        }
        const float w = CharWidth(font, all[i], scale);
        // Requiring i > start leaves a character wider than the limit on its own line; without it
        // the loop would never end.
        while (width + w > limit && i > start && !cut) {
            if (space != std::u16string_view::npos) {
                lines.push_back(all.substr(start, space - start));
                start = space + 1;
                // widthAtSpace includes the space, so what stays is the width already carried
                // over. With unit widths and limit 6, "ab cdef" breaks at 'f': 6 - 3 leaves 3 for
                // "cde".
                width -= widthAtSpace;
            } else {
                lines.push_back(all.substr(start, i - start));
                start = i;
                width = 0;
            }
            space = std::u16string_view::npos;
            cut = lines.size() >= maxLines;
        }
        if (x::IsWhiteSpace(all[i])) {
            space = i;
            widthAtSpace = width + w;
        }
        width += w;
    }
    if (!cut && lines.size() < maxLines)
        lines.push_back(all.substr(start));
    std::u16string out;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k > 0)
            out += u'\n';
        if (cut && k + 1 == lines.size()) {
            // The ellipsis takes the place of the last characters that would push it out.
            std::u16string last(lines[k]);
            float w = font.GetTextWidth(last.c_str(), scale);
            // If the ellipsis alone is wider than the limit, room is negative and the whole line
            // gives way to it.
            const float room = limit - font.GetTextWidth(kEllipsis, scale);
            while (!last.empty() && w > room) {
                w -= CharWidth(font, last.back(), scale);
                last.pop_back();
            }
            if (last.size() >= 1 && last.back() == u'^')
                last.pop_back();   // half a colour code would show
            out += last;
            out += kEllipsis;
        } else {
            out += lines[k];
        }
    }
    return out;
}

} // namespace ui
