#pragma once
#include <string>
#include <string_view>

namespace pf {

// Folding of the 26 ASCII letters alone, the same in every locale: what file names,
// registry keys, settings words and number texts compare or print by, below the base
// library's own case table.
namespace detail {
template <class C>
constexpr C AsciiShift(C c, C from, C to)
{
    return (c >= from && c < static_cast<C>(from + 26)) ? static_cast<C>(c - from + to) : c;
}
} // namespace detail

constexpr char AsciiLower(char c) { return detail::AsciiShift(c, 'A', 'a'); }
constexpr char16_t AsciiLower(char16_t c) { return detail::AsciiShift(c, u'A', u'a'); }
constexpr char AsciiUpper(char c) { return detail::AsciiShift(c, 'a', 'A'); }
constexpr char16_t AsciiUpper(char16_t c) { return detail::AsciiShift(c, u'a', u'A'); }

inline std::u16string AsciiLower(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        c = AsciiLower(c);
    return out;
}

} // namespace pf
