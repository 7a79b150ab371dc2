/*
 * Turns an element tree into indented markup and gives elements their pooled storage. Save and
 * WriteTo both build the complete text in memory through WriteText, which starts the recursive
 * Write at level 0, and differ in who puts the byte-order mark in front. Attribute values and text
 * pass through AppendEscaped on the way out.
 */
#include "base/xml/xXmlTag.h"

#include "base/xFixedPool.h"
#include "base/xStream.h"
#include "base/xTextFile.h"

namespace x::xml {

namespace {

// Writes a value so that a reader gives back exactly the same units: the markup
// characters as entity references, and the control characters that a reader would
// drop or normalise (every one in an attribute, all but LF and tab in text) as numeric
// references.
void AppendEscaped(std::u16string& out, const std::u16string& value, bool attribute)
{
    // Start of the units not yet copied; plain stretches are appended in one piece when a unit
    // needing replacement, or the end, is reached.
    const char16_t* run = value.data();
    const char16_t* end = run + value.size();
    for (const char16_t* p = run; p != end; ++p) {
        const char16_t c = *p;
        const char16_t* entity = nullptr;
        switch (c) {
        case u'&': entity = u"&amp;"; break;
        case u'<': entity = u"&lt;"; break;
        case u'>': entity = u"&gt;"; break;
        case u'"': entity = u"&quot;"; break;
        default:
            // This continues the for loop and leaves run where it is, so the unit joins the
            // pending stretch.
            if (c >= 0x20 || (!attribute && (c == u'\n' || c == u'\t')))
                continue;
        }
        out.append(run, p);
        run = p + 1;
        if (entity) {
            out += entity;
        } else {
            // Only units below 0x20 get here, so two decimal digits are enough: 13 gives "&#13;",
            // and a tab in an attribute gives "&#9;".
            out += u"&#";
            if (c >= 10)
                out += static_cast<char16_t>(u'0' + c / 10);
            out += static_cast<char16_t>(u'0' + c % 10);
            out += u';';
        }
    }
    out.append(run, end);
}

void Indent(std::u16string& out, int level)
{
    out.append(static_cast<size_t>(level) * 4, u' ');
}

} // namespace

void* Tag::operator new(size_t size)
{
    static_assert(sizeof(Tag) <= FixedPool::kMaxPooledSize, "an element no longer fits a pool block");
    return PoolForSize(size)->Alloc();
}

void Tag::operator delete(void* block) noexcept
{
    FixedPool::Free(block);
}

void Tag::AddAttribute(std::u16string attributeName, std::u16string value)
{
    // Duplicates are kept, and GetAttribute finds the earliest. The holder pointer stays good
    // because an element can be neither copied nor moved.
    attributes.push_back(Attribute{std::move(attributeName), std::move(value), this});
}

bool Tag::GetAttribute(const std::u16string& attributeName, std::u16string& value) const
{
    for (const Attribute& a : attributes) {
        if (a.name == attributeName) {
            value = a.value;
            return true;
        }
    }
    return false;
}

void Tag::Clear()
{
    // The document pointer is kept, so a cleared element still belongs to its document.
    attributes.clear();
    children.clear();
    text.clear();
    name.clear();
}

void Tag::Save(const std::u16string& fileName) const
{
    std::u16string text;
    WriteText(text);
    file::Text file(fileName);   // writes the byte-order mark
    file.GetStream().WriteChars(text);
    file.Close();
}

void Tag::WriteTo(Stream& stream) const
{
    static const unsigned char kByteOrderMark[] = {0xFF, 0xFE};
    stream.Write(kByteOrderMark, 2);
    std::u16string text;
    WriteText(text);
    stream.WriteChars(text);
}

void Tag::WriteText(std::u16string& out) const
{
    Write(out, 0);
}

void Tag::Write(std::u16string& out, int level) const
{
    Indent(out, level);
    out += u'<';
    out += name;
    out += u' ';
    for (const Attribute& a : attributes) {
        out += a.name;
        out += u"=\"";
        AppendEscaped(out, a.value, true);
        out += u"\" ";
    }
    if (children.empty() && text.empty()) {
        out += u"/>\n";
        return;
    }
    out += u'>';
    // Text goes before the children because the tree does not record where between them it stood.
    // Without children the end tag follows directly, adding no white space to the text.
    AppendEscaped(out, text, false);
    if (!children.empty()) {
        out += u'\n';
        // Null handles are skipped, but a list holding nothing else still gets the long form with
        // an end tag.
        for (const H<Tag>& child : children)
            if (child)
                child->Write(out, level + 1);
        Indent(out, level);
    }
    out += u"</";
    out += name;
    out += u">\n";
}

} // namespace x::xml
