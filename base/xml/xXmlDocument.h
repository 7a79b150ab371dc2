#pragma once
#include "base/xLexer.h"
#include "base/xml/xXmlTag.h"

#include <string>
#include <vector>

namespace x::xml {

// The scanner of the XML dialect. It keeps the document's text while the document
// lives, so that checks made on a parsed tree later can still name a line and column;
// those report the scanner's current position. Scanning stops at a zero unit.
class Lexer : public LexerBase {
public:
    using LexerBase::SetText;
    void SetText(std::u16string&& text);   // takes the text over instead of copying it

    bool SkipSpaces();
    bool ReadName(std::u16string& name);
    void ExpectName(std::u16string& name);   // "name expected" when none starts here
    void Expect(char16_t c);
    void ReadText(std::u16string& out);        // appends everything up to '<', '&' or the end
    void ReadReference(std::u16string& out);   // appends what one reference stands for
    void ReadAttributeValue(std::u16string& out);

    char16_t Peek(size_t ahead = 0) const;     // 0 at and past the end
    void Skip(size_t count = 1);
};

// Parses a text into a tree of elements rooted in the document's own root element.
class Document {
public:
    // Nesting deeper than this is refused: a reader of outside files must not run the
    // stack out.
    static constexpr int kMaxDepth = 256;

    Document() : root(this) {}
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Throws x::Exception at the first offending unit, leaving the tree partly filled.
    // A text that does not start with '<' (after white space) leaves an empty root.
    void Parse(std::u16string text);   // the scanner keeps the text: move it in

    Lexer& GetLexer() { return lexer_; }
    // The innermost element the text ended inside, its end tag missing (no error, but a
    // file cut short); empty when every element was closed.
    const std::u16string& GetUnclosed() const { return unclosed_; }

    Tag root;   // held by value: never hand it to a strong handle

private:
    void ReadElement(Tag& tag, int depth);
    void ReadContent(Tag& tag, int depth, std::u16string& text, std::vector<H<Tag>>& children);
    void SkipComment();
    void SkipInstruction();
    void ReleaseTree();

    Lexer lexer_;
    size_t elementsRead_ = 0;
    // Attributes, text and children are gathered here and moved into each element at
    // their exact size; text and children per nesting level, since a child gathers its
    // own meanwhile.
    std::vector<Attribute> attributes_;
    std::vector<std::vector<H<Tag>>> children_;
    std::vector<std::u16string> texts_;
    std::u16string endName_;
    std::u16string unclosed_;
};

// "true" and "false" exactly; any other text is whether its integer is not 0.
bool ReadBoolAttribute(const std::u16string& value);

// Checks for the readers that accept only their own attributes and elements. They
// raise "error (line=.., column=..): ..." through the scanner of the document the
// element came from, and do nothing for elements built in code.
void ErrorUnknownAttribute(const Attribute& attribute);
void ErrorInvalidAttributeValue(const Attribute& attribute);
void ErrorTagExpected(const Tag& tag, const std::u16string& expected);
void ErrorUnknownTag(const Tag& tag);

} // namespace x::xml
