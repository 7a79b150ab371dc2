/*
 * Converts text to percent-escaped form and back, one UTF-16 unit at a time.
 */
#include "engine/net/zoUrlEscape.h"

#include "base/xFormat.h"
#include "base/xStr.h"

namespace zo {

namespace {

bool IsHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

std::u16string UrlEscape(const std::u16string& text)
{
    std::u16string out;
    for (char16_t c : text) {
        // A literal "%" is escaped too, or unescaping could take it for the start of an escape: "a
        // b%" becomes "a%20b%25".
        const bool plain = c >= 0x21 && c <= 0x7F && c != u'%' && c != u'&' && c != u'/' && c != u'\\';
        if (plain)
            out += c;
        else
            out += x::FormatString(u"%%%02X", static_cast<uint32_t>(c));
    }
    return out;
}

std::u16string UrlUnescape(const std::u16string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" without two digits after it is copied as it stands. Output is not scanned again,
        // so "%2541" gives "%41".
        if (text[i] == u'%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2])) {
            const std::u16string number = u"0x" + text.substr(i + 1, 2);
            out += static_cast<char16_t>(x::ToInt(number));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace zo
