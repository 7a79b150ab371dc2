/*
 * Reads a preprocessed effect and splits it into a description of its parameters, techniques and
 * passes, and an HLSL text for the shader compiler. Lexer makes the tokens, SourceColumns moves
 * their columns back to the files as written, and Parser walks them in order, filling FxEffect. On
 * the way Parser edits its copy of the text: techniques are blanked and numeric parameters get
 * fixed registers, with replacements too long for their place held back until ApplyPending. A
 * mistake found on the way throws a Failure, which ParseEffect turns into one message and an empty
 * effect.
 */
#include "platform/fx/pfFxParser.h"

#include "platform/os/pfAsciiCase.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

namespace pf::fx {
namespace {

// ---------------------------------------------------------------------------------------
// Tables

struct TypeInfo {
    const char* name;
    D3DXPARAMETER_CLASS cls;
    D3DXPARAMETER_TYPE type;
};

// Looked up through FindByName, so case does not matter: `Texture2D` and `texture2D` give the same
// type.
const TypeInfo kObjectTypes[] = {
//    name            class          type
    { "string",       D3DXPC_OBJECT, D3DXPT_STRING },
    { "texture",      D3DXPC_OBJECT, D3DXPT_TEXTURE },
    { "texture1D",    D3DXPC_OBJECT, D3DXPT_TEXTURE1D },
    { "texture2D",    D3DXPC_OBJECT, D3DXPT_TEXTURE2D },
    { "texture3D",    D3DXPC_OBJECT, D3DXPT_TEXTURE3D },
    { "textureCUBE",  D3DXPC_OBJECT, D3DXPT_TEXTURECUBE },
    { "sampler",      D3DXPC_OBJECT, D3DXPT_SAMPLER },
    { "sampler1D",    D3DXPC_OBJECT, D3DXPT_SAMPLER1D },
    { "sampler2D",    D3DXPC_OBJECT, D3DXPT_SAMPLER2D },
    { "sampler3D",    D3DXPC_OBJECT, D3DXPT_SAMPLER3D },
    { "samplerCUBE",  D3DXPC_OBJECT, D3DXPT_SAMPLERCUBE },
};

struct ScalarInfo {
    const char* name;
    D3DXPARAMETER_TYPE type;
};

// TypeOf matches these as prefixes, with case, and reads what follows as dimensions: `int3` is
// `int` with 3 columns. Several names share a type, so the name as written cannot be told from the
// type.
const ScalarInfo kScalars[] = {
    { "bool", D3DXPT_BOOL }, { "int", D3DXPT_INT }, { "uint", D3DXPT_INT }, { "dword", D3DXPT_INT },
    { "float", D3DXPT_FLOAT }, { "half", D3DXPT_FLOAT }, { "double", D3DXPT_FLOAT },
};

struct TargetInfo {
    const char* name;
    uint32_t version;
};

// The lower half of the word holds the major and minor version, a byte each: vs_1_1 ends in 0101.
// ps_2_a and ps_2_b share one word, so a version does not lead back to a single name.
const TargetInfo kTargets[] = {
    { "vs_1_1", 0xFFFE0101 }, { "vs_2_0", 0xFFFE0200 }, { "vs_2_a", 0xFFFE0201 }, { "vs_2_sw", 0xFFFE02FF },
    { "vs_3_0", 0xFFFE0300 }, { "vs_3_sw", 0xFFFE03FF },
    { "ps_1_1", 0xFFFF0101 }, { "ps_1_2", 0xFFFF0102 }, { "ps_1_3", 0xFFFF0103 }, { "ps_1_4", 0xFFFF0104 },
    { "ps_2_0", 0xFFFF0200 }, { "ps_2_a", 0xFFFF0201 }, { "ps_2_b", 0xFFFF0201 }, { "ps_2_sw", 0xFFFF02FF },
    { "ps_3_0", 0xFFFF0300 }, { "ps_3_sw", 0xFFFF03FF },
};

// The names a state's value may be written with.
enum Domain { Bool, Int, Float, Blend, Compare, Cull, Fill, BlendOp, StencilOp, Filter, Address };

// A name has a meaning just within its domain: `None` is 1 for Cull but 0 for Filter, and `Zero`
// is 1 for Blend but 2 for StencilOp.
struct NamedValue {
    Domain domain;
    const char* name;
    uint32_t value;
};

// The numbers are those of the Direct3D 9 enumerations and go into the state unchanged. Int and
// Float have no rows, but StateValue lets an Int state use the two Bool names.
const NamedValue kValues[] = {
    { Blend, "Zero", 1 }, { Blend, "One", 2 }, { Blend, "SrcColor", 3 }, { Blend, "InvSrcColor", 4 },
    { Blend, "SrcAlpha", 5 }, { Blend, "InvSrcAlpha", 6 }, { Blend, "DestAlpha", 7 }, { Blend, "InvDestAlpha", 8 },
    { Blend, "DestColor", 9 }, { Blend, "InvDestColor", 10 }, { Blend, "SrcAlphaSat", 11 },
    { Compare, "Never", 1 }, { Compare, "Less", 2 }, { Compare, "Equal", 3 }, { Compare, "LessEqual", 4 },
    { Compare, "Greater", 5 }, { Compare, "NotEqual", 6 }, { Compare, "GreaterEqual", 7 }, { Compare, "Always", 8 },
    { Cull, "None", 1 }, { Cull, "CW", 2 }, { Cull, "CCW", 3 },
    { Fill, "Point", 1 }, { Fill, "Wireframe", 2 }, { Fill, "Solid", 3 },
    { BlendOp, "Add", 1 }, { BlendOp, "Subtract", 2 }, { BlendOp, "RevSubtract", 3 }, { BlendOp, "Min", 4 },
    { BlendOp, "Max", 5 },
    { StencilOp, "Keep", 1 }, { StencilOp, "Zero", 2 }, { StencilOp, "Replace", 3 }, { StencilOp, "IncrSat", 4 },
    { StencilOp, "DecrSat", 5 }, { StencilOp, "Invert", 6 }, { StencilOp, "Incr", 7 }, { StencilOp, "Decr", 8 },
    { Filter, "None", 0 }, { Filter, "Point", 1 }, { Filter, "Linear", 2 }, { Filter, "Anisotropic", 3 },
    { Address, "Wrap", 1 }, { Address, "Mirror", 2 }, { Address, "Clamp", 3 },
    { Bool, "true", 1 }, { Bool, "false", 0 },
};

struct StateInfo {
    const char* name;
    uint32_t state;
    Domain domain;
};

// A state that is not listed makes Pass fail. A new row needs the domain its value is read in,
// because StateValue picks the accepted names and the number format by it.
const StateInfo kRenderStates[] = {
//    name                      D3DRS   values
    { "ZEnable",                7,      Bool },
    { "FillMode",               8,      Fill },
    { "ZWriteEnable",           14,     Bool },
    { "AlphaTestEnable",        15,     Bool },
    { "SrcBlend",               19,     Blend },
    { "DestBlend",              20,     Blend },
    { "CullMode",               22,     Cull },
    { "ZFunc",                  23,     Compare },
    { "AlphaRef",               24,     Int },
    { "AlphaFunc",              25,     Compare },
    { "DitherEnable",           26,     Bool },
    { "AlphaBlendEnable",       27,     Bool },
    { "FogEnable",              28,     Bool },
    { "StencilEnable",          52,     Bool },
    { "StencilFail",            53,     StencilOp },
    { "StencilZFail",           54,     StencilOp },
    { "StencilPass",            55,     StencilOp },
    { "StencilFunc",            56,     Compare },
    { "StencilRef",             57,     Int },
    { "StencilMask",            58,     Int },
    { "StencilWriteMask",       59,     Int },
    { "Lighting",               137,    Bool },
    { "ColorWriteEnable",       168,    Int },
    { "BlendOp",                171,    BlendOp },
    { "ScissorTestEnable",      174,    Bool },
    { "SlopeScaleDepthBias",    175,    Float },
    { "TwoSidedStencilMode",    185,    Bool },
    { "CCW_StencilFail",        186,    StencilOp },
    { "CCW_StencilZFail",       187,    StencilOp },
    { "CCW_StencilPass",        188,    StencilOp },
    { "CCW_StencilFunc",        189,    Compare },
    { "DepthBias",              195,    Float },
};

// Used for sampler_state blocks and for states set directly in a pass. Pass looks in kRenderStates
// first, so a name listed in both tables would not reach this one there.
const StateInfo kSamplerStates[] = {
//    name                      D3DSAMP values
    { "AddressU",               1,      Address },
    { "AddressV",               2,      Address },
    { "AddressW",               3,      Address },
    { "MagFilter",              5,      Filter },
    { "MinFilter",              6,      Filter },
    { "MipFilter",              7,      Filter },
    { "MaxAnisotropy",          10,     Int },
};

// Compares without regard to ASCII case. Equal lengths are settled first, so the loop can index
// both texts.
bool SameText(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// Works on any of the tables above whose rows have a `name`. The first match wins; null means
// there is none.
template <class T, size_t N>
const T* FindByName(const T (&table)[N], const std::string& name)
{
    for (const T& entry : table)
        if (SameText(name, entry.name))
            return &entry;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Tokens

struct Token {
    enum Kind { End, Identifier, Number, String, Punct } kind = End;
    std::string text;      // the identifier, number or punctuation; a string's contents
    // Offsets into the preprocessed text, with `end` one past the token. They cover the quotes of
    // a string and the suffix of a number, which `text` leaves out. Edits of the HLSL go by these
    // offsets, never by line and column.
    size_t begin = 0, end = 0;
    // These serve messages alone. `file` is an index into Lexer::Files(), and `line` counts in
    // that file as the #line marks say, not in the preprocessed text.
    int file = 0, line = 1, column = 1;
};

// Thrown by Lexer and Parser alike. It carries the token instead of a finished message, because
// the file's name is known to ParseEffect and not to Parser.
struct Failure {
    Token at;
    std::string message;
};

// Good for one Run. It borrows the text, which must outlive it. The main file is entry 0 of the
// file list, and the list can still be read after a failure.
class Lexer {
public:
    Lexer(const std::string& text, const std::string& mainFile) : text_(text) { files_.push_back(mainFile); }

    // The result ends with an End token even for an empty text, which is what lets Parser look
    // ahead without checking bounds.
    std::vector<Token> Run()
    {
        std::vector<Token> tokens;
        lineStart_ = 0;
        bool atLineStart = true;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++pos_;
                ++line_;
                lineStart_ = pos_;
                atLineStart = true;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
                continue;
            }
            // A '#' opens a directive when nothing but white space stands before it on its line.
            // Elsewhere it becomes ordinary punctuation.
            if (c == '#' && atLineStart) {
                Directive();
                continue;
            }
            atLineStart = false;
            tokens.push_back(Next());
        }
        // The end of the text is reported where its last token ends.
        Token end = tokens.empty() ? Make(Token::End, pos_) : tokens.back();
        end.kind = Token::End;
        end.text.clear();
        // A last token of 3 characters at column 5 puts the end at column 5 + 3 = 8.
        end.column += int(end.end - end.begin);
        end.begin = end.end = pos_;
        tokens.push_back(end);
        return tokens;
    }
    const std::vector<std::string>& Files() const { return files_; }

private:
    Token Make(Token::Kind kind, size_t begin) const
    {
        Token t;
        t.kind = kind;
        t.begin = begin;
        t.file = file_;
        t.line = line_;
        t.column = int(begin - lineStart_) + 1;
        return t;
    }
    [[noreturn]] void Fail(size_t at, const std::string& message) const
    {
        throw Failure{Make(Token::End, at), message};
    }
    // "#line N" or "#line N "file"" or "#line N index", as the preprocessor writes them;
    // any other directive left in the text is an error.
    void Directive()
    {
        const size_t start = pos_;
        size_t end = text_.find('\n', pos_);
        if (end == std::string::npos)
            end = text_.size();
        const std::string line = text_.substr(pos_, end - pos_);
        pos_ = end;
        const char* p = line.c_str() + 1;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (std::strncmp(p, "pragma", 6) == 0)
            return;
        if (std::strncmp(p, "line", 4) != 0)
            Fail(start, "unexpected preprocessor directive");
        p += 4;
        char* after = nullptr;
        const long number = std::strtol(p, &after, 10);
        // `after == p` catches a mark without a number, and the upper bound keeps the value well
        // inside an int for the cast below.
        if (after == p || number < 0 || number > 100000000)
            Fail(start, "bad #line");
        p = after;
        while (*p == ' ')
            ++p;
        // A name seen before gets its old index back, so coming back from an include to the main
        // file gives 0 again and adds no second entry.
        if (*p == '"') {
            const char* close = std::strchr(p + 1, '"');
            const std::string name = close ? std::string(p + 1, close) : std::string(p + 1);
            int index = -1;
            for (size_t i = 0; i < files_.size(); ++i)
                if (files_[i] == name)
                    index = int(i);
            if (index < 0) {
                files_.push_back(name);
                index = int(files_.size() - 1);
            }
            file_ = index;
        } else if (std::isdigit(static_cast<unsigned char>(*p))) {
            // By number a mark can name the main file alone, as 0. Another number leaves the
            // current file as it is.
            const long index = std::strtol(p, nullptr, 10);
            file_ = index == 0 ? 0 : file_;
        }
        // The mark names the line that follows it.
        line_ = int(number) - 1;
    }
    // Expects pos_ at a character that is not white space and takes at least one character, which
    // is what brings Run to its end. The casts to unsigned char matter because the ctype calls are
    // undefined for negative values.
    Token Next()
    {
        const size_t begin = pos_;
        const char c = text_[pos_];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            Token t = Make(Token::Identifier, begin);
            while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            t.text = text_.substr(begin, pos_ - begin);
            t.end = pos_;
            return t;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && pos_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
            Token t = Make(Token::Number, begin);
            // Hexadecimal comes first, since its digits overlap with the exponent and suffix
            // letters: in `0x1EF` the E and F are digits and stay in the number.
            if (c == '0' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == 'x' || text_[pos_ + 1] == 'X')) {
                pos_ += 2;
                while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_])))
                    ++pos_;
            } else {
                while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
                    ++pos_;
                if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
                    // The exponent belongs to the number when a digit follows, with or without a
                    // sign: `1e-3` is one token, while in `2em` the number ends after the 2 and
                    // `em` is an identifier.
                    size_t q = pos_ + 1;
                    if (q < text_.size() && (text_[q] == '+' || text_[q] == '-'))
                        ++q;
                    if (q < text_.size() && std::isdigit(static_cast<unsigned char>(text_[q]))) {
                        pos_ = q;
                        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
                            ++pos_;
                    }
                }
            }
            t.text = text_.substr(begin, pos_ - begin);
            // The suffix counts towards `end` but not `text`: `1.5f` has the text "1.5" and spans
            // 4 characters. strchr also finds the closing zero of its list, hence the test for a
            // zero character.
            while (pos_ < text_.size() && std::strchr("fFhHlLuU", text_[pos_]) && text_[pos_] != '\0')
                ++pos_;
            t.end = pos_;
            return t;
        }
        if (c == '"') {
            Token t = Make(Token::String, begin);
            ++pos_;
            while (pos_ < text_.size() && text_[pos_] != '"') {
                if (text_[pos_] == '\n')
                    Fail(begin, "unterminated string");
                // After a backslash, n and t become a line break and a tab, and another character
                // stands for itself. An escaped quote therefore does not close the string.
                if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) {
                    ++pos_;
                    const char e = text_[pos_];
                    t.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    t.text += text_[pos_];
                }
                ++pos_;
            }
            if (pos_ >= text_.size())
                Fail(begin, "unterminated string");
            ++pos_;
            t.end = pos_;
            return t;
        }
        // Punctuation is one character at a time, so `<=` arrives as two tokens. Function bodies
        // are skipped by counting brackets, so they are not affected.
        Token t = Make(Token::Punct, begin);
        t.text = std::string(1, c);
        ++pos_;
        t.end = pos_;
        return t;
    }

    const std::string& text_;
    std::vector<std::string> files_;
    size_t pos_ = 0;
    size_t lineStart_ = 0;
    int line_ = 1;
    int file_ = 0;
};

