#pragma once
#include <cstdint>
#include <string_view>

namespace x {

// The colour convention of log and console text: '^' and a decimal digit switch the
// colour of what follows. Bits 0, 1 and 2 of the digit's character code give full red,
// green and blue, so 1 is red, 2 green, 3 yellow ... 7 white, 0 and 8 black, 9 red.
// A '^' without a digit after it is an ordinary character.
struct ColorCode {
    static constexpr char16_t kError[] = u"^1";
    static constexpr char16_t kInfo[] = u"^2";
    static constexpr char16_t kWarning[] = u"^3";
    static constexpr char16_t kWhite[] = u"^7";

    static bool IsAt(std::u16string_view text, size_t i)
    {
        return i + 1 < text.size() && text[i] == u'^' && text[i + 1] >= u'0' && text[i + 1] <= u'9';
    }
    // 0xRRGGBB of the digit after the '^'.
    static constexpr uint32_t Rgb(char16_t digit)
    {
        return ((digit & 1) ? 0xFF0000u : 0u) | ((digit & 2) ? 0x00FF00u : 0u) | ((digit & 4) ? 0x0000FFu : 0u);
    }
};

} // namespace x
