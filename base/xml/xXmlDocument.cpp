#include "base/xml/xXmlDocument.h"

#include "base/xException.h"
#include "base/xStr.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace x::xml {

namespace {

constexpr bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
constexpr bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Names are scanned unit by unit over the whole document: one look-up each.
constexpr unsigned char kStartsName = 1;
constexpr unsigned char kInName = 2;
struct NameUnits {
    unsigned char kind[128] = {};
    constexpr NameUnits()
    {
        for (char16_t c = 0; c < 128; ++c) {
            const bool start = IsLetter(c) || c == u'_' || c == u':';
            kind[c] = static_cast<unsigned char>((start ? kStartsName : 0) |
                                                ((start || IsDigit(c) || c == u'-' || c == u'.') ? kInName : 0));
        }
    }
};
constexpr NameUnits kNameUnits;

bool IsNameStart(char16_t c) { return c < 128 && (kNameUnits.kind[c] & kStartsName) != 0; }
bool IsNameUnit(char16_t c) { return c < 128 && (kNameUnits.kind[c] & kInName) != 0; }

int HexValue(char16_t c)
{
    if (IsDigit(c)) return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

void AppendCodePoint(std::u16string& out, uint32_t value)
{
    if (value == 0)
        return;
    if (value <= 0xFFFF) {
        out += static_cast<char16_t>(value);
    } else if (value <= 0x10FFFF) {
        value -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (value >> 10));
        out += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
    } else {
        out += u'\uFFFD';   // beyond Unicode: no pair can carry it
    }
}

} // namespace

// --- Lexer -----------------------------------------------------------------------------

void Lexer::SetText(std::u16string&& text)
{
    text_ = std::move(text);
    start_ = current_ = text_.c_str();
}

char16_t Lexer::Peek(size_t ahead) const
{
    // The text ends in a zero unit, and nothing is ever looked at beyond it.
    for (size_t i = 0; i < ahead; ++i)
        if (current_[i] == 0)
            return 0;
    return current_[ahead];
}

void Lexer::Skip(size_t count)
{
    for (size_t i = 0; i < count && *current_ != 0; ++i)
        ++current_;
}

bool Lexer::SkipSpaces()
{
    const char16_t* from = current_;
    while (IsSpace(*current_))
        ++current_;
    return current_ != from;
}

bool Lexer::ReadName(std::u16string& name)
{
    name.clear();
    if (!IsNameStart(*current_))
        return false;
    const char16_t* from = current_;
    while (IsNameUnit(*current_))
        ++current_;
    name.assign(from, current_);
    return true;
}

void Lexer::ExpectName(std::u16string& name)
{
    if (!ReadName(name))
        SyntaxError(u"name expected");
}

void Lexer::Expect(char16_t c)
{
    if (*current_ != c)
        SyntaxError(std::u16string(u"'") + c + u"' expected");
    ++current_;
}

void Lexer::ReadText(std::u16string& out)
{
    const char16_t* from = current_;
    while (*current_ != 0 && *current_ != u'<' && *current_ != u'&')
        ++current_;
    out.append(from, current_);
}

void Lexer::ReadReference(std::u16string& out)
{
    Expect(u'&');
    if (*current_ == u'#') {
        ++current_;
        uint32_t value = 0;
        const uint32_t base = *current_ == u'x' ? 16 : 10;
        if (base == 16)
            ++current_;
        for (;;) {
            const int digit = base == 16 ? HexValue(*current_) : (IsDigit(*current_) ? *current_ - u'0' : -1);
            if (digit < 0)
                break;
            if (value <= 0x10FFFF)   // further digits cannot bring it back into range
                value = value * base + static_cast<uint32_t>(digit);
            ++current_;
        }
        Expect(u';');
        AppendCodePoint(out, value);
        return;
    }
    std::u16string name;
    ExpectName(name);
    Expect(u';');
    if (name == u"amp") out += u'&';
    else if (name == u"lt") out += u'<';
    else if (name == u"gt") out += u'>';
    else if (name == u"apos") out += u'\'';
    else if (name == u"quot") out += u'"';
    else SyntaxError(u"unknown name");
}

