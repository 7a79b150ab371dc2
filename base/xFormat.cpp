#include "base/xFormat.h"

#include "base/xAssert.h"
#include "base/xCodePage.h"
#include "platform/os/pfAsciiCase.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace x {

int64_t FormatArg::AsSigned() const
{
    switch (kind_) {
    case Kind::Signed: return signed_;
    case Kind::Unsigned:
    case Kind::Pointer: return static_cast<int64_t>(unsigned_);
    // Casting a double outside the range of int64_t is undefined, so infinities, NaN and
    // magnitudes from 9.2e18 up, just under 2^63, become 0.
    case Kind::Real: return std::isfinite(real_) && std::fabs(real_) < 9.2e18 ? static_cast<int64_t>(real_) : 0;
    default: return 0;
    }
}

uint64_t FormatArg::AsUnsigned() const
{
    if (kind_ == Kind::Signed) {
        // A negative value reads as the unsigned number of its own width: -1 as an int
        // is FFFFFFFF, as the system prints it.
        const uint64_t bits = static_cast<uint64_t>(signed_);
        // Eight bytes are returned unmasked because shifting a 64-bit one by 64 is undefined. For
        // two bytes the mask is (1 << 16) - 1, or FFFF.
        return bytes_ >= 8 ? bits : bits & ((uint64_t(1) << (8 * bytes_)) - 1);
    }
    if (kind_ == Kind::Real)
        return static_cast<uint64_t>(AsSigned());
    return kind_ == Kind::Unsigned || kind_ == Kind::Pointer ? unsigned_ : 0;
}

// Pointers and texts have no real value and read as 0.0.
double FormatArg::AsReal() const
{
    switch (kind_) {
    case Kind::Real: return real_;
    case Kind::Signed: return static_cast<double>(signed_);
    case Kind::Unsigned: return static_cast<double>(unsigned_);
    default: return 0.0;
    }
}

namespace {

struct Directive {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    // -1 means that no precision was given, which differs from 0: %f then shows six decimals,
    // while %.0f shows none.
    int precision = -1;
    int narrowTo = 0;       // bytes forced by h or hh
    int textWidth = 0;      // 1 narrow (h), 2 wide (l, w), 0 as the conversion says
};

// Holds the output and the place in the argument list for one format call. The conversions build a
// sign or prefix and a body, and Field puts them into the width. The argument array is borrowed
// and must outlive the object.
class Formatter {
public:
    Formatter(const FormatArg* args, size_t count) : args_(args), count_(count) {}

    const FormatArg& Next()
    {
        static const FormatArg kNone{};
        // A format that asks for more arguments than were given gets the shared default one
        // instead of reading past the array.
        return next_ < count_ ? args_[next_++] : kNone;
    }

    // A negative count adds nothing, so Field can pass its fill unchecked when the text is wider
    // than the width.
    void Pad(int n, char16_t c) { if (n > 0) out_.append(static_cast<size_t>(n), c); }

    // Sign or prefix, then zero padding, then digits; or blanks around the whole.
    void Field(const Directive& s, std::u16string_view prefix, std::u16string_view body, bool zeroPadAllowed)
    {
        const int length = static_cast<int>(prefix.size() + body.size());
        const int fill = s.width - length;
        // Left alignment wins over the zero flag. For 42, %+06d has a length of 3 and a fill of 3,
        // which gives +00042: the zeros must stand between sign and digits.
        if (s.left) {
            out_ += prefix;
            out_ += body;
            Pad(fill, u' ');
        } else if (s.zero && zeroPadAllowed) {
            out_ += prefix;
            Pad(fill, u'0');
            out_ += body;
        } else {
            Pad(fill, u' ');
            out_ += prefix;
            out_ += body;
        }
    }

