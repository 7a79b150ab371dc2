// Drawing text over the recording device: where each glyph lands for every alignment,
// and the colours the codes give.
#include "tests/ui/2d/FontFixture.h"
#include "tests/ui/2d/RendererFixture.h"

#include <cmath>

namespace {

class FontDraw : public test::RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        pf::SetCurrentFolder(folder.Native());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        // The glyph file names white.bmp as its texture, so both files have to be in the folder
        // before the font loads.
        folder.Write("abc.fff", test::AbcFont().Texture(u"white.bmp").Build());
        folder.Write("white.bmp", test::WhiteBmp());
        font.Load(u"abc.fff");
        ASSERT_TRUE(font.charset);
        // Loading replaces the spacing with the charset's own, so these values must be set after
        // it. Every position expected below rests on them: a glyph advances by its width plus 1, a
        // line by 10 + 2.
        font.kerning = 1;
        font.lineInterval = 2;
        // Drops what loading recorded, so that the tests count only their own draw calls.
        script->calls.clear();
    }
    void TearDown() override
    {
        // The charset is let go while the pack manager and the device fixture it was loaded
        // through still exist.
        font.charset = nullptr;
        x::g_PackManager.Reset();
        RendererFixture::TearDown();
    }
    // Each drawn glyph as its top-left corner in virtual units and its colour.
    struct Quad {
        // The defaulted comparison is exact even for the floats; it works because Drawn rounds
        // positions to hundredths.
        float x, y;
        uint32_t colour;
        bool operator==(const Quad&) const = default;
    };
    // Takes one draw call as one glyph of four vertices, so glyph i begins at vertex 4 * i. This
    // holds only while the renderer's ring starts at its beginning and calls were cleared along
    // with it.
    std::vector<Quad> Drawn()
    {
        std::vector<Quad> out;
        const size_t count = script->Calls("DrawPrimitive(").size();
        for (size_t i = 0; i < count; ++i) {
            const zo::VertexC& v = Vertices(int32_t(4 * i))[0];
            // Undoes the half pixel offset and the 1.25 pixels to a virtual unit: pixel 124.5
            // becomes 125 / 1.25 = 100.
            out.push_back({std::round((PixelX(v.x) + 0.5f) / 1.25f * 100) / 100,
                           std::round((PixelY(v.y) + 0.5f) / 1.25f * 100) / 100, v.colour});
        }
        return out;
    }

    test::TempFolder folder;
    zo::Font font;
};

constexpr uint32_t kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000;

