/*
 * Holds a scanner's private copy of its text with two pointers into it, and turns the current
 * position into the line and column named in the exceptions it throws.
 */
#include "base/xLexer.h"

#include "base/xException.h"
#include "base/xStr.h"

#include <cstdlib>

namespace x {

LexerBase::LexerBase()
{
    start_ = current_ = text_.c_str();
}

LexerBase::LexerBase(const std::u16string& text) : LexerBase()
{
    // The qualified call shows that construction runs this class's SetText, never an override in a
    // derived scanner.
    LexerBase::SetText(text);
}

void LexerBase::SetText(const std::u16string& text)
{
    text_ = text;
    // The assignment may move the buffer, so both pointers are taken again and positions fetched
    // earlier become invalid.
    start_ = current_ = text_.c_str();
}

void LexerBase::Rewind() { current_ = start_; }

void LexerBase::SyntaxError(const std::u16string& message)
{
    Error(u"syntax error", message);
    std::abort();   // an Error that returns breaks every scanner built on this one
}

void LexerBase::Error(const std::u16string& kind, const std::u16string& message)
{
    throw Exception(kind + u" (" + GetPositionText() + u"): " + message);
}

void LexerBase::GetLineColumn(int32_t& line, int32_t& column) const
{
    line = 1;
    const char16_t* lineStart = start_;
    for (const char16_t* p = start_; p <= current_ && *p;) {
        if (p[0] == u'\r' && p[1] == u'\n') {
            ++line;
            p += 2;
            lineStart = p;
        } else if (p[0] == u'\n') {
            ++line;
            lineStart = ++p;
        } else {
            ++p;
        }
    }
    column = static_cast<int32_t>(current_ - lineStart) + 1;
}

std::u16string LexerBase::GetPositionText() const
{
    int32_t line = 0, column = 0;
    GetLineColumn(line, column);
    return u"line=" + IntToStr(line) + u", column=" + IntToStr(column);
}

} // namespace x
