// Seeds of the XML documents: documents of the reader's own tests, each in the three
// encodings the program reads, and a tree written by the element writer.
#include "base/xml/xXmlTag.h"
#include "base/xCodePage.h"
#include "base/xStr.h"
#include "platform/os/pfUtf8.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/seeds/Seeds.h"

#include <string>

namespace fuzz {

namespace {

// Writes starting inputs into one folder. WriteXmlSeeds takes each literal below through three
// conversions and stores the results under one numbered stem, then builds a small Tag tree in code
// and saves it beside them. A literal's place in the array decides its file names, so one inserted
// in the middle renames the files of those after it.
const char16_t* const kDocuments[] = {
    u"<a/>",
    u"<a  x='1'  y=\"2\" />",
    u"<a>x &amp; y &#65;&#x42;</a>",
    u"<a>&lt;&gt;&apos;&quot;</a>",
    u"<a><b></b><c/></a>",
    u"<a>1<?pi some data?>2</a>",
    u"<a>\n    <b/>\n</a>",
    u"<a>1<!-- note - with dash -->2</a>",
    u"<a x=\"l1\nl2 &lt;&#x41;\" y='&lt;' z='a&amp;' w='1'/>",
    u"<a>&#x1F600;</a>",
    u"<a:b c.d='1' _e-f='2'/>",
    u"<a>\r\n<b/></a>",
    u"<ContextSettingsStorage >\n    <Contexts />\n</ContextSettingsStorage>\n",
    u"<caf\u00E9 na\u00EFve='\u00FCber'>\u20AC \u044F</caf\u00E9>",
};

} // namespace

void WriteXmlSeeds(const std::string& folder)
{
    // Advances once a document, not once a file: the first literal gives doc0.utf16, doc0.ansi and
    // doc0.utf8, and the fourteenth gives doc13.
    int n = 0;
    for (const char16_t* document : kDocuments) {
        const std::string stem = "doc" + std::to_string(n++);
        WriteSeed(folder, stem + ".utf16", Utf16File(document));
        WriteSeed(folder, stem + ".ansi", x::ToNarrowAnsi(document));
        WriteSeed(folder, stem + ".utf8", pf::Utf16ToUtf8(document));
    }
    x::xml::Tag root(u"Scene");
    // Quotes, angle brackets, an ampersand and a tab in one value make the writer deal with
    // characters that XML treats specially in attributes.
    root.AddAttribute(u"Name", u"a \"quoted\" <name> & more\ttab");
    root.text = u"text & <escapes>";
    for (int i = 0; i < 3; ++i) {
        x::H<x::xml::Tag> child(new x::xml::Tag(u"Item"));
        child->AddAttribute(u"Id", x::IntToStr(i));
        child->AddChild(x::H<x::xml::Tag>(new x::xml::Tag(u"Leaf")));
        root.AddChild(child);
    }
    root.Save(pf::Utf8ToUtf16(folder + "/written.xml"));
}

} // namespace fuzz