TEST_F(FontDraw, GlyphsFollowThePenAndTheAlignment)
{
    struct Case {
        const char* what;
        int32_t align;
        float gridX;
        const char16_t* text;
        std::vector<Quad> quads;
    };
    // With the pen at 100, b follows a at 100 + 8 + 1 = 109. "ab" measures 9 + 5 = 14, so right
    // alignment starts at 86 and centring at 93; "abc" measures 21 and is centred from 89.5, one
    // line of 12 lower. A '^' that starts no code is drawn as a glyph and advances by 2 + 1.
    const Case cases[] = {
        {"left", 0, 0, u"ab", {{100, 50, kWhite}, {109, 50, kWhite}}},
        {"missing glyph does not move", 0, 0, u"axb", {{100, 50, kWhite}, {109, 50, kWhite}}},
        {"right", 4, 0, u"ab", {{86, 50, kWhite}, {95, 50, kWhite}}},
        {"centred lines", 2, 0, u"ab\nabc", {{93, 50, kWhite}, {102, 50, kWhite},
                                             {89.5f, 62, kWhite}, {98.5f, 62, kWhite}, {103.5f, 62, kWhite}}},
        {"grid", 8, 16, u"a", {{96, 50, kWhite}}},   // 100 + 8, down to a multiple of 16
        {"grid of 0 does not snap", 8, 0, u"a", {{100, 50, kWhite}}},
        {"'^' before a letter and at the end", 0, 0, u"^a^", {{100, 50, kWhite}, {103, 50, kWhite}, {112, 50, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The font is shared by all cases, so alignment and grid are set anew each time.
        font.SetAlign(c.align);
        font.gridX = c.gridX;
        script->calls.clear();
        renderer = new zo::ImageRenderer;   // a fresh ring for each case
        zo::SetImageRenderer(renderer.GetPtr());
        font.DrawText(100, 50, c.text, 1);
        EXPECT_EQ(Drawn(), c.quads);
    }
}

TEST_F(FontDraw, ColourCodesMaskTheColourOrGivePureColours)
{
    struct Case {
        const char* what;
        x::Color4_<float> colour;
        bool independent;
        const char16_t* text;
        std::vector<uint32_t> colours;
    };
    // A half channel becomes 0x7F. Masking keeps the bits common to both colours: red FF0000 with
    // 7FFFFF gives 7F0000. Independent codes take only the alpha from the font's colour, and even
    // the text before the first code is pure white. Digits 8 and 9 give the same colours as 0 and
    // 1.
    const Case cases[] = {
        {"white", {1, 1, 1, 1}, false, u"ab^1c", {kWhite, kWhite, kRed}},
        {"digits", {1, 1, 1, 1}, false, u"^0a^2a^3a^4a^7a^8a^9a", {0xFF000000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, kWhite,
                                                                  0xFF000000, kRed}},
        {"masked", {0.5f, 1, 1, 0.5f}, false, u"a^1a^7a", {0x7F7FFFFF, 0x7F7F0000, 0x7F7FFFFF}},
        {"independent", {0.5f, 1, 1, 0.5f}, true, u"a^1a^7a", {0x7FFFFFFF, 0x7FFF0000, 0x7FFFFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer = new zo::ImageRenderer;
        zo::SetImageRenderer(renderer.GetPtr());
        script->calls.clear();
        // A colour that no case draws with, so the last check notices if DrawText leaves its own
        // behind.
        renderer->color = {0.25f, 0.25f, 0.25f, 0.25f};
        font.color = c.colour;
        font.independentColorTags = c.independent;
        font.DrawText(0, 0, c.text, 1);
        std::vector<uint32_t> colours;
        for (const Quad& q : Drawn())
            colours.push_back(q.colour);
        EXPECT_EQ(colours, c.colours);
        EXPECT_EQ(renderer->color, (x::Color4_<float>{0.25f, 0.25f, 0.25f, 0.25f}));   // put back
    }
}

TEST_F(FontDraw, ScaleMovesThePenAndTheLines)
{
    // The second line starts (10 + 2) * 2 = 24 units lower, at 34.
    font.DrawText(10, 10, u"a\nb", 2);
    EXPECT_EQ(Drawn(), (std::vector<Quad>{{10, 10, kWhite}, {10, 34, kWhite}}));
    // Vertex 2 is the corner opposite the first, so its x is the glyph's right edge: 10 + 8 * 2 =
    // 26.
    const zo::VertexC& corner = Vertices()[2];
    EXPECT_FLOAT_EQ(std::round((PixelX(corner.x) + 0.5f) / 1.25f), 26);   // 8 texels wide, twice
    zo::Font empty;
    // A font without a charset and a null text must both draw nothing, so the count below stays at
    // the two quads of the first call.
    empty.DrawText(0, 0, u"abc", 1);
    font.DrawText(0, 0, nullptr, 1);
    EXPECT_EQ(Drawn().size(), 2u);
}

// The debug views below the user interface see the font only as their text sink: the
// colour they set is the one the glyphs get, and their lines step by the font's spacing.
TEST_F(FontDraw, AsTheTextSinkOfTheDebugViews)
{
    // All calls go through the base reference, as the debug views make them, while the result is
    // read from the font itself.
    zo::TextSink& sink = font;
    sink.SetTextColor({1, 0, 0, 1});
    EXPECT_EQ(font.color, (x::Color4_<float>{1, 0, 0, 1}));
    EXPECT_EQ(sink.GetTextColor(), (x::Color4_<float>{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(sink.GetLineSpacing(), 12);   // 10 high, 2 between
    sink.DrawText(100, 50, u"ab", 1);
    sink.DrawText(100, 50 + sink.GetLineSpacing(), u"c", 1);
    EXPECT_EQ(Drawn(), (std::vector<Quad>{{100, 50, kRed}, {109, 50, kRed}, {100, 62, kRed}}));
}

} // namespace
