/*
 * Converts text to numbers and back, between encodings, and into escaped or expanded forms. The
 * number readers share two templates that move a pointer along zero-terminated text; the Parse
 * functions hand the new position back, and the To functions check for null and then drop it. No
 * failure is reported, so a caller that must detect bad input has to compare the pointer before
 * and after a Parse call. Nothing is kept between calls, but ExpandEnvironment depends on the
 * process environment.
 */
#include "base/xStr.h"

#include "base/xCase.h"
#include "base/xCodePage.h"
#include "platform/os/pfUtf8.h"

#include <cmath>
#include <cstdlib>

namespace x {

namespace {

// Moves the caller's pointer itself and stops at the first unit that is no digit, the terminator
// included. T is unsigned in both uses, so overflow wraps: decimal 4294967297 gives 1.
template <class T>
T ParseIntegerDigits(const char16_t*& p)
{
    T value = 0;
    // p[1] is read only after a '0', so never past the terminator. A bare "0x" is used up and
    // gives 0; "0x1Fg" gives 1 * 16 + 15 = 31 and stops on the 'g'.
    if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
        p += 2;
        for (;; ++p) {
            const char16_t c = *p;
            if (c >= u'0' && c <= u'9') value = static_cast<T>(value * 16 + (c - u'0'));
            else if (c >= u'a' && c <= u'f') value = static_cast<T>(value * 16 + (c - u'a' + 10));
            else if (c >= u'A' && c <= u'F') value = static_cast<T>(value * 16 + (c - u'A' + 10));
            else break;
        }
    } else {
        for (; *p >= u'0' && *p <= u'9'; ++p)
            value = static_cast<T>(value * 10 + (*p - u'0'));
    }
    return value;
}

// The accumulation of the system's own reader, kept step for step: in the single form
// the fraction step and the exponent are floats too, and the step's product with 0.1
// is taken in double before it is stored back.
template <class T>
T ParseReal(const char16_t** text)
{
    const char16_t* p = *text;
    bool negative = false;
    if (*p == u'-') {
        negative = true;
        ++p;
    }
    T m = 0;
    T f = static_cast<T>(0.1);
    T e = 0;
    bool inFraction = false, inExponent = false, exponentNegative = false;
    // For "12.5e1" m goes 1, 12, then 12 + 5 * 0.1 = 12.5, and the exponent 1 makes it 125. A
    // second '.' ends the number, as does a '.' inside the exponent.
    for (; *p; ++p) {
        const char16_t c = *p;
        const bool digit = c >= u'0' && c <= u'9';
        if (inExponent) {
            if (!digit)
                break;
            e = e * 10 + static_cast<T>(c - u'0');
        } else if (c == u'.') {
            if (inFraction)
                break;
            inFraction = true;
        } else if (digit && inFraction) {
            m = m + static_cast<T>(c - u'0') * f;
            f = static_cast<T>(f * 0.1);
        } else if (digit) {
            m = m * 10 + static_cast<T>(c - u'0');
        } else if (c == u'e' || c == u'E') {
            inExponent = true;
            e = 0;
            // The sign belongs to the exponent only directly after the 'e'. The 'e' is used up
            // even without digits behind it: "2em" gives 2 and stops on the 'm'.
            if (p[1] == u'+' || p[1] == u'-') {
                exponentNegative = p[1] == u'-';
                ++p;
            }
        } else {
            break;
        }
    }
    if (inExponent)
        m = static_cast<T>(m * std::pow(10.0, exponentNegative ? -double(e) : double(e)));
    *text = p;
    return negative ? -m : m;
}

} // namespace

int32_t ParseInt(const char16_t** text)
{
    const char16_t* p = *text;
    const bool negative = *p == u'-';
    if (negative)
        ++p;
    // Read and negated as unsigned, so the lowest value needs no special case: "-2147483648" reads
    // 2147483648, and 0u minus that is the same bit pattern, INT32_MIN.
    const uint32_t value = ParseIntegerDigits<uint32_t>(p);
    *text = p;
    return static_cast<int32_t>(negative ? 0u - value : value);
}

