/*
 * Reads typed values by moving current_ forward through a text that ends in a zero unit. The value
 * readers skip blanks and comments before their value and none after it, so the position rests
 * right behind what was read. ReadLine skips nothing first, so after another reader it returns the
 * rest of that same line.
 */
#include "base/xParser.h"

#include "base/xStr.h"
#include "platform/os/pfAsciiCase.h"

namespace x {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Needs no length check: the text's closing zero differs from the prefix's unit there and ends the
// loop before anything beyond it is read.
bool StartsWith(const char16_t* p, std::u16string_view prefix)
{
    for (char16_t c : prefix)
        if (*p++ != c)
            return false;
    return true;
}

// Only the text is lower-cased, so the word has to be passed in lower case.
bool StartsWithNoCase(const char16_t* p, std::u16string_view word)
{
    for (char16_t c : word) {
        if (pf::AsciiLower(*p++) != c)
            return false;
    }
    return true;
}

// Moves past the closing mark, or to the end of the text when there is none.
const char16_t* SkipPast(const char16_t* p, std::u16string_view close)
{
    for (; *p; ++p)
        if (StartsWith(p, close))
            return p + close.size();
    return p;
}

} // namespace

void Parser::SkipSpaces()
{
    for (;;) {
        const char16_t c = *current_;
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            ++current_;
        } else if (slashComments && c == u'/' && current_[1] == u'/') {
            // The line feed itself is left for the next turn of the loop, which takes it as a
            // blank.
            while (*current_ && *current_ != u'\n')
                ++current_;
        } else if (slashComments && c == u'/' && current_[1] == u'*') {
            // The search starts right after the "/*", so "/**/" is a whole comment.
            current_ = SkipPast(current_ + 2, u"*/");
        } else if (markupComments && StartsWith(current_, u"<!--")) {
            current_ = SkipPast(current_ + 4, u"-->");
        } else {
            return;
        }
    }
}

float Parser::ReadFloat()
{
    SkipSpaces();
    // A number has to start with a digit or a minus: .5 and +5 are refused, 0.5 is read.
    if (!IsDigit(*current_) && *current_ != u'-')
        SyntaxError(u"floating point number expected");
    return ParseFloat(&current_);
}

int32_t Parser::ReadInt()
{
    SkipSpaces();
    if (!IsDigit(*current_) && *current_ != u'-')
        SyntaxError(u"number expected");
    return ParseInt(&current_);
}

uint32_t Parser::ReadUInt()
{
    SkipSpaces();
    // A minus is refused here, so -1 is an error and not a large unsigned value.
    if (!IsDigit(*current_))
        SyntaxError(u"number expected");
    return ParseUInt(&current_);
}

bool Parser::ReadBool()
{
    SkipSpaces();
    // Takes a single unit: from "10" it answers true and leaves the 0 to be read next.
    if (*current_ == u'0' || *current_ == u'1')
        return *current_++ == u'1';
    if (StartsWithNoCase(current_, u"true")) {
        current_ += 4;
        return true;
    }
    if (StartsWithNoCase(current_, u"false")) {
        current_ += 5;
        return false;
    }
    SyntaxError(u"boolean constant expected");
    return false;
}

void Parser::Expect(char16_t c)
{
    SkipSpaces();
    if (*current_ != c)
        SyntaxError(std::u16string{u'\'', c} + u"' expected");
    ++current_;
}

bool Parser::ReadWord(std::u16string& word)
{
    SkipSpaces();
    word.clear();
    // The word was cleared before this test, so a false answer comes with an empty word and the
    // position on the unit that did not fit.
    if (!IsLetter(*current_) && *current_ != u'_')
        return false;
    const char16_t* begin = current_;
    while (IsLetter(*current_) || IsDigit(*current_) || *current_ == u'_')
        ++current_;
    word.assign(begin, current_);
    if (caseMode == 1)
        word = ToLower(word);
    return true;
}

void Parser::ReadQuoted(std::u16string& text, char16_t quote)
{
    Expect(quote);
    const char16_t* begin = current_;
    while (*current_ && *current_ != quote)
        ++current_;
    text.assign(begin, current_);
    // The loop stopped on the quote or at the end of the text, so this either takes the closing
    // quote or reports a missing one.
    Expect(quote);
    if (caseMode == 1 && lowerCaseStrings)
        text = ToLower(text);
}

bool Parser::ReadLine(std::u16string& line)
{
    const char16_t* begin = current_;
    const char16_t* end = begin;
    while (*end && *end != u'\r' && *end != u'\n')
        ++end;
    line.assign(begin, end);
    if (line.empty())
        return false;
    current_ = end;
    // Takes a whole run of line ends, so "a", two line feeds and "b" read as the lines a and b
    // with no empty one between.
    while (*current_ == u'\r' || *current_ == u'\n')
        ++current_;
    if (caseMode == 1 && lowerCaseStrings)
        line = ToLower(line);
    return true;
}

} // namespace x
