// Random bytes as an XML document in each encoding the program reads: as a file through
// the pack manager's text reader (UTF-16 after FF FE, else the code page), and as UTF-8.
// Whatever parses is written back as text and must parse again to the same tree (the
// writer indents, so the text of an element with children may gain white space).
#include "base/xException.h"
#include "base/xObjectXml.h"
#include "base/xml/xXmlDocument.h"
#include "platform/os/pfUtf8.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Walk(const x::xml::Tag& tag, int& budget)
{
    for (const x::xml::Attribute& attribute : tag.attributes) {
        if (attribute.holder != &tag)
            std::abort();   // an attribute must know its element
        (void)x::xml::ReadBoolAttribute(attribute.value);
    }
    for (const x::H<x::xml::Tag>& child : tag.children)
        if (child && --budget > 0)
            Walk(*child, budget);
}

bool Same(const x::xml::Tag& a, const x::xml::Tag& b)
{
    if (a.name != b.name || a.attributes.size() != b.attributes.size() || a.children.size() != b.children.size())
        return false;
    if (a.children.empty() && a.text != b.text)
        return false;
    for (size_t i = 0; i < a.attributes.size(); ++i)
        if (a.attributes[i].name != b.attributes[i].name || a.attributes[i].value != b.attributes[i].value)
            return false;
    for (size_t i = 0; i < a.children.size(); ++i) {
        if (!a.children[i] || !b.children[i]) {
            if (a.children[i] || b.children[i])
                return false;
            continue;
        }
        if (!Same(*a.children[i], *b.children[i]))
            return false;
    }
    return true;
}

// The written form of a parsed tree must read back as the same tree.
void RoundTrip(const x::xml::Document& document)
{
    if (document.root.name.empty())
        return;
    std::u16string written;
    document.root.WriteText(written);
    x::xml::Document again;
    try {
        again.Parse(written);
    } catch (const x::Exception& error) {
        std::fprintf(stderr, "written text does not parse: %s\n%s\n", pf::Utf16ToUtf8(error.GetText()).c_str(),
                     pf::Utf16ToUtf8(written).c_str());
        std::abort();
    }
    if (!Same(document.root, again.root)) {
        std::fprintf(stderr, "written text reads back otherwise:\n%s\n", pf::Utf16ToUtf8(written).c_str());
        std::abort();
    }
}

void Use(x::xml::Document& document)
{
    int budget = 100000;
    Walk(document.root, budget);
    RoundTrip(document);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::UseDataPack(), true);
    (void)ready;
    if (size > 1 << 16)
        return 0;
    fuzz::WriteFile("document.xml", data, size);
    try {
        x::xml::Document document;
        x::ReadXmlFile(u"document.xml", document);
        Use(document);
    } catch (const x::Exception&) {
    }
    const bool mark = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    if (!mark) {
        try {
            x::xml::Document document;
            document.Parse(pf::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));
            Use(document);
        } catch (const x::Exception&) {
        }
    }
    return 0;
}