// ---------------------------------------------------------------------------------------
// The reader

class Parser {
public:
    // Call Run, then ApplyPending, once each. The text and the effect are borrowed and must
    // outlive the parser.
    Parser(const std::string& text, std::vector<Token> tokens, FxEffect& effect)
        : text_(text), tokens_(std::move(tokens)), effect_(effect)
    {
        // The copy starts out equal to `text`, so token offsets fit both. Edits made while Run is
        // under way must keep its length, or later offsets would point to the wrong place.
        effect_.hlsl = text;
    }

    // Chooses by the first word of a statement and lets the branch take its own tokens. Order in
    // the effect matters: a technique or a sampler can refer just to what stands above it, because
    // the lookups see what has been read so far.
    void Run()
    {
        while (Peek().kind != Token::End) {
            const Token& t = Peek();
            if (t.kind == Token::Identifier && (t.text == "technique" || t.text == "Technique")) {
                // Taken before Technique moves on. Afterwards Previous() is the closing brace, so
                // the blanked span runs from the keyword through that brace.
                const size_t begin = t.begin;
                Technique();
                Blank(begin, Previous().end);
            } else if (t.kind == Token::Identifier && t.text == "struct") {
                Struct();
            } else if (t.kind == Token::Identifier && t.text == "typedef") {
                NamedStatement(false);
            } else if (t.kind == Token::Punct && t.text == ";") {
                ++at_;
            } else {
                Declaration();
            }
        }
        // Registers are counted across the whole effect, not for one stage, so a parameter has the
        // same number in the vertex and pixel shaders.
        effect_.registers = nextRegister_;
    }

private:
    const Token& Peek(size_t ahead = 0) const
    {
        // Past the end this gives the End token again. tokens_ does not change after construction,
        // so a reference from Peek or Take stays good after the parser moves on, and much of the
        // code below relies on that.
        const size_t i = std::min(at_ + ahead, tokens_.size() - 1);
        return tokens_[i];
    }
    const Token& Previous() const { return tokens_[at_ > 0 ? at_ - 1 : 0]; }
    const Token& Take()
    {
        // The End token is not passed: Take gives it again on the next call. A loop that waits for
        // some other token must therefore test for End or it would not finish.
        const Token& t = tokens_[at_];
        if (at_ + 1 < tokens_.size())
            ++at_;
        return t;
    }
    bool IsPunct(const char* p, size_t ahead = 0) const
    {
        return Peek(ahead).kind == Token::Punct && Peek(ahead).text == p;
    }
    bool Accept(const char* p)
    {
        if (!IsPunct(p))
            return false;
        Take();
        return true;
    }
    [[noreturn]] void Fail(const Token& at, const std::string& message) const { throw Failure{at, message}; }
    void Expect(const char* p)
    {
        if (!Accept(p))
            Fail(Peek(), std::string("'") + p + "' expected" + Found());
    }
    std::string Found() const
    {
        const Token& t = Peek();
        if (t.kind == Token::End)
            return " at the end of the file";
        if (t.kind == Token::String)
            return ", found a string";
        return ", found '" + t.text + "'";
    }
    std::string Identifier(const char* what)
    {
        if (Peek().kind != Token::Identifier)
            Fail(Peek(), std::string(what) + " expected" + Found());
        return Take().text;
    }

