#pragma once
#include "base/xLexer.h"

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

// The operator codes index every module's operator table and travel in the byte code.
// The lexer gives "+" and "-" as opAdd and opSub; the compiler makes them opPlus and
// opMinus where they stand before an operand. 0 and 7 are no operator.
enum OperatorId : int32_t {
    opConversion = 1,
    opIncrement = 2,
    opDecrement = 3,
    opPlus = 4,
    opMinus = 5,
    opNot = 6,
    opEqual = 8,
    opNotEqual = 9,
    opLessEqual = 10,
    opGreaterEqual = 11,
    opLess = 12,
    opGreater = 13,
    opAssign = 14,
    opSubAssign = 15,
    opAddAssign = 16,
    opMulAssign = 17,
    opDivAssign = 18,
    opModAssign = 19,
    opOrAssign = 20,
    opAndAssign = 21,
    opXorAssign = 22,
    opPowAssign = 23,
    opAdd = 24,
    opSub = 25,
    opMul = 26,
    opDiv = 27,
    opMod = 28,
    opOr = 29,
    opAnd = 30,
    opXor = 31,
    opPow = 32,
    opComma = 33,
};

constexpr int32_t kOperatorCount = 34;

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
