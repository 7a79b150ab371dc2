// Glyph files of every version and their errors, the XML description and the sharing
// of a charset by its file name.
#include "tests/ui/2d/FontFixture.h"
#include "tests/support/LogCapture.h"

#include "engine/frame/zoResourceControl.h"

#include <cmath>
#include <cstring>
#include <limits>

using test::FffBuilder;
using test::FontFixture;

namespace {

using Charset = FontFixture;

// Reads the same two glyphs in each version and checks how pixels of the texture turn into sizes,
// texture regions and spacing.
TEST_F(Charset, EachVersionReadsItsOwnFields)
{
    struct Case {
        int32_t version;
        float scale;
    };
    // A scale other than 1 is tried with version 3 only; the expected values for the rest are
    // those of scale 1.
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{3, 2}}) {
        SCOPED_TRACE(c.version);
        SCOPED_TRACE(c.scale);
        // Version and scale go into the name, so each row has a file of its own and the name check
        // at the end tells them apart.
        const std::string name = "v" + std::to_string(c.version) + "_" + std::to_string(int(c.scale)) + ".fff";
        x::H<zo::Charset> charset = Read(FffBuilder()
                                             .Version(c.version)
                                             .SecondName(u"unused")
                                             .Pair(3, 4)
                                             .Kerning(2)
                                             .LineInterval(3)
                                             .Scale(c.scale)
                                             .TextureSize(128, 64)
                                             .CharCount(2)
                                             .Glyph('A', 16, 8, 32, 20)
                                             .Glyph('B', 0, 0, 4, 30),
                                         name);
        ASSERT_TRUE(charset);
        ASSERT_EQ(charset->glyphs.size(), 2u);
        const zo::Image* a = charset->GetGlyph(u'A');
        ASSERT_TRUE(a);
        // The size is right minus left and bottom minus top, times the scale: 32 - 16 = 16 by 20 -
        // 8 = 12, and with scale 2 it is 32 by 24.
        EXPECT_EQ(a->size, (x::Vector4_<float>{0, 0, 16 * c.scale, 12 * c.scale}));
        // The region is a fraction of the texture and must not be scaled: 16 / 128 = 0.125 across
        // and 20 / 64 = 0.3125 down, whatever the scale.
        EXPECT_EQ(a->texRgn, (x::Vector4_<float>{16 / 128.f, 8 / 64.f, 32 / 128.f, 20 / 64.f}));
        EXPECT_EQ(a->offset, (x::Vector2_<float>{0, 0}));
        EXPECT_EQ(a->color, (x::Color4_<float>{1, 1, 1, 1}));
        // Kerning goes from texture pixels to a screen 640 wide, line interval to one 480 high.
        // Here that is 2 × 640 / 128 = 10 and 3 × 480 / 64 = 22.5, doubled with scale 2.
        EXPECT_FLOAT_EQ(charset->kerning, 2 * 640 / 128.f * c.scale);
        EXPECT_FLOAT_EQ(charset->lineInterval, 3 * 480 / 64.f * c.scale);
        // The tallest glyph sets the line height: B with 30, not A with 12.
        EXPECT_FLOAT_EQ(charset->lineHeight, 30 * c.scale);
        EXPECT_EQ(charset->GetName(), test::U16(name));
    }
}

TEST_F(Charset, WithoutATextureSizeTheTextureIs256Square)
{
    // The defaults show in the results: 64 / 256 = 0.25 and 128 / 256 = 0.5 for the region, and a
    // kerning of 1 × 640 / 256 = 2.5.
    x::H<zo::Charset> charset = Read(FffBuilder().Version(1).Kerning(1).Glyph('x', 0, 0, 64, 128));
    ASSERT_TRUE(charset && charset->GetGlyph(u'x'));
    EXPECT_EQ(charset->GetGlyph(u'x')->texRgn, (x::Vector4_<float>{0, 0, 0.25f, 0.5f}));
    EXPECT_FLOAT_EQ(charset->kerning, 2.5f);
}