    // Replaces text the shader compiler must not see by blanks, keeping its line breaks.
    void Blank(size_t begin, size_t end)
    {
        // Works in place, so neither the length nor the number of lines changes, and offsets of
        // later tokens stay right.
        for (size_t i = begin; i < end && i < effect_.hlsl.size(); ++i)
            if (effect_.hlsl[i] != '\n')
                effect_.hlsl[i] = ' ';
    }
    // Moves past a function's parameter list, which the shader compiler reads as written.
    // A parameter with a type and no name is sound HLSL in a helper, but the compiler does
    // not survive one in a stage's entry: the first such one of the function is kept for
    // the technique that names it. Within one parameter, every identifier before its
    // ':' or '=' outside brackets is a qualifier, the type or the name.
    void FunctionParameters(const std::string& function)
    {
        // These do not count as the type or the name. `in float x` counts two identifiers, `float`
        // and `x`, and `in float` counts one.
        static const std::set<std::string> kQualifiers = {
            "in", "out", "inout", "uniform", "const", "row_major", "column_major", "linear", "centroid",
            "nointerpolation", "noperspective", "sample", "precise", "unsigned", "static"};
        const Token& open = Take();   // (
        // `count` is the number of commas passed, and `names` the identifiers of the current
        // parameter. Both serve the test at the next ',' or ')'.
        size_t count = 0, names = 0;
        const Token* first = nullptr;
        bool declarator = true;   // before the parameter's ':' or '='
        std::vector<const Token*> unnamed;
        for (int depth = 0;;) {
            const Token& t = Peek();
            if (t.kind == Token::End)
                Fail(open, "')' expected to close this one at the end of the file");
            const bool punct = t.kind == Token::Punct;
            if (punct && depth == 0 && (t.text == "," || t.text == ")")) {
                // `(void)` also has one identifier but declares no parameter. It is let through
                // when it is the whole list.
                const bool onlyVoid = t.text == ")" && count == 0 && names == 1 && first && first->text == "void";
                // One identifier is a type without a name: `float4 : COLOR` counts 1 and is kept,
                // `float4 c : COLOR` counts 2. An empty list counts 0.
                if (names == 1 && !onlyVoid)
                    unnamed.push_back(first);
                Take();
                if (t.text == ")")
                    break;
                ++count;
                names = 0;
                first = nullptr;
                declarator = true;
                continue;
            }
            // Angle brackets nest before the ':' or '=', as in a template type. In a default value
            // they are comparison signs, and counting them would spoil the depth.
            if (punct && (t.text == "(" || t.text == "[" || t.text == "{" || (declarator && t.text == "<")))
                ++depth;
            else if (punct && (t.text == ")" || t.text == "]" || t.text == "}" || (declarator && t.text == ">")))
                --depth;
            else if (punct && depth == 0 && (t.text == ":" || t.text == "="))
                declarator = false;
            else if (t.kind == Token::Identifier && depth == 0 && declarator && !kQualifiers.count(t.text)) {
                if (!first)
                    first = &t;
                ++names;
            }
            Take();
        }
        // Stored by name alone, so overloads share one entry and the first one found stays.
        if (!unnamed.empty() && !unnamedParameters_.count(function))
            unnamedParameters_.emplace(function, *unnamed.front());
    }

