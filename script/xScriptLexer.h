#pragma once
#include "base/xLexer.h"
#include "script/xScriptOperatorId.h"

#include <cstdint>
#include <string>

namespace x::script {

enum TokenKind : int32_t {
    tokenEnd = 0,
    tokenIdentifier = 1,
    tokenKeyword = 2,
    tokenReal = 3,
    tokenInt = 4,
    tokenBool = 5,
    tokenString = 6,
    tokenOperator = 7,
    tokenPunct = 8,
};

// Codes 1 to 3 belong to words the language once reserved and no longer knows.
enum Keyword : int32_t {
    keywordConst = 0,
    keywordIf = 4,
    keywordElse = 5,
    keywordGoto = 6,
    keywordNamespace = 7,
};

enum Punct : int32_t {
    punctOpenBrace = 0,
    punctCloseBrace = 1,
    punctSemicolon = 2,
    punctOpenParen = 3,
    punctCloseParen = 4,
    punctColon = 5,
};

// Cuts script text into tokens, one a call; the compiler reads the fields of the
// current token straight after each Next. Errors come from the base with line and
// column: "syntax error (line=L, column=C): message".
class Lexer : public LexerBase {
public:
    Lexer();

    void SetText(const std::u16string& text) override;
    // False, with the kind tokenEnd, once only blanks and comments remain.
    bool Next();

    static std::u16string KeywordText(int32_t code);
    static std::u16string OperatorText(int32_t code);
    static std::u16string PunctText(int32_t code);

    TokenKind kind = tokenEnd;
    std::u16string identifier;
    Keyword keyword = keywordConst;
    double realValue = 0;
    int32_t intValue = 0;
    bool boolValue = false;
    std::u16string literal;   // a string's text without escapes, or a number's source
    Punct punct = punctOpenBrace;
    OperatorId op = opConversion;

private:
    void SkipBlanksAndComments();
    void ReadWord();
    void ReadNumber();
    void ReadString();
    bool ReadOperator();
    bool ReadPunct();
};

// A text that, put between double quotes, reads back through Next as the text itself:
// a double quote and a backslash each get a backslash in front.
std::u16string EscapeScriptString(const std::u16string& text);

} // namespace x::script
