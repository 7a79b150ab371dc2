#include "engine/scene/text/zoText.h"

#include "base/xException.h"
#include "base/xPackFile.h"
#include "base/xPath.h"
#include "base/xml/xXmlDocument.h"

namespace zo {

Text::Text(const char16_t* path)
{
    const std::u16string name = x::file::NormalizePath(path);
    if (!x::file::CheckDataName(name))
        throw x::LightException(u"Failed to open file " + name);
    x::xml::Document document;
    document.Parse(x::file::ReadText(name));
    Walk(document.root, {});
}

Text::~Text() = default;

void Text::Walk(const x::xml::Tag& tag, const std::u16string& prefix)
{
    // Only the element's own name prefixes its texts, so a block of texts keeps its keys
    // wherever it is nested; the later of two equal keys wins.
    for (const x::xml::Attribute& attribute : tag.attributes)
        strings_[prefix + attribute.name] = attribute.value;
    for (const x::H<x::xml::Tag>& child : tag.children) {
        if (child)
            Walk(*child, child->name + u".");
    }
}

std::u16string Text::Get(const std::u16string& key) const
{
    const auto found = strings_.find(key);
    if (found == strings_.end())
        throw x::Exception(u"Can't find string with name = " + key);
    return found->second;
}

bool Text::TryGet(const std::u16string& key, std::u16string& out) const
{
    const auto found = strings_.find(key);
    if (found == strings_.end())
        return false;
    out = found->second;
    return true;
}

} // namespace zo