    // Moves past a balanced group that starts at an opening bracket.
    void SkipGroup()
    {
        // Counts the kind of bracket it starts with and leaves the others inside for the shader
        // compiler to match. A brace within a string is part of a String token and does not
        // disturb the count. A missing end is reported at the opening bracket, where the reader
        // can find it.
        const Token& open = Take();
        const char* close = open.text == "{" ? "}" : open.text == "(" ? ")" : open.text == "[" ? "]" : ">";
        int depth = 1;
        while (depth > 0) {
            const Token& t = Peek();
            if (t.kind == Token::End)
                Fail(open, std::string("'") + close + "' expected to close this one at the end of the file");
            if (t.kind == Token::Punct && t.text == open.text)
                ++depth;
            else if (t.kind == Token::Punct && t.text == close)
                --depth;
            Take();
        }
    }
    void SkipStatement()
    {
        while (!IsPunct(";")) {
            if (Peek().kind == Token::End)
                Fail(Peek(), "';' expected at the end of the file");
            if (IsPunct("{") || IsPunct("("))
                SkipGroup();
            else
                Take();
        }
        Take();
    }

    // -----------------------------------------------------------------------------------
    // Global names
    //
    // The shader compiler gives every global that is no parameter of ours nothing but
    // its own checks, and a name that comes back as a parameter of another kind (after a
    // type, a static or a struct of that name) takes it down. Each global name is
    // declared once here; functions alone may repeat theirs among themselves.

    void Declare(const Token& at, const std::string& name, bool function)
    {
        // The test works in both directions: a function fails after a parameter of its name, and a
        // parameter fails after such a function.
        const bool taken = function ? globals_.count(name) != 0
                                    : globals_.count(name) != 0 || functions_.count(name) != 0;
        if (taken)
            Fail(at, "'" + name + "' is declared twice");
        if (function)
            functions_.insert(name);
        else
            globals_.insert(name);
    }

    // "struct Name { ... };": the members are the shader compiler's; a variable of the
    // struct's type is no parameter this reader knows, and a struct without its ';' would
    // swallow the declaration after it.
    void Struct()
    {
        Take();   // struct
        // A struct without a name takes no global name.
        if (Peek().kind == Token::Identifier) {
            const Token& name = Take();
            Declare(name, name.text, false);
        }
        if (!IsPunct("{"))
            Fail(Peek(), "'{' expected" + Found());
        SkipGroup();
        // Also turns down a variable declared together with the struct, since a name would stand
        // where ';' is expected.
        Expect(";");
    }

    // A statement skipped whole (a typedef, a static global) whose declared names are
    // still taken: the identifier before each top-level ',', '=', '[', ':' or the ';'.
    void NamedStatement(bool firstIsType)
    {
        Take();   // typedef, or the static's type
        const Token* last = nullptr;
        // Trace of `static float a = 1, b;`: `float` is taken first, so `a` is declared at once
        // and the search stops. The comma starts it again with `named` false, `b` is remembered,
        // and the ';' declares it. In `typedef float4 Color;` the last identifier before the ';'
        // wins, so `Color` is declared and `float4` is not.
        bool named = firstIsType;   // the static's type was taken: the next identifier names
        bool seeking = true;
        while (!IsPunct(";")) {
            const Token& t = Peek();
            if (t.kind == Token::End)
                Fail(t, "';' expected at the end of the file");
            if (t.kind == Token::Punct && (t.text == "," || t.text == "=" || t.text == "[" || t.text == ":")) {
                if (seeking && last)
                    Declare(*last, last->text, false);
                // The search rests after '=', '[' or ':', so identifiers in a value or an array
                // size are not taken for names. A comma starts it again.
                seeking = t.text == ",";
                last = nullptr;
                named = false;
            }
            // Commas within braces or parentheses separate values, not declared names, so the
            // group is passed as a whole.
            if (IsPunct("{") || IsPunct("(")) {
                SkipGroup();
                continue;
            }
            if (t.kind == Token::Identifier && seeking) {
                last = &t;
                if (named) {
                    Declare(t, t.text, false);
                    seeking = false;
                    last = nullptr;
                }
            }
            Take();
        }
        if (seeking && last)
            Declare(*last, last->text, false);
        Take();
    }

    // -----------------------------------------------------------------------------------
    // Types

    struct Type {
        D3DXPARAMETER_CLASS cls = D3DXPC_SCALAR;
        D3DXPARAMETER_TYPE type = D3DXPT_VOID;
        uint32_t rows = 1, columns = 1;
        // False is how TypeOf reports a name it does not know; the other fields then mean nothing.
        bool known = false;
    };

