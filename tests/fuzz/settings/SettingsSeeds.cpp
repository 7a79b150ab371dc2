// Seeds of the settings file: the program's own default file, and files the context
// manager writes for the services with changed values, in UTF-16 and in the code page.
#include "base/xCodePage.h"
#include "base/xContext.h"
#include "base/xml/xXmlTag.h"
#include "platform/os/pfUtf8.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/seeds/Seeds.h"
#include "tests/fuzz/settings/FuzzServices.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzz {

void WriteSettingsSeeds(const std::string& folder)
{
    const std::string written = folder + "/written.xml";
    x::ContextManager& manager = x::ContextManager::Instance();
    // Load also settles where the later Save writes, as Save takes no name; its result is not
    // checked.
    manager.Load(pf::Utf8ToUtf16(written));
    {
        x::ContextPtr<Options> options;
        options->gamma = 2.2f;
        // The accented letter differs between UTF-16 and the code page, and the ampersand and
        // angle brackets need escaping in XML.
        options->folder = u"caf\u00E9 & <effects>";
        options->values.v = {1, 2, 3};
        options->values.strings = {u"a", u"b"};
        x::ContextPtr<Sounds> sounds;
        sounds->mute = true;
    }
    manager.Save();

    std::ifstream in(written, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::u16string text;
    // Skips the two bytes of the byte order mark, then joins pairs low byte first: E9 00 becomes
    // U+00E9. An odd last byte is ignored.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    WriteSeed(folder, "written.ansi", x::ToNarrowAnsi(text));
    WriteSeed(folder, "default.xml",
              Utf16File(u"<ContextSettingsStorage >\n    <Contexts />\n</ContextSettingsStorage>\n"));
    // Single-byte text with an element the storage does not name and a Volume that is no number,
    // though the property is a float.
    WriteSeed(folder, "unknown.xml", std::string("<ContextSettingsStorage><Other/><Contexts><FuzzSounds>"
                                                 "<FuzzSounds Volume='x'/></FuzzSounds></Contexts>"
                                                 "</ContextSettingsStorage>"));
}

} // namespace fuzz
