/*
 * Parses short texts with x::xml::Document and compares the tree, or the message of the exception,
 * with an expected string. ParseResult turns either outcome into one text: Dump draws the tree,
 * and an exception becomes its message behind an exclamation mark. Other tests use the document
 * directly, for unclosed elements, the nesting limit, owner pointers, the checks that raise errors
 * and the release of large trees. One document can parse repeatedly; a new parse replaces the root
 * and the state of the one before.
 */
#include "base/xException.h"
#include "base/xStr.h"
#include "base/xml/xXmlDocument.h"
#include "platform/os/pfUtf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using x::xml::Tag;

// A compact picture of a tree: name, attributes, text in brackets, children in braces.
std::string Dump(const Tag& tag)
{
    // An element a with x='1', text t and a child b gives a x=1[t]{b;}. The text of an element is
    // one string, so the picture does not show where between the children it stood.
    std::string out = pf::Utf16ToUtf8(tag.name);
    for (const x::xml::Attribute& a : tag.attributes)
        out += " " + pf::Utf16ToUtf8(a.name) + "=" + pf::Utf16ToUtf8(a.value);
    if (!tag.text.empty())
        out += "[" + pf::Utf16ToUtf8(tag.text) + "]";
    if (!tag.children.empty()) {
        out += "{";
        for (const x::H<Tag>& child : tag.children)
            out += child ? Dump(*child) + ";" : std::string("null;");
        out += "}";
    }
    return out;
}

// What a parse gives: the tree, or the text of the exception.
std::string ParseResult(const std::u16string& text)
{
    x::xml::Document document;
    try {
        document.Parse(text);
    } catch (const x::Exception& e) {
        return "! " + pf::Utf16ToUtf8(e.GetText());
    }
    return Dump(document.root);
}