    // Reads what follows a scalar's name. An empty rest gives 1 by 1, "3" gives 1 row of 3
    // columns, and "4x3" gives 4 rows, 3 columns and sets `matrix`. Digits outside 1 to 4, and
    // other forms such as "4x", answer false and leave rows and columns alone.
    static bool ParseDimensions(const std::string& rest, uint32_t& rows, uint32_t& columns, bool& matrix)
    {
        matrix = false;
        if (rest.empty()) {
            rows = columns = 1;
            return true;
        }
        if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
            rows = 1;
            columns = uint32_t(rest[0] - '0');
            return true;
        }
        if (rest.size() == 3 && rest[0] >= '1' && rest[0] <= '4' && rest[1] == 'x' && rest[2] >= '1' &&
            rest[2] <= '4') {
            rows = uint32_t(rest[0] - '0');
            columns = uint32_t(rest[2] - '0');
            matrix = true;
            return true;
        }
        return false;
    }

    // Tries the object types, then the bare words `vector` and `matrix`, then a scalar with
    // dimensions. Object names match without regard to case, the numeric ones exactly, so `Float4`
    // is unknown. So are the names of structs and typedefs.
    Type TypeOf(const std::string& name, bool rowMajor) const
    {
        Type t;
        if (const TypeInfo* object = FindByName(kObjectTypes, name)) {
            t.cls = object->cls;
            t.type = object->type;
            // Objects have no cells, and the zeros say so. Code that multiplies rows by columns
            // has to deal with objects first.
            t.rows = t.columns = 0;
            t.known = true;
            return t;
        }
        if (name == "vector") {
            t.cls = D3DXPC_VECTOR;
            t.type = D3DXPT_FLOAT;
            t.columns = 4;
            t.known = true;
            return t;
        }
        if (name == "matrix") {
            t.cls = rowMajor ? D3DXPC_MATRIX_ROWS : D3DXPC_MATRIX_COLUMNS;
            t.type = D3DXPT_FLOAT;
            t.rows = t.columns = 4;
            t.known = true;
            return t;
        }
        for (const ScalarInfo& scalar : kScalars) {
            const size_t n = std::strlen(scalar.name);
            if (name.compare(0, n, scalar.name) != 0)
                continue;
            bool matrix = false;
            // A name that merely starts like a scalar goes on to the next row: `integer` begins
            // with `int`, but "eger" is no dimension, so the name ends up unknown.
            if (!ParseDimensions(name.substr(n), t.rows, t.columns, matrix))
                continue;
            t.type = scalar.type;
            // The class follows the spelling, not the size: `float1` is a vector and `float` a
            // scalar, though both are 1 by 1. In the same way `float1x1` is a matrix.
            t.cls = matrix ? (rowMajor ? D3DXPC_MATRIX_ROWS : D3DXPC_MATRIX_COLUMNS)
                           : name.size() > n ? D3DXPC_VECTOR : D3DXPC_SCALAR;
            t.known = true;
            return t;
        }
        return t;
    }

    // The type as the shader compiler gets it: numbers live in float registers, as they
    // do in Direct3D 9's shader models.
    static std::string RegisterType(const Type& t)
    {
        // Bools and ints become floats as well: `int3` is written as `float3`, while FxParameter
        // keeps D3DXPT_INT. Object types must not come here, as they have no dimensions to write.
        if (t.cls == D3DXPC_SCALAR)
            return "float";
        if (t.cls == D3DXPC_VECTOR)
            return "float" + std::to_string(t.columns);
        return std::string(t.cls == D3DXPC_MATRIX_ROWS ? "row_major " : "") + "float" + std::to_string(t.rows) +
               "x" + std::to_string(t.columns);
    }

    // -----------------------------------------------------------------------------------
    // Values

    // Numbers of a value: a number, true or false, a constructor such as float4(...), or
    // a list in braces; each may be nested.
    void Numbers(std::vector<double>& out, int depth = 0)
    {
        // Limits the recursion, so that a long run of brackets or signs cannot use up the stack.
        // Values are added flat, in reading order: `{float2(1, 2), -3}` gives 1, 2, -3. The caller
        // checks how many there are.
        if (depth > 16)
            Fail(Peek(), "initializer nested too deeply");
        // Tested on entry, so an endless list is stopped while it is being read. 16 is the number
        // of cells in a 4 by 4 matrix, the largest element there is.
        if (out.size() > kMaxElements * 16)
            Fail(Peek(), "initializer too long");
        const Token& t = Peek();
        if (t.kind == Token::Punct && t.text == "{") {
            Take();
            // The closing brace is tested before a value is read, so a comma may stand right
            // before it, as in `{1, 2,}`.
            while (!IsPunct("}")) {
                Numbers(out, depth + 1);
                if (!Accept(","))
                    break;
            }
            Expect("}");
            return;
        }
        if (t.kind == Token::Punct && (t.text == "-" || t.text == "+")) {
            Take();
            // A sign applies to the whole operand: in `-float2(1, 2)` both values turn negative,
            // and those added before `first` keep theirs.
            const size_t first = out.size();
            Numbers(out, depth + 1);
            if (t.text == "-")
                for (size_t i = first; i < out.size(); ++i)
                    out[i] = -out[i];
            return;
        }
        if (t.kind == Token::Number) {
            Take();
            // The conversions set errno on failure but do not clear it on success, so an older
            // ERANGE would condemn a good number.
            errno = 0;
            const double value = t.text.size() > 1 && (t.text[1] == 'x' || t.text[1] == 'X')
                                     ? double(std::strtoull(t.text.c_str(), nullptr, 16))
                                     : std::strtod(t.text.c_str(), nullptr);
            if (!std::isfinite(value) || errno == ERANGE)
                Fail(t, "number out of range");
            out.push_back(value);
            return;
        }
        if (t.kind == Token::Identifier && (t.text == "true" || t.text == "TRUE" || t.text == "false" || t.text == "FALSE")) {
            Take();
            out.push_back(t.text == "true" || t.text == "TRUE" ? 1 : 0);
            return;
        }
        // A type name counts as a constructor when '(' follows; the two Take calls pass the name
        // and that bracket. A bare type name falls through to the error.
        if (t.kind == Token::Identifier && TypeOf(t.text, false).known && IsPunct("(", 1)) {
            Take();
            Take();
            while (!IsPunct(")")) {
                Numbers(out, depth + 1);
                if (!Accept(","))
                    break;
            }
            Expect(")");
            return;
        }
        Fail(t, "constant value expected" + Found());
    }

    void Annotations(std::vector<FxAnnotation>& out)
    {
        // Without a '<' nothing is read and `out` stays as it is, so callers need not look ahead.
        if (!Accept("<"))
            return;
        while (!IsPunct(">")) {
            if (Peek().kind == Token::End)
                Fail(Peek(), "'>' expected at the end of the file");
            FxAnnotation a;
            const Token& typeToken = Peek();
            const std::string typeName = Identifier("annotation type");
            const Type t = TypeOf(typeName, false);
            // A string is the one object type accepted. Textures and samplers fail here, although
            // TypeOf knows them.
            if (!t.known || (t.cls == D3DXPC_OBJECT && t.type != D3DXPT_STRING))
                Fail(typeToken, "unknown annotation type '" + typeName + "'");
            a.cls = t.cls;
            a.type = t.type;
            a.rows = t.rows;
            a.columns = t.columns;
            a.name = Identifier("annotation name");
            Expect("=");
            if (a.type == D3DXPT_STRING) {
                if (Peek().kind != Token::String)
                    Fail(Peek(), "string expected" + Found());
                a.text = Take().text;
            } else {
                const Token& at = Peek();
                Numbers(a.numbers);
                // The values must fill the type exactly: a `float3` annotation needs 3, and a
                // single number is not spread over the rest.
                if (a.numbers.size() != size_t(a.rows) * a.columns)
                    Fail(at, "annotation '" + a.name + "' needs " + std::to_string(a.rows * a.columns) + " values");
            }
            Expect(";");
            out.push_back(std::move(a));
        }
        Expect(">");
    }

    // -----------------------------------------------------------------------------------
    // States

    uint32_t StateValue(Domain domain)
    {
        const Token& t = Peek();
        // Values are fixed when the effect is read. A bracket here would begin an expression or a
        // parameter's name, which has no value yet.
        if (t.kind == Token::Punct && (t.text == "<" || t.text == "("))
            Fail(t, "states set from expressions are not supported");
        if (domain == Float) {
            std::vector<double> numbers;
            Numbers(numbers);
            if (numbers.size() != 1)
                Fail(t, "one number expected");
            // The state takes a 32-bit word, so the float's bits are copied, not converted: 1.0
            // becomes 0x3F800000.
            const float f = float(numbers[0]);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            return bits;
        }
        if (t.kind == Token::Number || (t.kind == Token::Punct && t.text == "-")) {
            std::vector<double> numbers;
            Numbers(numbers);
            // The range joins signed and unsigned 32-bit numbers, so `-1` and `0xFFFFFFFF` both
            // end as 0xFFFFFFFF. The detour through int64_t is needed because converting a
            // negative double straight to an unsigned type is undefined.
            if (numbers.size() != 1 || numbers[0] != std::floor(numbers[0]) || numbers[0] < -2147483648.0 ||
                numbers[0] > 4294967295.0)
                Fail(t, "a whole number expected");
            return uint32_t(int64_t(numbers[0]));
        }
        if (t.kind == Token::Identifier) {
            for (const NamedValue& v : kValues)
                if ((v.domain == domain || v.domain == Bool) && SameText(t.text, v.name)) {
                    // `true` and `false` serve Bool and Int states. With another domain the search
                    // goes on and ends in the error, as for `CullMode = true`.
                    if (v.domain == Bool && domain != Bool && domain != Int)
                        continue;
                    Take();
                    return v.value;
                }
        }
        Fail(t, "unknown value" + Found());
    }

    // The name of a texture or sampler parameter, written as <t>, (t) or t.
    std::string Reference()
    {
        if (Accept("<")) {
            std::string name = Identifier("parameter name");
            Expect(">");
            return name;
        }
        if (Accept("(")) {
            std::string name = Identifier("parameter name");
            Expect(")");
            return name;
        }
        return Identifier("parameter name");
    }

    uint32_t StageIndex()
    {
        // Without an index the stage is 0, so `Texture = <t>` and `Texture[0] = <t>` mean the
        // same.
        if (!Accept("["))
            return 0;
        const Token& t = Peek();
        if (t.kind != Token::Number)
            Fail(t, "stage number expected" + Found());
        Take();
        const long stage = std::strtol(t.text.c_str(), nullptr, 10);
        // Stages 0 to 15 pass.
        if (stage < 0 || stage > 15)
            Fail(t, "stage number out of range");
        Expect("]");
        return uint32_t(stage);
    }

    // Finds just the parameters declared above the current place. Use the pointer at once: adding
    // another parameter may move the ones already stored.
    const FxParameter* FindParameter(const std::string& name) const
    {
        for (const FxParameter& p : effect_.parameters)
            if (p.name == name)
                return &p;
        return nullptr;
    }

    void SamplerBlock(std::vector<FxState>& states)
    {
        Expect("{");
        while (!IsPunct("}")) {
            const Token& key = Peek();
            const std::string name = Identifier("sampler state");
            Expect("=");
            FxState s;
            if (SameText(name, "Texture")) {
                s.kind = FxState::Texture;
                const Token& at = Peek();
                s.reference = Reference();
                const FxParameter* p = FindParameter(s.reference);
                // Relies on the order of D3DXPARAMETER_TYPE, where 5 to 9 are the texture types.
                // The texture must be declared before the sampler that names it, or it is not
                // found.
                if (!p || p->type < D3DXPT_TEXTURE || p->type > D3DXPT_TEXTURECUBE)
                    Fail(at, "'" + s.reference + "' is not a texture");
            } else if (const StateInfo* info = FindByName(kSamplerStates, name)) {
                s.kind = FxState::Sampler;
                s.state = info->state;
                s.value = StateValue(info->domain);
            } else {
                Fail(key, "unsupported sampler state '" + name + "'");
            }
            Expect(";");
            states.push_back(std::move(s));
        }
        Expect("}");
    }

    // Fills `call` from `compile <target> <function>()` or empties it for NULL. `vertex` says
    // which side of the pass is being set, so the target can be checked against it.
    void ShaderAssignment(FxShaderCall& call, bool vertex)
    {
        const Token& t = Peek();
        if (t.kind == Token::Identifier && (t.text == "NULL" || t.text == "null")) {
            Take();
            call = FxShaderCall{};
            return;
        }
        if (t.kind == Token::Identifier && (t.text == "asm" || t.text == "ASM"))
            Fail(t, "assembly shaders are not supported");
        if (!(t.kind == Token::Identifier && t.text == "compile"))
            Fail(t, "'compile' expected" + Found());
        Take();
        const Token& target = Peek();
        call.target = Identifier("compile target");
        call.version = TargetVersion(call.target);
        // 0 stands for an unknown target. The second test compares stages: with `VertexShader =
        // compile ps_2_0` the upper half is 0xFFFF, so the target is refused.
        if (call.version == 0 || ((call.version >> 16) == 0xFFFE) != vertex)
            Fail(target, "unknown " + std::string(vertex ? "vertex" : "pixel") + " shader target '" + call.target + "'");
        const Token& function = Peek();
        call.function = Identifier("function name");
        // Checked here so that a misspelt entry function is reported at its place in the effect,
        // before a shader is compiled.
        if (!functions_.count(call.function))
            Fail(function, "no function '" + call.function + "' before the technique");
        // The error points at the parameter itself, which may stand far above this technique or in
        // another file.
        if (auto unnamed = unnamedParameters_.find(call.function); unnamed != unnamedParameters_.end())
            Fail(unnamed->second, "a parameter of '" + call.function + "' has no name");
        Expect("(");
        if (!IsPunct(")"))
            Fail(Peek(), "arguments to compile targets are not supported");
        Expect(")");
    }

    // Textures, samplers and states are appended to pass.states in the order they are written. The
    // shaders have fields of their own, so a second assignment to the same one replaces the first.
    void Pass(FxPass& pass)
    {
        Take();   // pass
        if (Peek().kind == Token::Identifier)
            pass.name = Take().text;
        Annotations(pass.annotations);
        Expect("{");
        while (!IsPunct("}")) {
            const Token& key = Peek();
            const std::string name = Identifier("state name");
            const uint32_t stage = StageIndex();
            Expect("=");
            if (SameText(name, "VertexShader")) {
                ShaderAssignment(pass.vertex, true);
                // Set after the call, because NULL overwrites the whole struct and would clear the
                // flag. With it, `VertexShader = NULL` differs from a pass that does not mention
                // the shader.
                pass.vertex.assigned = true;
            } else if (SameText(name, "PixelShader")) {
                ShaderAssignment(pass.pixel, false);
                pass.pixel.assigned = true;
            } else if (SameText(name, "Texture")) {
                FxState s;
                s.kind = FxState::Texture;
                s.stage = stage;
                const Token& at = Peek();
                s.reference = Reference();
                const FxParameter* p = FindParameter(s.reference);
                if (!p || p->type < D3DXPT_TEXTURE || p->type > D3DXPT_TEXTURECUBE)
                    Fail(at, "'" + s.reference + "' is not a texture");
                pass.states.push_back(std::move(s));
            } else if (SameText(name, "Sampler")) {
                FxState s;
                // Refers to a whole sampler parameter with its block of states, where
                // FxState::Sampler carries a single state number and value.
                s.kind = FxState::SamplerObject;
                s.stage = stage;
                const Token& at = Peek();
                s.reference = Reference();
                const FxParameter* p = FindParameter(s.reference);
                if (!p || p->type < D3DXPT_SAMPLER || p->type > D3DXPT_SAMPLERCUBE)
                    Fail(at, "'" + s.reference + "' is not a sampler");
                pass.states.push_back(std::move(s));
            } else if (const StateInfo* info = FindByName(kRenderStates, name)) {
                FxState s;
                s.kind = FxState::Render;
                s.state = info->state;
                s.value = StateValue(info->domain);
                pass.states.push_back(std::move(s));
            } else if (const StateInfo* sampler = FindByName(kSamplerStates, name)) {
                FxState s;
                s.kind = FxState::Sampler;
                s.state = sampler->state;
                s.stage = stage;
                s.value = StateValue(sampler->domain);
                pass.states.push_back(std::move(s));
            } else {
                Fail(key, "unsupported state '" + name + "'");
            }
            Expect(";");
        }
        Expect("}");
    }

    // The name is optional and stays empty when left out. The technique joins the effect after its
    // closing brace, complete with its passes.
    void Technique()
    {
        Take();   // technique
        FxTechnique technique;
        if (Peek().kind == Token::Identifier)
            technique.name = Take().text;
        Annotations(technique.annotations);
        Expect("{");
        while (!IsPunct("}")) {
            if (!(Peek().kind == Token::Identifier && (Peek().text == "pass" || Peek().text == "Pass")))
                Fail(Peek(), "'pass' expected" + Found());
            FxPass pass;
            Pass(pass);
            technique.passes.push_back(std::move(pass));
        }
        Expect("}");
        effect_.techniques.push_back(std::move(technique));
    }

    // -----------------------------------------------------------------------------------
    // Declarations

    void Declaration()
    {
        // Both mark the start with its modifiers: the text offset for the replacement at the end,
        // the token index for going back in the static case.
        const size_t begin = Peek().begin;
        const size_t first = at_;
        bool isStatic = false, shared = false, rowMajor = false;
        // Modifiers may come in any order, and the first word that is not one is taken as the
        // type. `column_major` changes nothing, since matrices are by columns unless `row_major`
        // is given.
        while (Peek().kind == Token::Identifier) {
            const std::string& w = Peek().text;
            if (w == "static")
                isStatic = true;
            else if (w == "shared")
                shared = true;
            else if (w == "row_major")
                rowMajor = true;
            else if (w != "uniform" && w != "extern" && w != "const" && w != "volatile" && w != "column_major" &&
                     w != "inline")
                break;
            Take();
        }
        const Token& typeToken = Peek();
        if (typeToken.kind != Token::Identifier)
            Fail(typeToken, "declaration expected" + Found());
        const std::string typeName = Take().text;
        if (IsPunct("<"))
            Fail(Peek(), "template types are not supported");
        const Token& nameToken = Peek();
        if (nameToken.kind != Token::Identifier)
            Fail(nameToken, "name expected" + Found());
        // A '(' after the name tells a function from a variable. This comes before the test for
        // `static`, so a static function is read as a function, and before the type check, so a
        // function may return a struct.
        if (IsPunct("(", 1)) {
            // A function: the shader compiler reads it as written.
            const Token& name = Take();
            Declare(name, name.text, true);
            FunctionParameters(name.text);
            if (Accept(":"))
                Identifier("semantic");
            if (IsPunct("{"))
                SkipGroup();
            else
                Expect(";");
            return;
        }
        if (isStatic) {
            // Back to the type: the names after it are taken, the rest is the compiler's.
            at_ = first;
            // Compares addresses and not text, so it stops at the very token read as the type.
            // NamedStatement then takes that token and expects the first name next.
            while (Peek().kind == Token::Identifier && &Peek() != &typeToken)
                Take();
            NamedStatement(true);
            return;
        }
        const Type type = TypeOf(typeName, rowMajor);
        if (!type.known)
            Fail(typeToken, "unknown parameter type '" + typeName + "'");
        // Gathers the new text for one statement: with the first register free, `float a, b[2];`
        // becomes `float a : register(c0);float b[2] : register(c1);`.
        std::string registerText;
        for (;;) {
            FxParameter p;
            p.cls = type.cls;
            p.type = type.type;
            p.rows = type.rows;
            p.columns = type.columns;
            p.shared = shared;
            const Token& name = Peek();
            p.name = Identifier("parameter name");
            if (FindParameter(p.name))
                Fail(name, "'" + p.name + "' is declared twice");
            Declare(name, p.name, false);
            if (Accept("[")) {
                const Token& count = Peek();
                if (count.kind != Token::Number)
                    Fail(count, "array size expected" + Found());
                Take();
                const long n = std::strtol(count.text.c_str(), nullptr, 10);
                // The size must be a plain number by now; macros were expanded by the
                // preprocessor.
                if (n < 1 || n > long(kMaxElements))
                    Fail(count, "array size out of range");
                // `a[1]` is an array of one element and is kept apart from a plain `a`, so code
                // that needs a count uses max(1, elements).
                p.elements = uint32_t(n);
                Expect("]");
            }
            if (Accept(":")) {
                const Token& s = Peek();
                p.semantic = Identifier("semantic");
                // Registers are handed out in order below, and one chosen in the effect could
                // collide with them.
                if (p.semantic == "register")
                    Fail(s, "register bindings are not supported");
            }
            Annotations(p.annotations);
            if (Accept("=")) {
                const Token& at = Peek();
                if (p.type == D3DXPT_STRING) {
                    if (Peek().kind != Token::String)
                        Fail(Peek(), "string expected" + Found());
                    p.text = Take().text;
                } else if (p.type >= D3DXPT_SAMPLER && p.type <= D3DXPT_SAMPLERCUBE) {
                    if (!(Peek().kind == Token::Identifier && SameText(Peek().text, "sampler_state")))
                        Fail(Peek(), "'sampler_state' expected" + Found());
                    Take();
                    SamplerBlock(p.samplerStates);
                } else if (p.cls == D3DXPC_OBJECT) {
                    Fail(at, "textures take no initial value");
                } else {
                    Numbers(p.initial);
                    // Every cell must be given: `float4x4 m[2]` needs 4 * 4 * 2 = 32 values. A
                    // parameter that is no array counts as one element.
                    const size_t needed = size_t(p.rows) * p.columns * std::max(1u, p.elements);
                    if (p.initial.size() != needed)
                        Fail(at, "'" + p.name + "' needs " + std::to_string(needed) + " values, not " +
                                     std::to_string(p.initial.size()));
                }
            }
            if (p.cls != D3DXPC_OBJECT) {
                // A register holds one column of a column-major matrix or one row of a row-major
                // one. `float4x3` takes 3 registers, the same with `row_major` takes 4, and an
                // array of 5 of the first takes 15. A scalar or vector takes a whole register for
                // each element.
                const uint32_t each = p.cls == D3DXPC_MATRIX_COLUMNS ? p.columns
                                      : p.cls == D3DXPC_MATRIX_ROWS  ? p.rows
                                                                     : 1;
                p.registers = each * std::max(1u, p.elements);
                if (nextRegister_ + p.registers > kMaxRegisters)
                    Fail(name, "more than " + std::to_string(kMaxRegisters) + " constant registers");
                // The same number goes into the parameter and, as register(cN), into the HLSL. The
                // two must agree, or values would be written to a register the shader does not
                // read for that parameter.
                p.firstRegister = int(nextRegister_);
                nextRegister_ += p.registers;
                registerText += RegisterType(type) + " " + p.name +
                                (p.elements ? "[" + std::to_string(p.elements) + "]" : "") + " : register(c" +
                                std::to_string(p.firstRegister) + ");";
            } else if (p.type >= D3DXPT_SAMPLER && p.type <= D3DXPT_SAMPLERCUBE) {
                // A sampler keeps its type as written and loses its sampler_state block, which is
                // not for the shader compiler. Textures and strings add no text, so their
                // declarations vanish from the HLSL.
                registerText += typeName + " " + p.name + ";";
            }
            effect_.parameters.push_back(std::move(p));
            if (Accept(","))
                continue;
            Expect(";");
            break;
        }
        // Previous() is the ';' just taken, so the span covers the whole statement with its
        // annotations and initial values.
        const size_t end = Previous().end;
        // The declaration becomes its register form, on the same lines.
        Blank(begin, end);
        // A text that fits goes in now and leaves the length as it was. A longer one would shift
        // the offsets of tokens still to be read, so it waits: `float a;` has 8 characters, `float
        // a : register(c0);` has 23.
        if (registerText.size() > end - begin)
            pending_.push_back({begin, end, registerText});
        else
            effect_.hlsl.replace(begin, registerText.size(), registerText);
    }

