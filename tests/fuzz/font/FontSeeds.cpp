// Seeds of the glyph files and font descriptions: every version and flag, and the
// broken headers that the reader names.
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/seeds/Seeds.h"
#include "tests/support/FffBuilder.h"

#include <string>

namespace fuzz {

void WriteFontSeeds(const std::string& folder)
{
    using test::FffBuilder;
    // The builders mix sound files with broken ones, such as a header that announces 1000000
    // glyphs when one follows.
    const FffBuilder files[] = {
        FffBuilder().Version(1).Glyph('a', 0, 0, 8, 10),
        FffBuilder().Version(2).CharCount(2).TextureSize(64, 32).Glyph('a', 0, 0, 8, 10).Glyph('b', 8, 0, 12, 10),
        FffBuilder().Version(3).Scale(2).SecondName(u"second").Pair(1, 2).Kerning(3).LineInterval(-1)
            .Glyph(0xC0, 0, 0, 4, 4),
        FffBuilder().Magic("ffg"),
        FffBuilder().Version(2).Glyph('a', 0, 0, 1, 1, 1),
        FffBuilder().GlyphCount(1000000).Glyph('a', 0, 0, 1, 1),
        FffBuilder().TextureSize(0, 0),
    };
    // Names follow the order of the array, glyphs0.fff to glyphs6.fff, so a builder put in the
    // middle renames those after it.
    int n = 0;
    for (const FffBuilder& file : files)
        WriteSeed(folder, "glyphs" + std::to_string(n++) + ".fff", file.Build());
    // The leading X sends the rest to the XML reader; without it the text would be read as a glyph
    // file.
    WriteSeed(folder, "font0.xml", std::string("X<font><charset src='a.fff' offset='(1, 2)'/><charset/></font>"));
    WriteSeed(folder, "font1.xml", std::string("X<font><glyphs/><charset size='1'/></font>"));
}

} // namespace fuzz