// Columns count from 1 and tell where the scanner stands: when y follows x='1' without a space,
// the error is at column 9, the y itself. An unknown entity is reported behind its semicolon. A
// carriage return with a line feed counts as one line end.
TEST(XmlDocument, TableOfCases)
{
    // Some rows hold rules that are easy to miss. A '<' or a stray '&' ends a quoted value, so y
    // comes out empty and z as a. Character references to 0 or without digits vanish, and one too
    // large for Unicode becomes U+FFFD. An xml declaration is refused even at the start, and words
    // before the first element give an empty tree.
    struct Case { std::u16string in; std::string out; } cases[] = {
        {u"<a/>", "a"},
        {u"  \n<a/>\n  trailing ignored", "a"},
        {u"<a  x='1'  y=\"2\" />", "a x=1 y=2"},
        {u"<a x='1'y='2'/>", "! error (line=1, column=9): '/>', '>' or name expected"},
        {u"<a>x &amp; y &#65;&#x42;</a>", "a[x & y AB]"},
        {u"<a>&lt;&gt;&apos;&quot;</a>", "a[<>'\"]"},
        {u"<a>&foo;</a>", "! syntax error (line=1, column=9): unknown name"},
        {u"<a>&amp</a>", "! syntax error (line=1, column=8): ';' expected"},
        {u"<a><b></a>", "! error (line=1, column=10): 'b' expected"},
        {u"<a><b>", "a{b;}"},
        {u"<a><?xml x?></a>", "! error (line=1, column=9): invalid xml declaration"},
        {u"<a><?XmL?></a>", "! error (line=1, column=9): invalid xml declaration"},
        {u"<a>1<?pi some data?>2</a>", "a[12]"},
        {u"<a><?pi?></a>", "a"},
        {u"<a><?pi-x></a>", "! error (line=1, column=10): '?>' expected"},
        {u"<?xml version=\"1.0\"?><a/>", "! syntax error (line=1, column=2): name expected"},
        {u"<a>\n    <b/>\n</a>", "a[\n    \n]{b;}"},
        {u"<a>1<!-- note - with dash -->2</a>", "a[12]"},
        {u"<a><!-- a -- b --></a>", "! syntax error (line=1, column=13): '>' expected"},
        {u"<a><!- x --></a>", "! error (line=1, column=7): '-' expected"},
        {u"hello <a/>", ""},
        {u"<a x=\"l1\nl2 &lt;&#x41;\" y='< z='a& w='1'/>", "a x=l1\nl2 <A y= z=a w=1"},
        {u"<a x=1/>", "! syntax error (line=1, column=6): attribute value expected"},
        {u"<a>&#0;&#;</a>", "a"},
        {u"<a>&#x1F600;</a>", "a[\xF0\x9F\x98\x80]"},
        {u"<a>&#xFFFFFFFFFFFF;</a>", "a[\xEF\xBF\xBD]"},
        {u"<a>&#X41;</a>", "! syntax error (line=1, column=6): ';' expected"},
        {u"<a:b c.d='1' _e-f='2'/>", "a:b c.d=1 _e-f=2"},
        {u"<a>\r\n<b/></a>", "a[\r\n]{b;}"},
        {u"<a>\r\n<b>&x;</b></a>", "! syntax error (line=2, column=7): unknown name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.in));
        EXPECT_EQ(ParseResult(c.in), c.out);
    }
}

// Whatever ends early ends with an error at the end of the text, never past it.
TEST(XmlDocument, UnterminatedConstructsStopAtTheEnd)
{
    // The column is one past the last character: three characters for the opening tag and nine for
    // the open comment make 12, so the error is at 13. The last row differs, since a text that
    // ends in element content is accepted.
    struct Case { std::u16string in; std::string out; } cases[] = {
        {u"<a><!-- open", "! syntax error (line=1, column=13): '>' expected"},
        {u"<a><!-- open -", "! syntax error (line=1, column=15): '>' expected"},
        {u"<a><!-- open --", "! syntax error (line=1, column=16): '>' expected"},
        {u"<a><?pi open", "! error (line=1, column=13): '?>' expected"},
        {u"<a><?pi open ?", "! error (line=1, column=15): '?>' expected"},
        {u"<a><?pi", "! error (line=1, column=8): '?>' expected"},
        {u"<a x='1'", "! error (line=1, column=9): '/>', '>' or name expected"},
        {u"<a x=", "! syntax error (line=1, column=6): attribute value expected"},
        {u"<a x=\"1", "! syntax error (line=1, column=8): '\"' : expected"},
        {u"<a x='1", "! syntax error (line=1, column=8): ''' : expected"},
        {u"<a /", "! syntax error (line=1, column=5): '>' expected"},
        {u"<a></a", "! syntax error (line=1, column=7): '>' expected"},
        {u"<a><", "! syntax error (line=1, column=5): name expected"},
        {u"<a>&#x41", "! syntax error (line=1, column=9): ';' expected"},
        {u"<a>text", "a[text]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.in));
        EXPECT_EQ(ParseResult(c.in), c.out);
    }
}

TEST(XmlDocument, ATextEndingInsideAnElementReadsAndSaysWhere)
{
    // GetUnclosed gives only the innermost open name: with a and c open it is c. An empty answer
    // means that each element was closed or that there was none.
    struct Case { std::u16string in; std::u16string unclosed; } cases[] = {
        {u"<a><b/><c x='1'>text", u"c"},   // the innermost one open at the end
        {u"<a><b>", u"b"},
        {u"<a>", u"a"},
        {u"<a><b/></a>", u""},
        {u"<a/>", u""},
        {u"no xml", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.in));
        x::xml::Document document;
        document.Parse(c.in);
        EXPECT_EQ(document.GetUnclosed(), c.unclosed);
    }
    // The next text starts afresh.
    x::xml::Document document;
    document.Parse(u"<a>");
    document.Parse(u"<a/>");
    EXPECT_EQ(document.GetUnclosed(), u"");
}

// Writes opening tags only: since unclosed elements are accepted, this gives a tree of exactly
// that depth.
std::u16string Nested(int depth)
{
    std::u16string text;
    for (int i = 0; i < depth; ++i)
        text += u"<a>";
    return text;
}

TEST(XmlDocument, NestingIsBounded)
{
    x::xml::Document document;
    document.Parse(Nested(x::xml::Document::kMaxDepth));
    const Tag* deepest = &document.root;
    int depth = 1;
    while (!deepest->children.empty()) {
        deepest = deepest->children[0].GetPtr();
        ++depth;
    }
    EXPECT_EQ(depth, x::xml::Document::kMaxDepth);
    // The limit is 256, and the levels allowed take 3 * 256 = 768 characters; the 257th '<' is at
    // column 769 and its name at 770. Changing kMaxDepth changes this column.
    EXPECT_EQ(ParseResult(Nested(x::xml::Document::kMaxDepth + 1)),
              "! error (line=1, column=770): elements nested too deeply");
    EXPECT_EQ(ParseResult(Nested(100000)).substr(0, 8), "! error ");
}

TEST(XmlDocument, ElementsKnowTheirDocumentAndAttributesTheirHolder)
{
    x::xml::Document document;
    document.Parse(u"<a x='1' x='2'><b y='3'/></a>");
    EXPECT_EQ(document.root.document, &document);
    ASSERT_EQ(document.root.children.size(), 1u);
    const Tag& b = *document.root.children[0];
    EXPECT_EQ(b.document, &document);
    EXPECT_EQ(b.attributes[0].holder, &b);

    std::u16string value = u"unchanged";
    // Of two attributes with the same name the first is found. Names are compared by case, and a
    // failed lookup leaves value as it was.
    EXPECT_TRUE(document.root.GetAttribute(u"x", value));
    EXPECT_EQ(value, u"1");
    EXPECT_FALSE(document.root.GetAttribute(u"X", value));
    EXPECT_EQ(value, u"1");

    // A tag made by hand belongs to no document, which the checks further down depend on, but its
    // attributes still know it.
    Tag built(u"c");
    EXPECT_EQ(built.document, nullptr);
    built.AddAttribute(u"k", u"v");
    EXPECT_EQ(built.attributes[0].holder, &built);

    document.Parse(u"   ");   // a new parse starts from an empty root
    EXPECT_EQ(Dump(document.root), "");
}

TEST(XmlDocument, BoolAttributes)
{
    // Exactly true counts, and so does a number other than 0, in hexadecimal too; the other texts
    // are false, even True.
    struct Case { std::u16string in; bool out; } cases[] = {
        {u"true", true}, {u"false", false}, {u"True", false}, {u"1", true}, {u"0", false},
        {u"2", true}, {u"0x10", true}, {u"", false}, {u"yes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.in));
        EXPECT_EQ(x::xml::ReadBoolAttribute(c.in), c.out);
    }
}

TEST(XmlDocument, ChecksRaiseOnlyForElementsOfADocument)
{
    x::xml::Document document;
    document.Parse(u"<a x='1'>\n  <b/>\n</a>\n");
    const Tag& a = document.root;
    const Tag& b = *a.children[0];
    auto message = [](auto&& check) -> std::string {
        try {
            check();
        } catch (const x::Exception& e) {
            return pf::Utf16ToUtf8(e.GetText());
        }
        return "none";
    };
    // After the parse the scanner stands at the end of the text.
    EXPECT_EQ(message([&] { x::xml::ErrorUnknownAttribute(a.attributes[0]); }),
              "error (line=4, column=1): 'x' : unknown attribute");
    EXPECT_EQ(message([&] { x::xml::ErrorInvalidAttributeValue(a.attributes[0]); }),
              "error (line=4, column=1): 'x' : invalid attribute value");
    EXPECT_EQ(message([&] { x::xml::ErrorTagExpected(b, u"c"); }), "error (line=4, column=1): 'c' tag expected");
    EXPECT_EQ(message([&] { x::xml::ErrorTagExpected(b, u"b"); }), "none");
    EXPECT_EQ(message([&] { x::xml::ErrorUnknownTag(b); }), "error (line=4, column=1): 'b' : unknown tag");

    // Without a document there is no place to report, so the same checks that raised above return
    // quietly.
    Tag built(u"b");
    built.AddAttribute(u"x", u"1");
    EXPECT_EQ(message([&] { x::xml::ErrorUnknownTag(built); }), "none");
    EXPECT_EQ(message([&] { x::xml::ErrorTagExpected(built, u"c"); }), "none");
    EXPECT_EQ(message([&] { x::xml::ErrorUnknownAttribute(built.attributes[0]); }), "none");
}

} // namespace

// Large trees are released on their own path: what a handle still holds outlives the
// document and a new parse alike, and the rest is gone.
TEST(XmlDocument, LargeTreesReleaseAllButWhatIsHeld)
{
    std::u16string text = u"<list>";
    for (int i = 0; i < 6000; ++i)
        text += u"<item index='" + x::IntToStr(i) + u"' note='a value longer than a short string'>text of the item</item>";
    text += u"</list>";

    x::H<Tag> kept;
    {
        x::xml::Document document;
        document.Parse(text);
        ASSERT_EQ(document.root.children.size(), 6000u);
        // The handle now shares this element with the tree; the next parse must release the other
        // items and leave this one whole.
        kept = document.root.children[4321];
        document.Parse(text);   // the first tree goes, its held element stays
        EXPECT_EQ(document.root.children.size(), 6000u);
        EXPECT_NE(document.root.children[4321], kept);
    }
    // Count 1 means that kept is the last owner: the tree it came from has given up its share.
    EXPECT_EQ(kept->GetRefCount(), 1);
    EXPECT_EQ(Dump(*kept), "item index=4321 note=a value longer than a short string[text of the item]");
}
