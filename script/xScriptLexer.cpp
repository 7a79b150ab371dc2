/*
 * Cuts zero-terminated script text into tokens. Next skips blanks and comments, picks a reader by
 * the first character, and that reader moves the position past the token and fills the public
 * fields for its kind. Fields of other kinds keep their old values, so only those that belong to
 * the current kind may be read. The static text functions turn codes back into source spelling for
 * messages, and EscapeScriptString is the inverse of string reading.
 */
#include "script/xScriptLexer.h"

#include "base/xFormat.h"

#include <cmath>
#include <string_view>

namespace x::script {

namespace {

// Only ASCII letters and the underscore count; other letters are accepted in strings and comments
// but raise an error elsewhere.
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The -1 for anything else is what ends the digit loop of a hexadecimal number.
int HexDigit(char16_t c)
{
    if (IsDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Texts for messages, by operator code; the unary forms read like their binary twins.
constexpr std::u16string_view kOperatorTexts[kOperatorCount] = {
    u"",   u"",   u"++", u"--", u"+",  u"-",  u"!",   u"",   u"==", u"!=", u"<=", u">=",
    u"<",  u">",  u"=",  u"-=", u"+=", u"*=", u"/=",  u"%=", u"|=", u"&=", u"^=", u"**=",
    u"+",  u"-",  u"*",  u"/",  u"%",  u"|",  u"&",   u"^",  u"**", u",",
};

// A character's position here is its Punct code, so the order must match that enum: the colon
// stands at 5, as punctColon does.
constexpr std::u16string_view kPuncts = u"{};():";

} // namespace

Lexer::Lexer() = default;

void Lexer::SetText(const std::u16string& text)
{
    LexerBase::SetText(text);
    // Drops the token of the previous text; the first token of the new one appears only after a
    // call to Next.
    kind = tokenEnd;
}

bool Lexer::Next()
{
    if (*current_ == 0) {
        kind = tokenEnd;
        return false;
    }
    // This may reach the end of the text. The zero character then matches no reader and is turned
    // into tokenEnd below, so trailing blanks are no error.
    SkipBlanksAndComments();
    const char16_t c = *current_;
    if (IsLetter(c)) {
        ReadWord();
    } else if (c == u'"') {
        ReadString();
    } else if (IsDigit(c)) {
        // Numbers start with a digit, never with a sign or a point: "-5" is an operator and an
        // integer, and ".5" fails as unknown character '0x2e'.
        ReadNumber();
    } else if (!ReadOperator() && !ReadPunct()) {
        if (c == 0) {
            kind = tokenEnd;
            return false;
        }
        SyntaxError(FormatString(u"unknown character '0x%x'", static_cast<uint32_t>(c)));
    }
    return true;
}

void Lexer::SkipBlanksAndComments()
{
    for (;;) {
        const char16_t c = *current_;
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            ++current_;
        } else if (c == u'/' && current_[1] == u'/') {
            // Stops at the newline, which the next round skips as a blank.
            while (*current_ && *current_ != u'\n')
                ++current_;
        } else if (c == u'/' && current_[1] == u'*') {
            // Block comments nest, so a commented-out stretch may hold comments itself.
            current_ += 2;
            int32_t level = 1;
            while (*current_) {
                if (current_[0] == u'*' && current_[1] == u'/') {
                    current_ += 2;
                    if (--level == 0)
                        break;
                } else if (current_[0] == u'/' && current_[1] == u'*') {
                    current_ += 2;
                    ++level;
                } else {
                    ++current_;
                }
            }
        } else {
            return;
        }
    }
}

// Keywords and the two bool words are case-sensitive and matched on the whole word, so "iffy" is
// an identifier. A colon is not part of a word, so a qualified name arrives as several tokens.
void Lexer::ReadWord()
{
    const char16_t* begin = current_;
    while (IsLetter(*current_) || IsDigit(*current_))
        ++current_;
    identifier.assign(begin, current_);

    static constexpr struct { std::u16string_view text; Keyword code; } kKeywords[] = {
        {u"const", keywordConst}, {u"if", keywordIf}, {u"else", keywordElse},
        {u"goto", keywordGoto},   {u"namespace", keywordNamespace},
    };
    for (const auto& k : kKeywords) {
        if (identifier == k.text) {
            kind = tokenKeyword;
            keyword = k.code;
            return;
        }
    }
    if (identifier == u"true" || identifier == u"false") {
        kind = tokenBool;
        boolValue = identifier == u"true";
        return;
    }
    kind = tokenIdentifier;
}

// Gathers the value in a double, so long digit runs cannot overflow an integer, and decides
// between int and real only at the end.
void Lexer::ReadNumber()
{
    const char16_t* begin = current_;
    double value = 0;
    bool real = false;
    // 0xFF gives 15, then 15 * 16 + 15 = 255. A bare "0x" is the integer 0.
    if (current_[0] == u'0' && (current_[1] == u'x' || current_[1] == u'X')) {
        current_ += 2;
        for (int d; (d = HexDigit(*current_)) >= 0; ++current_)
            value = value * 16 + d;
    } else {
        for (; IsDigit(*current_); ++current_)
            value = value * 10 + (*current_ - u'0');
        bool secondPoint = false;
        if (*current_ == u'.') {
            real = true;
            ++current_;
            double step = 0.1;
            for (; IsDigit(*current_); ++current_) {
                // For "2.75" this adds 7 * 0.1 and then 5 * 0.01 to 2.
                value += (*current_ - u'0') * step;
                step *= 0.1;
            }
            // A second point ends the number where it stands and starts the next token.
            secondPoint = *current_ == u'.';
        }
        // An exponent makes the number real even when its value is whole: "1e3" is the real 1000.
        // Without digits after the e the exponent is 0 and the value stays as it was.
        if (!secondPoint && (*current_ == u'e' || *current_ == u'E')) {
            real = true;
            ++current_;
            bool negative = false;
            if (*current_ == u'-') {
                negative = true;
                ++current_;
            } else if (*current_ == u'+') {
                ++current_;
            }
            // Kept in a double: a run of exponent digits saturates to an infinity or
            // zero instead of overflowing an integer.
            double exponent = 0;
            for (; IsDigit(*current_); ++current_)
                exponent = exponent * 10 + (*current_ - u'0');
            value *= std::pow(10.0, negative ? -exponent : exponent);
        }
    }
    literal.assign(begin, current_);
    // Whole numbers beyond the int range become real: 2147483647 is an int, 2147483648 and
    // 0x80000000 are reals. A point keeps "3.0" real however small it is.
    if (!real && value <= 2147483647.0) {
        kind = tokenInt;
        intValue = static_cast<int32_t>(value);
    } else {
        kind = tokenReal;
        realValue = value;
    }
}

void Lexer::ReadString()
{
    ++current_;
    literal.clear();
    for (;;) {
        const char16_t c = *current_;
        // Checked before anything is appended, so an unclosed string fails here instead of reading
        // past the terminator. Line breaks are ordinary characters and stay in the text.
        if (c == 0)
            SyntaxError(u"'\"' expected");
        if (c == u'"') {
            ++current_;
            break;
        }
        // Only a double quote or a backslash may follow. The escaped character is appended below
        // without being tested again, so an escaped quote does not close the string.
        if (c == u'\\') {
            ++current_;
            if (*current_ != u'"' && *current_ != u'\\')
                SyntaxError(u"esc sequence expected");
        }
        literal += *current_++;
    }
    kind = tokenString;
}

// Longest match first: "**=" before "**" before "*=" before "*".
bool Lexer::ReadOperator()
{
    const char16_t c = current_[0];
    if (c == 0)
        return false;
    // Looking one character ahead is within the text, since the current one is not the terminator.
    const bool equals = current_[1] == u'=';
    OperatorId code;
    int length = 1;
    switch (c) {
    case u'!': code = equals ? opNotEqual : opNot; break;
    case u'%': code = equals ? opModAssign : opMod; break;
    case u'&': code = equals ? opAndAssign : opAnd; break;
    case u'^': code = equals ? opXorAssign : opXor; break;
    case u'|': code = equals ? opOrAssign : opOr; break;
    case u'/': code = equals ? opDivAssign : opDiv; break;
    case u'<': code = equals ? opLessEqual : opLess; break;
    case u'>': code = equals ? opGreaterEqual : opGreater; break;
    case u'=': code = equals ? opEqual : opAssign; break;
    case u',': code = opComma; break;
    case u'*':
        // The third character is read only when the second is a star, so the lookahead stays
        // inside the terminated text.
        if (current_[1] == u'*') {
            code = current_[2] == u'=' ? opPowAssign : opPow;
            length = current_[2] == u'=' ? 3 : 2;
        } else {
            code = equals ? opMulAssign : opMul;
            length = equals ? 2 : 1;
        }
        break;
    // A lone plus or minus gets the same code whether it is a sign or joins two operands; the
    // caller has to tell them apart by position.
    case u'+': code = current_[1] == u'+' ? opIncrement : equals ? opAddAssign : opAdd; break;
    case u'-': code = current_[1] == u'-' ? opDecrement : equals ? opSubAssign : opSub; break;
    default: return false;
    }
    // Star operators have set their length already, and a comma never joins an equals sign, so
    // ",=" stays two tokens. Only plus and minus pair with themselves: "++" is one token, "&&" is
    // two.
    if (c != u',' && c != u'*' && (equals || ((c == u'+' || c == u'-') && current_[1] == c)))
        length = 2;
    current_ += length;
    kind = tokenOperator;
    op = code;
    return true;
}

bool Lexer::ReadPunct()
{
    const size_t at = *current_ ? kPuncts.find(*current_) : std::u16string_view::npos;
    if (at == std::u16string_view::npos)
        return false;
    ++current_;
    kind = tokenPunct;
    punct = static_cast<Punct>(at);
    return true;
}

std::u16string Lexer::KeywordText(int32_t code)
{
    switch (code) {
    case keywordConst: return u"const";
    case keywordIf: return u"if";
    case keywordElse: return u"else";
    case keywordGoto: return u"goto";
    case keywordNamespace: return u"namespace";
    default: return u"unknown";
    }
}

std::u16string Lexer::OperatorText(int32_t code)
{
    // Codes 0 and 7 have an empty text in the table and would leave a gap in a message.
    if (code < 0 || code >= kOperatorCount || code == 0 || code == 7)
        return u"unknown";
    return std::u16string(kOperatorTexts[code]);
}

std::u16string Lexer::PunctText(int32_t code)
{
    if (code < 0 || code >= static_cast<int32_t>(kPuncts.size()))
        return u"unknown";
    return std::u16string(1, kPuncts[code]);
}

std::u16string EscapeScriptString(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}

} // namespace x::script