    void Integer(Directive s, char16_t conversion, const FormatArg& arg)
    {
        const bool isSigned = conversion == u'd' || conversion == u'i';
        int bytes = arg.GetBytes();
        // h and hh can only narrow. Without them the argument's own width counts, whatever l or
        // I64 claims.
        if (s.narrowTo && s.narrowTo < bytes)
            bytes = s.narrowTo;
        uint64_t magnitude = 0;
        bool negative = false;
        if (isSigned) {
            // An unsigned argument keeps its bits and is read as signed by the shift below:
            // 4294967295 in four bytes prints as -1 with %d.
            int64_t v = arg.GetKind() == FormatArg::Kind::Signed || arg.GetKind() == FormatArg::Kind::Real
                            ? arg.AsSigned()
                            : static_cast<int64_t>(arg.AsUnsigned());
            if (bytes < 8) {
                // Moves the value's top bit to bit 63 and back, which extends the sign. With %hhd,
                // 200 is shifted by 56 and comes back as -56.
                const int shift = 64 - 8 * bytes;
                v = static_cast<int64_t>(static_cast<uint64_t>(v) << shift) >> shift;
            }
            negative = v < 0;
            // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude
            // does not fit the signed type.
            magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        } else {
            magnitude = arg.AsUnsigned();
            if (bytes < 8)
                magnitude &= (uint64_t(1) << (8 * bytes)) - 1;
        }
        const int base = conversion == u'o' ? 8 : (conversion == u'x' || conversion == u'X') ? 16 : 10;
        // The longest case is a 64-bit number in octal, with 22 digits. The sign and the prefix
        // are added later.
        char digits[32];
        auto result = std::to_chars(digits, digits + sizeof(digits), magnitude, base);
        std::u16string body(digits, result.ptr);
        if (conversion == u'X')
            for (char16_t& c : body)
                c = pf::AsciiUpper(c);
        // The precision is the least number of digits: %.5d shows 42 as 00042, and %.0d shows zero
        // as no digits at all.
        if (s.precision >= 0) {
            if (s.precision == 0 && magnitude == 0)
                body.clear();
            if (static_cast<int>(body.size()) < s.precision)
                body.insert(0, static_cast<size_t>(s.precision) - body.size(), u'0');
        }
        std::u16string prefix;
        if (isSigned)
            prefix = negative ? u"-" : s.plus ? u"+" : s.space ? u" " : u"";
        // With '#', octal 8 turns from 10 into 010, but %#.4o already starts with a zero and stays
        // 0010. Zero itself gets no prefix.
        if (s.alternate && magnitude != 0) {
            if (base == 16)
                prefix = conversion == u'X' ? u"0X" : u"0x";
            else if (base == 8 && (body.empty() || body[0] != u'0'))
                body.insert(0, 1, u'0');
        }
        // A given precision switches zero padding off: %08.3d of 5 is five blanks and 005.
        Field(s, prefix, body, s.precision < 0);
    }

    void Real(Directive s, char16_t conversion, double value)
    {
        const bool upper = conversion == u'E' || conversion == u'G' || conversion == u'F' || conversion == u'A';
        const char16_t lower = pf::AsciiLower(conversion);
        // The sign bit also tells -0.0 from 0.0, which a comparison with zero would not. The
        // digits are then made from the magnitude alone.
        const bool negative = std::signbit(value);
        const std::u16string sign = negative ? u"-" : s.plus ? u"+" : s.space ? u" " : u"";
        std::string text;
        if (!std::isfinite(value)) {
            text = std::isnan(value) ? "nan" : "inf";
        } else {
            const double magnitude = std::fabs(value);
            const int precision = s.precision < 0 ? 6 : s.precision;
            if (lower == u'f')
                text = Chars(magnitude, std::chars_format::fixed, precision);
            else if (lower == u'e')
                text = Chars(magnitude, std::chars_format::scientific, precision);
            else if (lower == u'a')
                text = "0x" + (s.precision < 0 ? Chars(magnitude, std::chars_format::hex, -1)
                                               : Chars(magnitude, std::chars_format::hex, precision));
            else
                text = General(magnitude, precision == 0 ? 1 : precision, s.alternate);
            if (s.alternate && text.find('.') == std::string::npos && lower != u'g') {
                // In hex form 'e' may be a digit, so the exponent is found by its 'p'. %#.0e of 1
                // becomes 1.e+00.
                const size_t e = text.find_first_of(lower == u'a' ? "p" : "e");
                text.insert(e == std::string::npos ? text.size() : e, 1, '.');
            }
            text = TwoDigitExponent(text, lower);
        }
        std::u16string body(text.begin(), text.end());
        if (upper)
            for (char16_t& c : body)
                c = pf::AsciiUpper(c);
        // Infinity and NaN are padded with blanks even under the zero flag.
        Field(s, sign, body, std::isfinite(value));
    }