TEST_F(Charset, MalformedFilesFailWithTheirTexts)
{
    // NaN compares false with everything, so a scale check that only asks for too small or too
    // large would let it through; it needs a row of its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        FffBuilder file;
        const char16_t* suffix;
        // The prefix differs by error: a bad header is reported under zo::Font::, while version,
        // count, mode and code errors are reported under Font::.
        const char16_t* prefix;
    };
    // The second row has two faults and expects the header text, so the magic is checked before
    // the version. The codes 256 and -1 lie just outside the 0 to 255 that a glyph file may use.
    const Case cases[] = {
        {"magic", FffBuilder().Magic("ffg"), u" - bad file header", u"zo::Font::"},
        {"magic before a bad version", FffBuilder().Magic("gff").Version(9), u" - bad file header", u"zo::Font::"},
        {"version 0", FffBuilder().Version(0), u" - bad file version", u"Font::"},
        {"version 4", FffBuilder().Version(4), u" - bad file version", u"Font::"},
        {"char count", FffBuilder().Version(2).CharCount(-1), u" - bad number of chars", u"Font::"},
        {"mode", FffBuilder().Version(2).Glyph('a', 0, 0, 1, 1, 1), u" - unsupported mode", u"Font::"},
        {"code 256", FffBuilder().Version(1).Glyph(256, 0, 0, 1, 1), u" - bad char num", u"Font::"},
        {"code -1", FffBuilder().Glyph(-1, 0, 0, 1, 1), u" - bad char num", u"Font::"},
        {"texture width 0", FffBuilder().TextureSize(0, 64), u" - bad file header", u"zo::Font::"},
        {"texture height -4", FffBuilder().TextureSize(64, -4), u" - bad file header", u"zo::Font::"},
        {"scale 0", FffBuilder().Scale(0), u" - bad file header", u"zo::Font::"},
        {"scale -1", FffBuilder().Scale(-1), u" - bad file header", u"zo::Font::"},
        {"scale 65", FffBuilder().Scale(65), u" - bad file header", u"zo::Font::"},
        {"scale nan", FffBuilder().Scale(nan), u" - bad file header", u"zo::Font::"},
        {"scale inf", FffBuilder().Scale(inf), u" - bad file header", u"zo::Font::"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("bad.fff", c.file.Build());
        // The whole text is compared: prefix, file name, suffix, so the first row gives
        // "zo::Font::bad.fff - bad file header".
        EXPECT_EQ(test::Narrow(ErrorOf("bad.fff")), test::Narrow(c.prefix + std::u16string(u"bad.fff") + c.suffix));
    }
}

// A load that fails part way hands back what it had read, but such a charset is not entered among
// the shared resources.
TEST_F(Charset, GlyphsReadBeforeAnErrorStay)
{
    // Two good records come before code 300, which is out of range; those two must be there after
    // the error.
    folder.Write("cut.fff", FffBuilder().Glyph('a', 0, 0, 4, 4).Glyph('b', 0, 0, 4, 4).Glyph(300, 0, 0, 1, 1).Build());
    x::H<zo::Charset> kept;
    EXPECT_EQ(test::Narrow(ErrorOf("cut.fff", &kept)), "Font::cut.fff - bad char num");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->glyphs.size(), 2u);
    EXPECT_EQ(zo::ResourceControl::Instance()->Find(u"cut.fff"), nullptr);   // never named

    // A file that ends inside a record, or claims more records than it holds, raises the
    // stream's read error; the log names the file.
    struct Short {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t glyphsKept;
    };
    // Cutting three bytes tears the record of b, so only a is whole and one glyph is kept.
    std::vector<uint8_t> cut = FffBuilder().Glyph('a', 0, 0, 4, 4).Glyph('b', 0, 0, 4, 4).Build();
    cut.resize(cut.size() - 3);
    std::vector<uint8_t> header = cut;
    header.resize(6);   // inside the version
    // The number kept is that of whole records before the data ends. In the second row the count
    // claims 0x7FFFFFFF records but one is present, so reading must stop at the end of the data.
    const Short shorts[] = {
        {"short.fff", cut, 1},
        {"many.fff", FffBuilder().GlyphCount(0x7FFFFFFF).Glyph('a', 0, 0, 4, 4).Build(), 1},
        {"header.fff", header, 0},
    };
    for (const Short& c : shorts) {
        SCOPED_TRACE(c.name);
        folder.Write(c.name, c.bytes);
        // The capture has to exist before the load, as the failure is logged during it.
        test::LogCapture log;
        x::H<zo::Charset> charset;
        try {
            zo::LoadCharset(charset, std::u16string(c.name, c.name + std::strlen(c.name)), true, true);
            // Reached only when the load did not throw, which would otherwise go unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const x::Exception& e) {
            EXPECT_EQ(test::Narrow(e.GetText()), "Font::" + std::string(c.name) + " - the file ends early")
                << "the failure names the glyph file";
        }
        if (c.glyphsKept > 0) {
            ASSERT_TRUE(charset);
            EXPECT_EQ(charset->glyphs.size(), c.glyphsKept);
        }
        EXPECT_NE(log.Text().find("Font::" + std::string(c.name) + " - the file ends early"), std::string::npos)
            << log.Text();
    }
    // A negative count reads no record.
    folder.Write("none.fff", FffBuilder().GlyphCount(-5).Build());
    // The handle still holds the two glyphs of cut.fff, so an empty map afterwards shows that they
    // were not carried over. With no glyph to measure, the line height is 0.
    EXPECT_EQ(ErrorOf("none.fff", &kept), u"");
    EXPECT_TRUE(kept->glyphs.empty());
    EXPECT_EQ(kept->lineHeight, 0);
}

