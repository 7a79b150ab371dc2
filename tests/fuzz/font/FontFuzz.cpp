// Random bytes as a glyph file or, after a first byte 'X', as an XML font description.
// Either the charset reads or the reader raises its own error text; whatever glyphs it
// kept measure and index without fault.
#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "ui/2d/zoCharset.h"
#include "ui/2d/zoFont.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::DataFolder(), fuzz::UseDataPack(), true);
    (void)ready;
    x::H<zo::Charset> charset(new zo::Charset);
    try {
        if (size > 0 && data[0] == 'X') {
            std::u16string text;
            for (size_t i = 1; i < size; ++i)
                text += char16_t(data[i]);
            charset->ReadDescriptionText(std::move(text), u"fonts\\");
        } else {
            x::mStream stream(data, uint32_t(size), false);
            charset->ReadGlyphs(stream, u"fuzz.fff", {0, 0});
        }
    } catch (const x::Exception&) {
        // the reader's own text
    }
    zo::Font font;
    font.charset = charset;
    font.kerning = charset->kerning;
    float fraction = 0;
    const char16_t text[] = u"a^1b\n^9c^";
    font.GetTextExtent(text, 1.5f);
    font.GetCharIndexAt(text, 7, 1, fraction);
    return 0;
}