    void Text(const Directive& s, std::u16string_view text)
    {
        if (s.precision >= 0 && static_cast<size_t>(s.precision) < text.size())
            text = text.substr(0, static_cast<size_t>(s.precision));
        Field(s, u"", text, false);
    }

    // One conversion with its directive; false for a letter that is no conversion.
    bool Convert(Directive s, char16_t conversion)
    {
        switch (conversion) {
        case u'd': case u'i': case u'u': case u'o': case u'x': case u'X':
            Integer(s, conversion, Next());
            return true;
        case u'p': {
            // The precision forces two hex digits for each byte of a pointer, leading zeros
            // included. As a precision is set, the zero flag has no effect.
            Directive pointer = s;
            pointer.precision = 2 * static_cast<int>(sizeof(void*));
            Integer(pointer, u'X', Next());
            return true;
        }
        case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A':
            Real(s, conversion, Next().AsReal());
            return true;
        case u'c': case u'C': {
            // An h, l or w decides the width; without one, %c takes a UTF-16 unit and %C a byte of
            // the code page.
            const bool narrow = s.textWidth ? s.textWidth == 1 : conversion == u'C';
            const uint64_t v = Next().AsUnsigned();
            const char16_t c = narrow ? CodePage::ToWide(static_cast<unsigned char>(v)) : static_cast<char16_t>(v);
            // A character ignores the precision; otherwise %.0c would be cut to nothing by Text.
            s.precision = -1;
            Text(s, std::u16string_view(&c, 1));
            return true;
        }
        case u's': case u'S': {
            const FormatArg& arg = Next();
            // The argument says what it holds; the conversion only says what was meant.
            if (const char16_t* w = arg.AsWide()) {
                Text(s, w);
            } else if (const char* n = arg.AsNarrow()) {
                std::string_view bytes(n);
                // For narrow text the precision counts bytes, so the cut comes before the
                // conversion to UTF-16.
                if (s.precision >= 0 && static_cast<size_t>(s.precision) < bytes.size())
                    bytes = bytes.substr(0, static_cast<size_t>(s.precision));
                Text(s, ToWideAnsi(bytes));
            } else {
                Text(s, u"(null)");
            }
            return true;
        }
        case u'n':
            // Nothing is stored or printed, but the argument is used up so that later directives
            // still meet their own.
            Next();
            return true;
        default:
            return false;
        }
    }

    std::u16string& Out() { return out_; }

private:
    static std::string Chars(double v, std::chars_format format, int precision)
    {
        // A fixed double can have 309 digits before its point, so the buffer has room for those
        // and the wanted decimals. to_chars writes no terminator, hence the length from r.ptr, and
        // ignores the locale, so the point that callers search for is '.'.
        std::vector<char> buffer(static_cast<size_t>(precision > 0 ? precision : 0) + 400);
        auto r = precision < 0 ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, format)
                               : std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, format, precision);
        return std::string(buffer.data(), r.ptr);
    }

    // %g: the %e exponent after rounding to P significant digits chooses fixed or
    // scientific; trailing zeros go unless '#' keeps them.
    static std::string General(double v, int precision, bool keepZeros)
    {
        // Rounding can raise the exponent, so it is read from the rounded text. With precision 2,
        // 9.96 becomes 1.0e+01; exponent 1 is below 2, so the fixed form with no decimals gives
        // 10.
        const std::string e = Chars(v, std::chars_format::scientific, precision - 1);
        const int exponent = std::atoi(e.c_str() + e.find('e') + 1);
        std::string text = (exponent < -4 || exponent >= precision)
                               ? e
                               : Chars(v, std::chars_format::fixed, precision - 1 - exponent);
        if (!keepZeros) {
            const size_t ePos = text.find('e');
            std::string mantissa = text.substr(0, ePos);
            const std::string rest = ePos == std::string::npos ? "" : text.substr(ePos);
            // Only zeros behind a point may go; those of 100000 belong to the number. The point
            // also stops the loop: 1.00000e+06 shrinks to 1e+06.
            if (mantissa.find('.') != std::string::npos) {
                while (mantissa.back() == '0')
                    mantissa.pop_back();
                if (mantissa.back() == '.')
                    mantissa.pop_back();
            }
            text = mantissa + rest;
        } else if (text.find('.') == std::string::npos) {
            const size_t ePos = text.find('e');
            text.insert(ePos == std::string::npos ? text.size() : ePos, 1, '.');
        }
        return text;
    }

    // The C form of an exponent has at least two digits: 1e+05, not 1e+5.
    static std::string TwoDigitExponent(std::string text, char16_t lower)
    {
        // Fixed text has no exponent, and in hex text an 'e' would be a digit.
        if (lower == u'a' || lower == u'f')
            return text;
        const size_t e = text.find('e');
        if (e == std::string::npos)
            return text;
        size_t digits = e + 1;
        if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
            ++digits;
        else
            text.insert(digits++, 1, '+');
        if (text.size() - digits < 2)
            text.insert(digits, 1, '0');
        return text;
    }

    const FormatArg* args_;
    size_t count_;
    size_t next_ = 0;
    std::u16string out_;
};

