#include "script/xScriptLexer.h"

#include "base/xFormat.h"

#include <cmath>
#include <string_view>

namespace x::script {

namespace {

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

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

struct OperatorSpelling {
    std::u16string_view text;
    OperatorId code;
};

// Longest spelling first within each leading character, so the first match wins.
constexpr OperatorSpelling kOperators[] = {
    {u"!=", opNotEqual},   {u"!", opNot},
    {u"%=", opModAssign},  {u"%", opMod},
    {u"&=", opAndAssign},  {u"&", opAnd},
    {u"**=", opPowAssign}, {u"**", opPow},      {u"*=", opMulAssign}, {u"*", opMul},
    {u"++", opIncrement},  {u"+=", opAddAssign}, {u"+", opAdd},
    {u",", opComma},
    {u"--", opDecrement},  {u"-=", opSubAssign}, {u"-", opSub},
    {u"/=", opDivAssign},  {u"/", opDiv},
    {u"<=", opLessEqual},  {u"<", opLess},
    {u"==", opEqual},      {u"=", opAssign},
    {u">=", opGreaterEqual}, {u">", opGreater},
    {u"^=", opXorAssign},  {u"^", opXor},
    {u"|=", opOrAssign},   {u"|", opOr},
};

// Texts for messages, by operator code; the unary forms read like their binary twins.
constexpr std::u16string_view kOperatorTexts[kOperatorCount] = {
    u"",   u"",   u"++", u"--", u"+",  u"-",  u"!",   u"",   u"==", u"!=", u"<=", u">=",
    u"<",  u">",  u"=",  u"-=", u"+=", u"*=", u"/=",  u"%=", u"|=", u"&=", u"^=", u"**=",
    u"+",  u"-",  u"*",  u"/",  u"%",  u"|",  u"&",   u"^",  u"**", u",",
};

constexpr std::u16string_view kPuncts = u"{};():";

} // namespace

Lexer::Lexer() = default;

void Lexer::SetText(const std::u16string& text)
{
    LexerBase::SetText(text);
    kind = tokenEnd;
}

bool Lexer::Next()
{
    if (*current_ == 0) {
        kind = tokenEnd;
        return false;
    }
    SkipBlanksAndComments();
    const char16_t c = *current_;
    if (IsLetter(c)) {
        ReadWord();
    } else if (c == u'"') {
        ReadString();
    } else if (IsDigit(c)) {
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

void Lexer::ReadNumber()
{
    const char16_t* begin = current_;
    double value = 0;
    bool real = false;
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
                value += (*current_ - u'0') * step;
                step *= 0.1;
            }
            // A second point ends the number where it stands and starts the next token.
            secondPoint = *current_ == u'.';
        }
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
        if (c == 0)
            SyntaxError(u"'\"' expected");
        if (c == u'"') {
            ++current_;
            break;
        }
        if (c == u'\\') {
            ++current_;
            if (*current_ != u'"' && *current_ != u'\\')
                SyntaxError(u"esc sequence expected");
        }
        literal += *current_++;
    }
    kind = tokenString;
}

bool Lexer::ReadOperator()
{
    size_t length = 0;
    while (length < 3 && current_[length])
        ++length;
    const std::u16string_view rest(current_, length);
    for (const OperatorSpelling& o : kOperators) {
        if (rest.substr(0, o.text.size()) == o.text) {
            current_ += o.text.size();
            kind = tokenOperator;
            op = o.code;
            return true;
        }
    }
    return false;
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