uint32_t ParseUInt(const char16_t** text)
{
    const char16_t* p = *text;
    // A '-' is not skipped: "-5" gives 0 and leaves the pointer on the sign.
    const uint32_t value = ParseIntegerDigits<uint32_t>(p);
    *text = p;
    return value;
}

float ParseFloat(const char16_t** text) { return ParseReal<float>(text); }
double ParseDouble(const char16_t** text) { return ParseReal<double>(text); }

int32_t ToInt(const char16_t* text)
{
    if (!text)
        return 0;
    // The address is that of the local parameter, so the caller's pointer does not move.
    return ParseInt(&text);
}

int32_t ToInt(const std::u16string& text) { return ToInt(text.c_str()); }

uint32_t ToUInt(const char16_t* text)
{
    if (!text)
        return 0;
    return ParseUInt(&text);
}

float ToFloat(const char16_t* text)
{
    if (!text)
        return 0;
    return ParseFloat(&text);
}

double ToDouble(const char16_t* text)
{
    if (!text)
        return 0;
    return ParseDouble(&text);
}

bool ToBool(const char16_t* text)
{
    if (!text)
        return false;
    const std::u16string_view t(text);
    if (t == u"true")
        return true;
    if (t == u"false")
        return false;
    // The words are case-sensitive: "True" holds no digits and gives false. "2" gives true, while
    // "0.5" stops at the point and gives false.
    return ToInt(text) != 0;
}

std::u16string IntToStr(int32_t value) { return FormatString(u"%d", value); }
std::u16string UIntToString(uint32_t value) { return FormatString(u"%u", value); }
std::u16string FloatToStr(float value) { return FormatString(u"%f", value); }

std::u16string ToWide(const char* text) { return text ? ToWideAnsi(text) : std::u16string(); }
std::string ToNarrow(const std::u16string& text) { return ToNarrowAnsi(text); }
std::string ToNarrow(const char16_t* text) { return text ? ToNarrowAnsi(text) : std::string(); }
std::u16string MakeWString(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

std::u16string ToLower(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        c = LowerChar(c);
    return out;
}

void ReplaceAll(std::u16string& text, const std::u16string& pattern, const std::u16string& replacement)
{
    // An empty pattern is found at every position, so the loop below would never end.
    if (pattern.empty())
        return;
    // Replacing "a" by "aa" in "aaa" finds matches at 0, 2 and 4 and ends with six letters.
    for (size_t at = text.find(pattern); at != std::u16string::npos;
         at = text.find(pattern, at + replacement.size())) {
        text.replace(at, pattern.size(), replacement);
    }
}

std::u16string EscapeControls(std::u16string_view text)
{
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        if (c == u'\r') {
            out += u"\\r";
        } else if (c == u'\n') {
            out += u"\\n";
        } else if (c == u'\t') {
            out += u"\\t";
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            // Two digits are enough, as this branch takes nothing above 0x9F: 0x1B becomes "\x1B".
            out += u"\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c == 0x2028 || c == 0x2029) {
            out += u"\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(c >> shift) & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string ExpandEnvironment(const char16_t* text)
{
    if (!text)
        return {};
    const std::u16string_view t(text);
    std::u16string out;
    size_t i = 0;
    while (i < t.size()) {
        const size_t open = t.find(u'%', i);
        if (open == std::u16string_view::npos)
            break;
        // A '%' without a partner ends the search, and the rest is copied as it stands after the
        // loop.
        const size_t close = t.find(u'%', open + 1);
        if (close == std::u16string_view::npos)
            break;
        out.append(t.substr(i, open - i));
        const std::u16string_view name = t.substr(open + 1, close - open - 1);
        // "%%" has an empty name and stays as written. A variable that is set but empty does count
        // as found, so its reference disappears.
        const char* value = name.empty() ? nullptr : std::getenv(pf::Utf16ToUtf8(name).c_str());
        if (value) {
            out += pf::Utf8ToUtf16(value);
            // Goes on behind the closing '%', so references inside a value are not expanded in
            // turn.
            i = close + 1;
        } else {
            out.append(t.substr(open, close - open + 1));   // not set: stays as written
            i = close + 1;
        }
    }
    out.append(t.substr(i));
    return out;
}

bool IsUnicodeSystem() { return true; }

} // namespace x