void Lexer::ReadAttributeValue(std::u16string& out)
{
    if (*current_ == u'"') {
        ++current_;
        for (;;) {
            const char16_t* from = current_;
            while (*current_ != 0 && *current_ != u'"' && *current_ != u'&')
                ++current_;
            out.append(from, current_);
            if (*current_ == 0)
                SyntaxError(u"'\"' : expected");
            if (*current_ == u'"')
                break;
            ReadReference(out);
        }
        ++current_;
    } else if (*current_ == u'\'') {
        // The apostrophe form takes everything literally; a '&' or '<' ends it as the
        // closing apostrophe would.
        ++current_;
        const char16_t* from = current_;
        while (*current_ != 0 && *current_ != u'\'' && *current_ != u'&' && *current_ != u'<')
            ++current_;
        out.append(from, current_);
        if (*current_ == 0)
            SyntaxError(u"''' : expected");
        ++current_;
    } else {
        SyntaxError(u"attribute value expected");
    }
}

// --- Document ----------------------------------------------------------------------------

Document::~Document()
{
    ReleaseTree();
}

void Document::ReleaseTree()
{
#if defined(__GLIBC__)
    // A large tree is a few hundred thousand small blocks. Through glibc's fast bins
    // every one of them is freed twice over: parked at once, then walked again in
    // scattered order when the next large block merges them. Freed with the fast bins
    // closed, each merges with its neighbour on the spot, while that is still in
    // the cache: the release takes about half the time. The value given back is glibc's
    // own default.
    constexpr size_t kLargeTree = 4096;
    constexpr int kGlibcMaxFast = 64 * static_cast<int>(sizeof(size_t)) / 4;
    if (elementsRead_ >= kLargeTree) {
        mallopt(M_MXFAST, 0);
        root.Clear();
        mallopt(M_MXFAST, kGlibcMaxFast);
    }
#endif
    root.Clear();
    elementsRead_ = 0;
}

void Document::Parse(std::u16string text)
{
    ReleaseTree();
    unclosed_.clear();
    lexer_.SetText(std::move(text));
    lexer_.SkipSpaces();
    if (lexer_.Peek() == u'<') {
        lexer_.Skip();
        ReadElement(root, 1);
    }
    lexer_.SkipSpaces();
}

void Document::ReadElement(Tag& tag, int depth)
{
    if (depth > kMaxDepth)
        lexer_.Error(u"error", u"elements nested too deeply");
    lexer_.ExpectName(tag.name);

    attributes_.clear();
    while (lexer_.SkipSpaces()) {
        Attribute attribute;
        if (!lexer_.ReadName(attribute.name))
            break;
        lexer_.SkipSpaces();
        lexer_.Expect(u'=');
        lexer_.SkipSpaces();
        lexer_.ReadAttributeValue(attribute.value);
        attribute.holder = &tag;
        attributes_.push_back(std::move(attribute));
    }
    if (!attributes_.empty()) {
        tag.attributes.reserve(tag.attributes.size() + attributes_.size());
        for (Attribute& a : attributes_)
            tag.attributes.push_back(std::move(a));
    }

    lexer_.SkipSpaces();
    if (lexer_.Peek() == u'/') {
        lexer_.Skip();
        lexer_.Expect(u'>');
        return;
    }
    if (lexer_.Peek() != u'>')
        lexer_.Error(u"error", u"'/>', '>' or name expected");
    lexer_.Skip();

    // Sized once for the deepest nesting, so the references below never move.
    if (children_.size() < static_cast<size_t>(kMaxDepth)) {
        children_.resize(static_cast<size_t>(kMaxDepth));
        texts_.resize(static_cast<size_t>(kMaxDepth));
    }
    std::vector<H<Tag>>& children = children_[static_cast<size_t>(depth) - 1];
    std::u16string& text = texts_[static_cast<size_t>(depth) - 1];
    children.clear();
    text.clear();
    // The text and the children gathered so far join the element however it ends, an
    // error included, each in one block of its exact size.
    auto adopt = [&] {
        tag.text += text;
        if (children.empty())
            return;
        tag.children.reserve(tag.children.size() + children.size());
        for (H<Tag>& child : children)
            tag.children.push_back(std::move(child));
        children.clear();
    };
    try {
        ReadContent(tag, depth, text, children);
    } catch (...) {
        adopt();
        throw;
    }
    adopt();
}

