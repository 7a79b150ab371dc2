// The converter's font, written by the build: it loads through the real readers,
// measures as its cells say, and the same input gives the same bytes.
#include "tests/ui/2d/FontFixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

using test::FontFixture;

namespace {

// A path that cannot be opened gives an empty vector, since a failed stream equals the end
// iterator at once; callers tell a missing file by that.
std::vector<char> Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FontConverter : public FontFixture {
protected:
    void SetUp() override
    {
        // The base fixture must run first: it makes the temporary folder current and opens the
        // pack that the loader reads from.
        FontFixture::SetUp();
        for (const char* file : {"dejavu14.fff", "dejavu14.xml", "dejavu14.png"}) {
            const std::vector<char> bytes = Contents(std::string(VK_TEST_FONT_DIR) + "/" + file);
            // A fatal failure in SetUp keeps the test body from running, so a font that was not
            // built is reported by its file name.
            ASSERT_FALSE(bytes.empty()) << file;
            folder.Write(file, std::string(bytes.begin(), bytes.end()));
        }
    }
};

TEST_F(FontConverter, WrittenFontLoadsAndMeasures)
{
    zo::Font font;
    font.Load(u"dejavu14.xml");
    ASSERT_TRUE(font.charset);
    const zo::Charset& charset = *font.charset;
    EXPECT_EQ(charset.kerning, 0);
    EXPECT_GE(charset.lineHeight, 14);
    EXPECT_LE(charset.lineHeight, 20);
    // Every printable ASCII character and the accented letters of the page have a cell.
    for (char16_t c = 32; c < 127; ++c)
        EXPECT_TRUE(charset.GetGlyph(c)) << int(c);
    EXPECT_TRUE(charset.GetGlyph(u'\u00E9'));
    EXPECT_TRUE(charset.GetGlyph(u'\u20AC'));   // 0x80 of 1252
    const zo::Image& m = *charset.GetGlyph(u'm');
    const zo::Image& i = *charset.GetGlyph(u'i');
    // Cells of different widths show that the font was converted as proportional.
    EXPECT_GT(m.size.z, i.size.z);
    EXPECT_EQ(m.size.w, charset.lineHeight);
    // The right texture edge is a fraction of the texture's width, with a little room for rounding
    // above 1.
    EXPECT_LT(m.texRgn.z, 1.0001f);
    // With the charset's kerning at 0, checked above, the width is the plain sum of both cells.
    EXPECT_FLOAT_EQ(font.GetTextWidth(u"mi", 1), m.size.z + i.size.z);
    // The code ^1 measures nothing, so only the scale of 2 changes the result.
    EXPECT_FLOAT_EQ(font.GetTextWidth(u"^1mi", 2), 2 * (m.size.z + i.size.z));
}

TEST_F(FontConverter, SameInputSameBytesForEveryVersion)
{
    for (int version = 1; version <= 3; ++version) {
        SCOPED_TRACE(version);
        const std::string v = std::to_string(version);
        // Both runs differ only in their output folder, a1 and b1 for version 1, so any difference
        // in the bytes comes from the converter itself.
        for (const char* run : {"a", "b"}) {
            folder.MakeFolder(std::string(run) + v);
            const std::string command = std::string(VK_FONTCONV) + " " + VK_DEJAVU + " 11 1251 " + v + " " +
                                        folder.Native(run + v) + " small irf";
            // Stops at the first failed run, before files that were not written are compared.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        for (const char* file : {"small.irf", "small.png", "small.xml"})
            EXPECT_EQ(folder.Read("a" + v + "/" + file), folder.Read("b" + v + "/" + file)) << file;
        // Read under the page it was made for, the Cyrillic letters are keys.
        x::CodePage::Select(1251);
        x::H<zo::Charset> charset;
        zo::LoadCharset(charset, test::U16("a" + v + "\\small.xml"), false, true);
        x::CodePage::Select(1252);
        ASSERT_TRUE(charset);
        EXPECT_TRUE(charset->GetGlyph(u'\u0416'));
        EXPECT_TRUE(charset->GetGlyph(u'a'));
    }
    // A font file that does not exist must give a non-zero exit code; the output is discarded to
    // keep the test log short.
    EXPECT_NE(std::system((std::string(VK_FONTCONV) + " missing.ttf 11 1252 3 . x > /dev/null 2>&1").c_str()), 0);
}

#ifdef VK_CONSOLE_FONT_DIR
TEST_F(FontConverter, ConsoleFontOfTheClientLoadsMonospaced)
{
    folder.MakeFolder("engine");
    folder.MakeFolder("engine/console");
    for (const char* file : {"console.fff", "console.xml", "console.png"}) {
        const std::vector<char> bytes = Contents(std::string(VK_CONSOLE_FONT_DIR) + "/" + file);
        ASSERT_FALSE(bytes.empty()) << file;
        folder.Write(std::string("engine/console/") + file, std::string(bytes.begin(), bytes.end()));
    }
    zo::Font font;
    font.Load(u"engine\\console\\console.xml");
    ASSERT_TRUE(font.charset);
    EXPECT_EQ(font.GetFileName(), u"engine\\console\\console.xml");
    // Without this check, two widths of 0 would pass the comparison below.
    EXPECT_GT(font.GetTextWidth(u"W", 1), 0);
    // The narrow i and the wide W must advance the pen equally, which is what makes the font
    // monospaced.
    EXPECT_FLOAT_EQ(font.GetTextWidth(u"iiii", 1), font.GetTextWidth(u"WWWW", 1));
}
#endif

} // namespace