public:
    // Declarations whose register form is longer than what they replace go in last, from
    // the back, so that earlier offsets stay right.
    void ApplyPending()
    {
        for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
            const size_t length = it->end - it->begin;
            std::string lines;
            // The old line breaks are counted in text_, which is not edited, and put after the new
            // text, so that the lines below keep their numbers.
            for (size_t i = it->begin; i < it->end; ++i)
                if (text_[i] == '\n')
                    lines += '\n';
            effect_.hlsl.replace(it->begin, length, it->text + lines);
        }
    }

private:
    // Offsets into the text as it was given. Entries are added in reading order and do not
    // overlap, which is what replacing from the back depends on.
    struct Pending {
        size_t begin, end;
        std::string text;
    };

    const std::string& text_;
    std::vector<Token> tokens_;
    FxEffect& effect_;
    size_t at_ = 0;
    uint32_t nextRegister_ = 0;
    std::vector<Pending> pending_;
    std::set<std::string> functions_;
    std::map<std::string, Token> unnamedParameters_;   // by function: the first without a name
    std::set<std::string> globals_;   // parameters, statics, structs and typedefs
};

} // namespace

// Matches with case, unlike the state names: `VS_2_0` gives 0. No row has the version 0, so it can
// stand for an unknown target.
uint32_t TargetVersion(const std::string& target)
{
    for (const TargetInfo& t : kTargets)
        if (target == t.name)
            return t.version;
    return 0;
}

