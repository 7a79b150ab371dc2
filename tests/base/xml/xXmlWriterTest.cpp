/*
 * Checks how an element tree is written as XML, both against exact expected text and by reading
 * the result back. Trees go out through WriteText, Save or WriteTo, and come back through
 * Document::Parse and, independently, through xmllint run on a file. To compare the two readers,
 * xmllint's canonical form is parsed again by Document, and both trees are flattened by SortedDump
 * into strings. The files live in a temporary folder made by the test that needs them.
 */
#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "base/xml/xXmlDocument.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XmlLint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using x::H;
using x::xml::Tag;

// WriteText gives the bare text, without the byte-order mark that Save and WriteTo put in front.
std::u16string Written(const Tag& tag)
{
    std::u16string text;
    tag.WriteText(text);
    return text;
}

// A tree picture in which attribute order does not count: the canonical form of an
// independent reader sorts them.
std::string SortedDump(const Tag& tag)
{
    std::vector<std::string> attributes;
    for (const x::xml::Attribute& a : tag.attributes)
        attributes.push_back(pf::Utf16ToUtf8(a.name) + "=\"" + pf::Utf16ToUtf8(a.value) + "\"");
    std::sort(attributes.begin(), attributes.end());
    std::string out = "<" + pf::Utf16ToUtf8(tag.name);
    for (const std::string& a : attributes)
        out += " " + a;
    // The tag's own text goes before its children wherever it stood in the source, so the dump
    // does not check the place of text in mixed content. Nothing is escaped either: the string
    // serves for comparison, not for parsing.
    out += ">" + pf::Utf16ToUtf8(tag.text);
    for (const H<Tag>& child : tag.children)
        if (child)
            out += SortedDump(*child);
    return out + "</>";
}

std::string DumpOfText(const std::u16string& text)
{
    x::xml::Document document;
    document.Parse(text);
    return SortedDump(document.root);
}

// The tree that xmllint reads from a file, as our reader reads xmllint's canonical form.
std::string DumpOfCanonical(const std::string& path)
{
    std::string canonical;
    // EXPECT, because a gtest ASSERT cannot be used in a function that returns a value; after a
    // failure the parse still runs on whatever was captured.
    EXPECT_EQ(test::RunXmlLint("--c14n", path, &canonical), 0);
    return DumpOfText(pf::Utf8ToUtf16(canonical));
}

TEST(XmlWriter, LayoutOfElements)
{
    Tag bare(u"n");
    EXPECT_EQ(Written(bare), u"<n />\n");

    Tag panel(u"Panel");
    panel.AddAttribute(u"x", u"1");
    panel.AddChild(new Tag(u"Button"));
    panel.AddChild(nullptr);   // null children write nothing
    EXPECT_EQ(Written(panel), u"<Panel x=\"1\" >\n    <Button />\n</Panel>\n");

    Tag text(u"t");
    text.text = u"words";
    H<Tag> inner(new Tag(u"i"));
    inner->AddChild(new Tag(u"j"));
    text.AddChild(inner);
    // Text follows the start tag directly, and the line breaks after it only because a child
    // follows. Each level indents by four spaces.
    EXPECT_EQ(Written(text), u"<t >words\n    <i >\n        <j />\n    </i>\n</t>\n");
}

// Values that hold markup or control characters come back unchanged, from our reader
// and from xmllint.
TEST(XmlWriter, EscapedValuesReadBackUnchanged)
{
    // A raw tab or line break in an attribute would be read as a space, and a raw carriage return
    // as a line feed, so these values survive only as references.
    const std::u16string values[] = {
        u"a & b", u"<tag>", u"say \"hi\" it's", u"tab\there", u"line\nbreak", u"cr\r\nlf", u"]]>",
        u"&amp; stays text", u"caf\u00E9 \u20AC \U0001F600", u"  padded  ", u"",
    };
    test::TempFolder folder;
    int n = 0;
    for (const std::u16string& value : values) {
        SCOPED_TRACE(pf::Utf16ToUtf8(value));
        Tag root(u"root");
        root.AddAttribute(u"value", value);
        H<Tag> child(new Tag(u"child"));
        // The value sits in a tag without children, where the writer adds no indentation that
        // would change the text.
        child->text = value;
        root.AddChild(child);

        x::xml::Document document;
        document.Parse(Written(root));
        std::u16string read;
        // For the empty value this tells an attribute that is present but empty from one that is
        // missing.
        ASSERT_TRUE(document.root.GetAttribute(u"value", read));
        EXPECT_EQ(read, value);
        ASSERT_EQ(document.root.children.size(), 1u);
        EXPECT_EQ(document.root.children[0]->text, value);

        const std::string name = "value" + std::to_string(n++) + ".xml";
        root.Save(folder.Path(pf::Utf8ToUtf16(name)));
        const std::string path = folder.Native(name);
        EXPECT_EQ(test::RunXmlLint("--noout", path), 0);
        EXPECT_EQ(DumpOfCanonical(path), SortedDump(document.root));
    }
}

