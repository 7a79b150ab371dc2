#include "game/app/program/text_table.h"

#include "base/xException.h"
#include "base/xObjectXml.h"
#include "base/xPackFile.h"
#include "base/xml/xXmlDocument.h"

namespace g {

x::H<Text> g_Text;

namespace {

// Every key repeats the names of the elements above it, so a file of deep nesting and
// many attributes would make the keys quadratic in its size. Real tables hold keys a
// few times their file's size; beyond this many units of keys a unit of text, the file
// is refused.
constexpr size_t kKeyUnitsPerTextUnit = 16;
constexpr size_t kKeyUnitsSlack = 1 << 16;

} // namespace

Text::Text(const std::u16string& path)
{
    std::u16string text = x::file::ReadText(path, x::kMaxXmlFileBytes);   // the bound of every XML file
    keyBudget_ = text.size() * kKeyUnitsPerTextUnit + kKeyUnitsSlack;
    x::xml::Document document;
    document.Parse(std::move(text));
    std::u16string prefix;
    if (!Walk(document.root, prefix))
        throw x::Exception(u"Failed to read " + path + u": its keys are nested too deep for its size", 0, false);
}

Text::~Text() { strings_.clear(); }

bool Text::Walk(const x::xml::Tag& tag, std::u16string& prefix)
{
    // The later of two equal keys wins, so a same-named sibling overrides its elder.
    for (const x::xml::Attribute& attribute : tag.attributes) {
        const size_t units = prefix.size() + attribute.name.size();
        if (units >= keyBudget_)
            return false;
        keyBudget_ -= units;
        strings_[prefix + attribute.name] = attribute.value;
    }
    // One prefix grows and shrinks along the walk, so that many elements below a deep
    // one cost no more than their names. The reader bounds the depth.
    const size_t length = prefix.size();
    for (const x::H<x::xml::Tag>& child : tag.children) {
        if (!child)
            continue;
        prefix.append(child->name).push_back(u'.');
        const bool read = Walk(*child, prefix);
        prefix.resize(length);
        if (!read)
            return false;
    }
    return true;
}

std::u16string Text::Get(const std::u16string& key) const
{
    const auto found = strings_.find(key);
    if (found == strings_.end())
        throw x::Exception(u"Can't find string with name = " + key, 0, true);
    return found->second;
}

} // namespace g
