#pragma once
#include "base/xLexer.h"

namespace x {

// The scanner of value texts: numbers, booleans, words, quoted strings, lines and
// single characters, with blanks and comments ("//", "/* */", "<!-- -->") skipped
// before each. Failures throw through SyntaxError and leave the position on the
// offending unit.
class Parser : public LexerBase {
public:
    using LexerBase::LexerBase;

    void SkipSpaces();
    float ReadFloat();        // "floating point number expected"
    int32_t ReadInt();        // "number expected"
    uint32_t ReadUInt();      // "number expected"
    bool ReadBool();          // '0', '1' (one unit), "true" or "false" in any case
    void Expect(char16_t c);  // "'c' expected"
    bool ReadWord(std::u16string& word);     // letter or '_', then letters, digits, '_'
    void ReadQuoted(std::u16string& text, char16_t quote = u'"');
    // The units up to the next CR or LF, then every CR and LF after them. No blanks or
    // comments are skipped first; an empty line answers false and does not move.
    bool ReadLine(std::u16string& line);

    int32_t caseMode = 0;            // 1 lower-cases words
    bool lowerCaseStrings = false;   // in case mode 1, quoted strings and lines too
    bool slashComments = true;
    bool markupComments = true;
};

} // namespace x