TEST(XmlWriter, SaveAndWriteToGiveTheMarkThenTheText)
{
    Tag root(u"Panel");
    root.AddAttribute(u"x", u"1");
    root.AddChild(new Tag(u"Button"));
    std::string expected = "\xFF\xFE";
    // Low byte first, then a zero: 'P' becomes 50 00. This holds only while the expected text is
    // ASCII.
    for (char16_t c : std::u16string(u"<Panel x=\"1\" >\n    <Button />\n</Panel>\n")) {
        expected += static_cast<char>(c);
        expected += '\0';
    }
    test::TempFolder folder;
    root.Save(folder.Path(u"panel.xml"));
    const std::vector<uint8_t> bytes = folder.Read("panel.xml");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    EXPECT_FALSE(folder.Exists("panel.xml.tmp"));

    x::mStream memory;
    root.WriteTo(memory);
    EXPECT_EQ(std::vector<uint8_t>(memory.buffer, memory.buffer + memory.size), bytes);

    try {
        // The folder "missing" was never made, so the file cannot be opened.
        root.Save(folder.Path(u"missing/panel.xml"));
        ADD_FAILURE() << "no exception";
    } catch (const x::LightException& e) {
        EXPECT_EQ(e.GetText().substr(0, 20), u"Failed to open file ");
    }
}

TEST(XmlWriter, ControlCharactersBecomeNumericReferences)
{
    Tag root(u"r");
    root.AddAttribute(u"v", u"\x01\x1F\t\n");
    root.text = u"\x01\t\n\r";
    // Tab and line feed are references in the attribute but stay raw in the text, while the
    // carriage return is a reference there too. XML 1.0 does not admit &#1;, so only our own
    // parser reads this one back.
    EXPECT_EQ(Written(root), u"<r v=\"&#1;&#31;&#9;&#10;\" >&#1;\t\n&#13;</r>\n");
    x::xml::Document document;
    document.Parse(Written(root));
    EXPECT_EQ(document.root.attributes[0].value, u"\x01\x1F\t\n");
    EXPECT_EQ(document.root.text, u"\x01\t\n\r");
}

// Hand-written documents with references, escapes, comments and instructions: our tree
// equals the one that xmllint builds.
TEST(XmlWriter, DocumentsParseAsXmlLintReadsThem)
{
    const std::u16string documents[] = {
        u"<a x=\"1 &amp; 2\" y='plain' z=\"&lt;&gt;&quot;&apos;\">text &amp; more</a>",
        u"<a>&#65;&#x42;&#x1F600;&#233;<!-- a comment --><b c=\"&#10;&#9;\"/>tail</a>",
        u"<root>\n    <item n=\"1\"/>\n    <?pi some data?>\n    <item n=\"2\">x &lt; y</item>\n</root>",
        u"<deep><a><b><c><d>&gt;</d></c></b></a><!----></deep>",
        u"<u name=\"\u0416\u0443\u043A\" v='\u00E9'>\u4E2D\u6587</u>",
    };
    test::TempFolder folder;
    int n = 0;
    for (const std::u16string& text : documents) {
        SCOPED_TRACE(pf::Utf16ToUtf8(text));
        const std::string path = folder.Native("doc" + std::to_string(n++) + ".xml");
        test::WriteUtf16File(path, text);
        EXPECT_EQ(DumpOfCanonical(path), DumpOfText(text));

        // And what we write of our tree (the indentation adds white space to mixed
        // content), xmllint reads as we do.
        x::xml::Document document;
        document.Parse(text);
        const std::u16string written = Written(document.root);
        const std::string again = path + ".out.xml";
        test::WriteUtf16File(again, written);
        EXPECT_EQ(test::RunXmlLint("--noout", again), 0);
        // The expected tree comes from the written text, not from the original, whose white space
        // may differ.
        EXPECT_EQ(DumpOfCanonical(again), DumpOfText(written));
    }
}

} // namespace
