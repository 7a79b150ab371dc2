/*
 * Splits a zero-terminated text into words in one pass, with a quoted and an unquoted branch.
 */
#include "base/xCommandLine.h"

namespace x {

namespace {

bool IsWhite(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

} // namespace

void SplitCommandLine(std::vector<std::u16string>& words, const char16_t* text)
{
    if (!text)
        return;
    words.clear();
    const char16_t* p = text;
    while (*p) {
        // A quote opens a quoted word only at the start of a word: ab"c d" gives ab"c and d".
        if (*p == u'"') {
            ++p;
            std::u16string word;
            bool closed = false;
            while (*p) {
                // p[0] is not the terminator here, so p[1] is at worst the terminator itself.
                if (p[0] == u'\\' && p[1] == u'"') {
                    word += u'"';
                    p += 2;
                } else if (*p == u'"') {
                    closed = true;
                    ++p;
                    break;
                } else {
                    word += *p++;
                }
            }
            if (closed)
                words.push_back(std::move(word));
        } else {
            const char16_t* start = p;
            while (*p && !IsWhite(*p))
                ++p;
            words.emplace_back(start, p);
        }
        // No white space is needed after a closing quote: "a"b gives a and b.
        while (IsWhite(*p))
            ++p;
    }
}

} // namespace x