void Document::ReadContent(Tag& tag, int depth, std::u16string& text, std::vector<H<Tag>>& children)
{
    // A missing end tag is no error: the end of the text ends every open element.
    while (lexer_.Peek() != 0) {
        lexer_.ReadText(text);
        const char16_t c = lexer_.Peek();
        if (c == u'&') {
            lexer_.ReadReference(text);
        } else if (c == u'<') {
            const char16_t next = lexer_.Peek(1);
            if (next == u'/') {
                lexer_.Skip(2);
                lexer_.ExpectName(endName_);
                if (endName_ != tag.name)
                    lexer_.Error(u"error", u"'" + tag.name + u"' expected");
                lexer_.Expect(u'>');
                return;
            }
            if (next == u'!') {
                lexer_.Skip(2);
                SkipComment();
            } else if (next == u'?') {
                lexer_.Skip(2);
                SkipInstruction();
            } else {
                lexer_.Skip();
                Tag* child = new Tag(this);
                children.push_back(child);
                ++elementsRead_;
                ReadElement(*child, depth + 1);
            }
        }
    }
    if (unclosed_.empty())
        unclosed_ = tag.name;
}

void Document::SkipComment()
{
    for (int i = 0; i < 2; ++i) {
        if (lexer_.Peek() != u'-')
            lexer_.Error(u"error", u"'-' expected");
        lexer_.Skip();
    }
    // Runs to the first two dashes in a row, which must close it; an unterminated
    // comment ends in the '>' expected at the end of the text.
    while (lexer_.Peek() != 0 && !(lexer_.Peek() == u'-' && lexer_.Peek(1) == u'-'))
        lexer_.Skip();
    lexer_.Skip(2);
    lexer_.Expect(u'>');
}

void Document::SkipInstruction()
{
    std::u16string target;
    lexer_.ExpectName(target);
    if (target.size() >= 3 && (target[0] == u'x' || target[0] == u'X') && (target[1] == u'm' || target[1] == u'M') &&
        (target[2] == u'l' || target[2] == u'L'))
        lexer_.Error(u"error", u"invalid xml declaration");
    if (lexer_.SkipSpaces()) {
        while (lexer_.Peek() != 0 && !(lexer_.Peek() == u'?' && lexer_.Peek(1) == u'>'))
            lexer_.Skip();
    }
    if (lexer_.Peek() != u'?' || lexer_.Peek(1) != u'>')
        lexer_.Error(u"error", u"'?>' expected");
    lexer_.Skip(2);
}

// --- Checks ------------------------------------------------------------------------------

namespace {

void RaiseFor(Document* document, const std::u16string& message)
{
    document->GetLexer().Error(u"error", message);
}

} // namespace

bool ReadBoolAttribute(const std::u16string& value)
{
    if (value == u"true")
        return true;
    if (value == u"false")
        return false;
    return ToInt(value) != 0;
}

void ErrorUnknownAttribute(const Attribute& attribute)
{
    if (attribute.holder && attribute.holder->document)
        RaiseFor(attribute.holder->document, u"'" + attribute.name + u"' : unknown attribute");
}

void ErrorInvalidAttributeValue(const Attribute& attribute)
{
    if (attribute.holder && attribute.holder->document)
        RaiseFor(attribute.holder->document, u"'" + attribute.name + u"' : invalid attribute value");
}

void ErrorTagExpected(const Tag& tag, const std::u16string& expected)
{
    if (tag.name != expected && tag.document)
        RaiseFor(tag.document, u"'" + expected + u"' tag expected");
}

void ErrorUnknownTag(const Tag& tag)
{
    if (tag.document)
        RaiseFor(tag.document, u"'" + tag.name + u"' : unknown tag");
}

} // namespace x::xml