// The preprocessor spaces tokens its own way; each token is found again, in order, on its
// line of the file as written. A token that is not there (a macro's) keeps its column.
void SourceColumns(std::vector<Token>& tokens, const std::string& text, const std::vector<std::string>& files,
                   const std::map<std::string, std::string>& sources)
{
    std::map<int, std::vector<size_t>> lineStarts;   // of each file, found once
    int file = -1, line = -1;
    std::string_view original;
    size_t cursor = 0;
    for (Token& t : tokens) {
        if (t.file != file || t.line != line) {
            file = t.file;
            line = t.line;
            cursor = 0;
            original = {};
            // Without a recorded source for the file, `original` stays empty, nothing is found in
            // it, and the tokens keep the columns they have.
            auto found = file >= 0 && size_t(file) < files.size() ? sources.find(files[size_t(file)]) : sources.end();
            if (found != sources.end()) {
                const std::string& s = found->second;
                std::vector<size_t>& starts = lineStarts[file];
                if (starts.empty()) {
                    starts.push_back(0);
                    for (size_t i = 0; i < s.size(); ++i)
                        if (s[i] == '\n')
                            starts.push_back(i + 1);
                }
                if (line >= 1 && size_t(line) <= starts.size()) {
                    const size_t start = starts[size_t(line) - 1];
                    const size_t stop = size_t(line) < starts.size() ? starts[size_t(line)] : s.size();
                    original = std::string_view(s).substr(start, stop - start);
                }
            }
        }
        const size_t length = t.end - t.begin;
        if (t.kind == Token::End) {
            // The end token has the file and line of the last real token, so the cursor stands
            // just past the last token found there. At 0 nothing was found, and the column stays.
            if (cursor > 0)
                t.column = int(cursor) + 1;
            continue;
        }
        // Searching from the cursor keeps repeated tokens apart: in `a + a` the second `a` is
        // found at offset 4, column 5, not at the first one. A token that is not found leaves the
        // cursor alone, so those after it can still be placed.
        const size_t at = original.find(std::string_view(text).substr(t.begin, length), cursor);
        if (at == std::string_view::npos)
            continue;
        t.column = int(at) + 1;
        cursor = at + length;
    }
}

