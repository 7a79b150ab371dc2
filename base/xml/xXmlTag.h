#pragma once
#include "base/xSmartPtr.h"

#include <string>
#include <vector>

namespace x {
class Stream;
}

namespace x::xml {

class Document;
class Tag;

// One attribute as read or added: the value has its references decoded.
struct Attribute {
    std::u16string name;
    std::u16string value;
    Tag* holder = nullptr;   // the element that holds it (not owning)
};

// An element of the tree: name, all character data between its start and end tags
// (outside children, comments and instructions, white space kept), attributes in the
// order read, and children. Elements read from a document point back to it, so that the
// checks below can place their errors; elements built in code have no document.
class Tag : public RefCount {
public:
    explicit Tag(std::u16string name = {}) : name(std::move(name)) {}
    explicit Tag(Document* owner) : document(owner) {}
    Tag(const Tag&) = delete;
    Tag& operator=(const Tag&) = delete;

    // Documents hold elements by the hundred thousand: they come from the node pools.
    static void* operator new(size_t size);
    static void operator delete(void* block) noexcept;

    void AddAttribute(std::u16string attributeName, std::u16string value);
    // The first attribute of exactly that name; the value is left alone when there is none.
    bool GetAttribute(const std::u16string& attributeName, std::u16string& value) const;
    void AddChild(const H<Tag>& child) { children.push_back(child); }
    void Clear();

    // The element as the root of a file: the byte-order mark FF FE, then UTF-16LE text
    // with four blanks of indentation a level and a single LF at each line's end.
    // Save writes a temporary file beside the name and renames it into place; a path
    // that cannot be created throws x::LightException "Failed to open file " + name.
    void Save(const std::u16string& fileName) const;
    void WriteTo(Stream& stream) const;
    void WriteText(std::u16string& out) const;   // the text without the byte-order mark

    std::u16string name;
    std::u16string text;
    std::vector<Attribute> attributes;
    std::vector<H<Tag>> children;
    Document* document = nullptr;

private:
    void Write(std::u16string& out, int level) const;
};

} // namespace x::xml
