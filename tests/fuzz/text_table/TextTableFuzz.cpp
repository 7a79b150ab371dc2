// Random bytes as a language's "strings.xml", read into the game's text table through
// the packs as the start reads it. A file that reads gives every root attribute under
// its bare name; a key it cannot hold answers the table's own error.
#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xPackFile.h"
#include "base/xml/xXmlDocument.h"
#include "game/app/program/text_table.h"
#include "platform/os/pfUtf8.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr char16_t kStrings[] = u"language\\english\\strings.xml";

[[noreturn]] void TextTableFault(const char* what, const std::u16string& key)
{
    std::fprintf(stderr, "%s: '%s'\n", what, pf::Utf16ToUtf8(key).c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::UseDataPack(), x::LogOutput = &x::NoLogOutput, true);
    (void)ready;
    if (size > 1 << 16)
        return 0;
    fuzz::WriteFile("language/english/strings.xml", data, size);
    x::H<g::Text> text;
    try {
        text = new g::Text(kStrings);
    } catch (const x::Exception&) {
        return 0;
    }
    x::xml::Document document;
    try {
        document.Parse(x::file::ReadText(kStrings));
    } catch (const x::Exception&) {
        TextTableFault("the table read a file that does not parse", kStrings);
    }
    for (const x::xml::Attribute& attribute : document.root.attributes) {
        try {
            (void)text->Get(attribute.name);
        } catch (const x::Exception&) {
            TextTableFault("a root attribute is missing from the table", attribute.name);
        }
    }
    // No key holds a unit the reader refuses in names: '<' is such a unit.
    const std::u16string missing = u"<" + std::u16string(size % 7, u'.');
    try {
        (void)text->Get(missing);
        TextTableFault("a key no file can hold was found", missing);
    } catch (const x::Exception& e) {
        if (e.GetText() != u"Can't find string with name = " + missing || e.GetCode() != 0)
            TextTableFault("the missing key's error is another", e.GetText());
    }
    return 0;
}