bool ParseEffect(const std::string& text, const std::string& file, FxEffect& effect, std::string& error,
                 const std::map<std::string, std::string>* sources)
{
    // Cleared at the start so that nothing of an earlier effect mixes in, and again on failure so
    // that the caller does not get a half-read one.
    effect = FxEffect{};
    // Made outside the try, because the handler needs its list of files to name the place of an
    // error.
    Lexer lexer(text, file);
    try {
        std::vector<Token> tokens = lexer.Run();
        // Must come before the parser takes the tokens, since its failures carry copies of them.
        // An error of the lexer itself keeps the column of the preprocessed text.
        if (sources)
            SourceColumns(tokens, text, lexer.Files(), *sources);
        Parser parser(text, std::move(tokens), effect);
        parser.Run();
        // Comes last, because the token offsets no longer fit the HLSL once its length changes.
        parser.ApplyPending();
        return true;
    } catch (const Failure& failure) {
        const std::vector<std::string>& files = lexer.Files();
        const std::string& name = failure.at.file >= 0 && size_t(failure.at.file) < files.size()
                                      ? files[size_t(failure.at.file)]
                                      : file;
        // Gives, for example, "a.fx(12,5): error: ';' expected, found 'x'". `error` is left
        // untouched on success.
        error = name + "(" + std::to_string(failure.at.line) + "," + std::to_string(failure.at.column) +
                "): error: " + failure.message;
        effect = FxEffect{};
        return false;
    }
}

} // namespace pf::fx