TEST_F(Charset, FarCornersOfACellDoNotOverflow)
{
    // The difference of these two is 4294967295, more than an int32_t holds, so the subtraction
    // must be done in a wider type. Swapped corners give the same amount below zero, and the line
    // height takes the larger one.
    const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    x::H<zo::Charset> charset = Read(FffBuilder().Glyph('a', lo, lo, hi, hi).Glyph('b', hi, hi, lo, lo));
    ASSERT_TRUE(charset && charset->GetGlyph(u'a') && charset->GetGlyph(u'b'));
    EXPECT_FLOAT_EQ(charset->GetGlyph(u'a')->size.z, 4294967295.0f);
    EXPECT_FLOAT_EQ(charset->GetGlyph(u'b')->size.w, -4294967295.0f);
    EXPECT_FLOAT_EQ(charset->lineHeight, 4294967295.0f);
}

TEST_F(Charset, LaterGlyphOfACodeReplacesTheEarlier)
{
    x::H<zo::Charset> charset = Read(FffBuilder().Glyph('a', 0, 0, 4, 4).Glyph('a', 0, 0, 9, 2));
    ASSERT_TRUE(charset && charset->GetGlyph(u'a'));
    EXPECT_EQ(charset->glyphs.size(), 1u);
    EXPECT_EQ(charset->GetGlyph(u'a')->size.z, 9);
    // The height of 4 comes from the record that was replaced, whose successor is only 2 high: the
    // maximum is kept while reading, not worked out from the glyphs that remain.
    EXPECT_EQ(charset->lineHeight, 4);   // the largest height of all records
}

TEST_F(Charset, CodesAreKeyedThroughTheCodePage)
{
    // The same bytes are read twice. Code 0xC0 becomes U+00C0 at first and U+0410 under code page
    // 1251, while 'a' is the same in both.
    const FffBuilder file = FffBuilder().Glyph(0xC0, 0, 0, 1, 1).Glyph('a', 0, 0, 1, 1);
    x::H<zo::Charset> western = Read(file, "w.fff");
    ASSERT_TRUE(western);
    EXPECT_TRUE(western->GetGlyph(u'\u00C0'));
    // Must come before the second load, because codes are turned into characters while the file is
    // read.
    ASSERT_TRUE(x::CodePage::Select(1251));
    x::H<zo::Charset> cyrillic = Read(file, "c.fff");
    ASSERT_TRUE(cyrillic);
    EXPECT_TRUE(cyrillic->GetGlyph(u'\u0410'));
    EXPECT_FALSE(cyrillic->GetGlyph(u'\u00C0'));
    EXPECT_TRUE(cyrillic->GetGlyph(u'a'));
}