// The flags, width, precision and size of one directive, read from just after its '%';
// answers where its conversion letter stands. A '*' takes its number from the next
// argument.
const char16_t* ParseDirective(const char16_t* p, Formatter& f, Directive& s)
{
    // Flags may come in any order and repeat. A leading 0 is taken here, so in %05d the width read
    // next is 5.
    for (;; ++p) {
        if (*p == u'-') s.left = true;
        else if (*p == u'+') s.plus = true;
        else if (*p == u' ') s.space = true;
        else if (*p == u'#') s.alternate = true;
        else if (*p == u'0') s.zero = true;
        else break;
    }
    if (*p == u'*') {
        const int64_t w = f.Next().AsSigned();
        if (w < 0) s.left = true;
        // A negative width from an argument means left alignment: -8 acts like %-8. The cap bounds
        // the padding and, in the digit loop below, keeps the multiplication by ten within an int.
        s.width = static_cast<int>(std::min<int64_t>(w < 0 ? -w : w, 1 << 20));
        ++p;
    } else {
        while (*p >= u'0' && *p <= u'9')
            s.width = std::min(s.width * 10 + (*p++ - u'0'), 1 << 20);
    }
    if (*p == u'.') {
        ++p;
        // A point without digits means precision 0, while a negative number from '*' counts as no
        // precision.
        s.precision = 0;
        if (*p == u'*') {
            const int64_t v = f.Next().AsSigned();
            s.precision = v < 0 ? -1 : static_cast<int>(std::min<int64_t>(v, 1 << 20));
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9')
                s.precision = std::min(s.precision * 10 + (*p++ - u'0'), 1 << 20);
        }
    }
    for (bool more = true; more;) {
        switch (*p) {
        case u'h':
            s.textWidth = 1;
            // The first h narrows to two bytes and a second one to one byte.
            s.narrowTo = s.narrowTo == 2 ? 1 : 2;
            ++p;
            break;
        case u'l': case u'w':
            s.textWidth = 2;
            ++p;
            break;
        case u'L': case u'j': case u'z': case u't': case u'q':
            ++p;
            break;
        case u'I':
            ++p;
            // Takes the 64 of I64 or the 32 of I32 as part of the size. The second character is
            // read only after the first has matched, so the terminator is not passed.
            if ((p[0] == u'6' && p[1] == u'4') || (p[0] == u'3' && p[1] == u'2'))
                p += 2;
            break;
        default:
            more = false;
        }
    }
    return p;
}

} // namespace

std::u16string FormatStringArgs(const char16_t* format, const FormatArg* args, size_t count)
{
    if (!format)
        AssertionFailed(u"xStr", __LINE__);
    Formatter f(args, count);
    std::u16string& out = f.Out();
    const char16_t* p = format;
    while (*p) {
        if (*p != u'%') {
            out += *p++;
            continue;
        }
        // Kept at the '%' so that a directive that cannot be converted can be copied whole.
        const char16_t* start = p++;
        if (*p == u'%') {
            out += *p++;
            continue;
        }
        Directive s;
        p = ParseDirective(p, f, s);
        const char16_t conversion = *p;
        // The format ended inside a directive, such as "50%" or "%-5"; what is there is written as
        // it stands.
        if (!conversion) {
            out.append(start, p);
            break;
        }
        ++p;
        if (!f.Convert(s, conversion))
            out.append(start, p);   // an unknown conversion stands as it was written
    }
    return out;
}

} // namespace x