TEST_F(Charset, OneFileIsLoadedOnceAndShared)
{
    folder.Write("shared.fff", FffBuilder().Glyph('a', 0, 0, 4, 4).Build());
    x::H<zo::Charset> first, second, missing;
    zo::LoadCharset(first, u"shared.fff", false, true);
    zo::LoadCharset(second, u"shared.fff", false, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.GetPtr(), second.GetPtr());
    EXPECT_EQ(zo::ResourceControl::Instance()->Find(u"shared.fff"), first.GetPtr());
    // Unlike a broken file, this one raises no exception; the handle just stays null.
    zo::LoadCharset(missing, u"absent.fff", false, false);   // not in a pack: left alone
    EXPECT_FALSE(missing);
    zo::LoadCharset(missing, u"", true, true);
    EXPECT_FALSE(missing);
    // Both handles must go before the lookup: the resource control finds a charset by name but
    // does not keep it alive.
    first = nullptr;
    second = nullptr;
    EXPECT_EQ(zo::ResourceControl::Instance()->Find(u"shared.fff"), nullptr);
}

TEST_F(Charset, DescriptionCombinesItsGlyphFiles)
{
    folder.MakeFolder("fonts");
    // Both files hold a b, so the result shows which one wins; the sources in the description are
    // given relative to its own folder.
    folder.Write("fonts/one.fff", FffBuilder().Kerning(1).Glyph('a', 0, 0, 4, 10).Glyph('b', 0, 0, 4, 4).Build());
    folder.Write("fonts/two.irf", FffBuilder().Version(1).Kerning(2).Glyph('b', 0, 0, 7, 6).Build());
    // The offset is written with spaces inside and outside the brackets and must still be read;
    // the last charset tag has no source and adds nothing.
    folder.Write("fonts/both.xml",
                 "<font><charset src='one.fff'/><charset src='two.irf' offset=' ( 1.5 , -2 )'/><charset/></font>");
    x::H<zo::Charset> charset;
    zo::LoadCharset(charset, u"fonts\\both.xml", false, true);
    ASSERT_TRUE(charset);
    ASSERT_EQ(charset->glyphs.size(), 2u);
    EXPECT_EQ(charset->GetGlyph(u'a')->offset, (x::Vector2_<float>{0, 0}));
    // The b of the second file replaces the first one's, which was 4 wide, and takes the offset of
    // its own tag.
    EXPECT_EQ(charset->GetGlyph(u'b')->size.z, 7);
    EXPECT_EQ(charset->GetGlyph(u'b')->offset, (x::Vector2_<float>{1.5f, -2}));
    // The height is the largest over both files, 10 from a, whereas kerning is simply overwritten
    // by the later file: 5 and not 2.5.
    EXPECT_EQ(charset->lineHeight, 10);
    EXPECT_FLOAT_EQ(charset->kerning, 2 * 640 / 256.f);   // the last file's
    EXPECT_EQ(charset->GetName(), u"fonts\\both.xml");
}

TEST_F(Charset, DescriptionErrors)
{
    // This glyph file is sound, so an error in a row that names it comes from the description.
    folder.Write("g.fff", FffBuilder().Glyph('a', 0, 0, 4, 4).Build());
    struct Case {
        const char* xml;
        const char* part;
    };
    // Only a part of each message is compared. In the sixth row the steps upwards are dropped from
    // the name and etc\g.fff is looked for; a drive letter is refused outright.
    const Case cases[] = {
        {"<fonts><charset src='g.fff'/></fonts>", "'font' tag expected"},
        {"<font><glyphs src='g.fff'/></font>", "'glyphs' : unknown tag"},
        {"<font><charset src='g.fff' size='3'/></font>", "'size' : unknown attribute"},
        {"<font><charset src='g.fff' offset='(1, x)'/></font>", "floating point number expected"},
        {"<font><charset src='missing.fff'/></font>", "missing.fff"},
        // Names from the file stay inside the data roots.
        {"<font><charset src='..\\..\\etc\\g.fff'/></font>", "Failed to open file etc\\g.fff"},
        {"<font><charset src='C:\\g.fff'/></font>", "outside the data folders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        folder.Write("d.xml", c.xml);
        const std::string text = test::Narrow(ErrorOf("d.xml"));
        EXPECT_NE(text.find(c.part), std::string::npos) << text;
    }
    // Capitals are not "xml": the description is taken for a glyph file.
    folder.Write("D.XML", "<font/>");
    // The extension is compared with its case, and the text of the description does not begin with
    // a glyph file's magic, hence the header error.
    EXPECT_EQ(test::Narrow(ErrorOf("D.XML")), "zo::Font::D.XML - bad file header");
}

} // namespace
