// The colour record's conversions with their undefined-hue rules, the pure colour and
// whiteness, the two text forms, and the colour of every gradient kind.
#include "ui/uiColorDialogGradient.h"
#include "ui/uiColorDialogModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace ui_ColorDialog;

// Checks the colour arithmetic beneath the dialog without any window: a ColorModel keeps RGB and
// HSV in step through its setters, text functions turn colours into strings and back, and gradient
// textures compute a colour from a coordinate and a reference ColorModel. Most tests run a table
// of cases whose expected values are worked out by hand. Hue runs from 0 to 1 with red at both
// ends, and a colour without a hue of its own keeps the earlier one, so the state before a call
// matters as much as its arguments.
struct Rgb {
    float r, g, b;
};

void ExpectRgb(const ColorModel& c, Rgb expected)
{
    EXPECT_NEAR(c.r, expected.r, 1e-5f);
    EXPECT_NEAR(c.g, expected.g, 1e-5f);
    EXPECT_NEAR(c.b, expected.b, 1e-5f);
}

// Writes the fields directly, so RGB is not brought in line; it only supplies the earlier hue and
// saturation that SetRgb may keep.
ColorModel WithHs(float h, float s)
{
    ColorModel c;
    c.h = h;
    c.s = s;
    return c;
}

TEST(ColorModel, HsvGivesRgbWithRedAtBothEndsAndGreysForZeroSaturation)
{
    struct Case {
        float h, s, v;
        Rgb expected;
    };
    const Case cases[] = {
        {1.0f, 1, 1, {1, 0, 0}},     {0, 1, 1, {1, 0, 0}},          {1.0f / 3, 1, 1, {0, 1, 0}},
        {2.0f / 3, 1, 1, {0, 0, 1}}, {0.73f, 0, 0.4f, {0.4f, 0.4f, 0.4f}}, {0.5f, 1, 0.5f, {0, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hsv " << c.h << " " << c.s << " " << c.v);
        ColorModel m;
        m.SetHsv(c.h, c.s, c.v);
        ExpectRgb(m, c.expected);
        // Exact equality: a hue of 1 must stay 1 and not wrap to 0, although both give red.
        EXPECT_EQ(m.h, c.h);
        EXPECT_EQ(m.v, c.v);
    }
    ColorModel outside;
    outside.SetRgb(0.2f, 0.3f, 0.4f);
    // A hue above 1 is out of range and leaves the RGB as it was.
    outside.SetHsv(1.5f, 1, 1);
    ExpectRgb(outside, {0.2f, 0.3f, 0.4f});
}

TEST(ColorModel, RgbGivesHsvKeepingTheHueAndSaturationWhereTheyAreUndefined)
{
    struct Case {
        ColorModel before;
        Rgb rgb;
        float h, s, v;
    };
    // For the last row the largest component is red and the spread is 1, so the hue is (0 - 0.5) /
    // 6 = -1/12, and adding 1 gives 11/12. Grey has no spread to divide by, so the earlier hue and
    // saturation stand.
    const Case cases[] = {
        {WithHs(0.6f, 0.8f), {0.5f, 0.5f, 0.5f}, 0.6f, 0.8f, 0.5f},   // grey keeps h and s
        {WithHs(0.6f, 0.8f), {0, 0, 0}, 0.6f, 0.8f, 0},               // black too
        {WithHs(0.6f, 0.8f), {1, 0, 0}, 0, 1, 1},                     // red is red, not the old hue
        {WithHs(1.0f, 0.8f), {1, 0, 0}, 1.0f, 1, 1},                  // the red at the bar's far end stays
        {WithHs(0, 0), {0, 1, 0}, 1.0f / 3, 1, 1},
        {WithHs(0, 0), {0, 0, 1}, 2.0f / 3, 1, 1},
        {WithHs(0, 0), {1, 0, 0.5f}, 11.0f / 12, 1, 1},               // a negative hue gets a turn added
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rgb " << c.rgb.r << " " << c.rgb.g << " " << c.rgb.b << " on h "
                                        << c.before.h);
        ColorModel m = c.before;
        m.SetRgb(c.rgb.r, c.rgb.g, c.rgb.b);
        EXPECT_NEAR(m.h, c.h, 1e-6f);
        EXPECT_NEAR(m.s, c.s, 1e-6f);
        EXPECT_NEAR(m.v, c.v, 1e-6f);
    }
}

TEST(ColorModel, ComponentSettersRecomputeTheOtherHalf)
{
    ColorModel m;
    m.SetRgb(0, 0, 1);
    // Blue with full red is magenta, hue 5/6.
    m.SetRed(1);
    EXPECT_NEAR(m.h, 5.0f / 6, 1e-6f);
    m.SetGreen(1).SetBlue(1);
    EXPECT_NEAR(m.h, 5.0f / 6, 1e-6f) << "white keeps the hue";
    // Magenta comes back from white only because the hue of 5/6 outlived the two steps before.
    m.SetSat(1);
    ExpectRgb(m, {1, 0, 1});
    m.SetVal(0.5f).SetHue(0);
    ExpectRgb(m, {0.5f, 0, 0});
}

TEST(ColorModel, ThePureColourAndWhiteness)
{
    struct Case {
        Rgb in;
        Rgb pure;
    };
    // Whiteness is the smallest component w, and the pure colour is (c - w) / (1 - w). For 0.2,
    // 0.5, 0.8, w is 0.2 and the result 0, 0.3 / 0.8 = 0.375 and 0.6 / 0.8 = 0.75. White has w =
    // 1, where the divisor is 0, and must give black.
    const Case cases[] = {
        {{1, 0.75f, 0.5f}, {1, 0.5f, 0}},
        {{0.2f, 0.5f, 0.8f}, {0, 0.375f, 0.75f}},
        {{1, 1, 1}, {0, 0, 0}},
        {{0, 0.4f, 0.9f}, {0, 0.4f, 0.9f}},
        {{0.6f, 0.6f, 0.3f}, {0.3f / 0.7f, 0.3f / 0.7f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rgb " << c.in.r << " " << c.in.g << " " << c.in.b);
        ColorModel m;
        m.SetRgb(c.in.r, c.in.g, c.in.b);
        EXPECT_NEAR(m.GetWhiteness(), std::min({c.in.r, c.in.g, c.in.b}), 1e-6f);
        m.RemoveWhite();
        ExpectRgb(m, c.pure);
        EXPECT_EQ(m.GetWhiteness(), 0) << "exactly 0";
    }
    ColorModel red;
    // On a colour without white each component moves towards 1 by the given share: 0 becomes 0.5
    // and 1 stays. Saturation follows, (1 - 0.5) / 1 = 0.5.
    red.SetRgb(1, 0, 0).SetWhiteness(0.5f);
    ExpectRgb(red, {1, 0.5f, 0.5f});
    EXPECT_NEAR(red.s, 0.5f, 1e-6f);
}

// Components are cut, not rounded: 0.5 * 255 = 127.5 gives 127, or 7F.
TEST(ColorText, AlphaAndHexTextsTruncate)
{
    EXPECT_EQ(ColorText(1, 0.5f, 0, 1), u"FF7F00FF");
    EXPECT_EQ(ColorText(0, 1, 0, 0.5f), u"00FF007F");
    EXPECT_EQ(AlphaText(1), u"255");
    EXPECT_EQ(AlphaText(0.5f), u"127");
    EXPECT_EQ(AlphaText(0), u"0");
}

TEST(ColorText, HexTextsReadAsTheScriptsNumbers)
{
    struct Case {
        const char16_t* text;
        bool ok;
        std::array<float, 4> rgba;
    };
    const float u = 0.003921569f;
    // Only the length decides success: exactly eight characters, read as four pairs. In the last
    // row 12 is 18, and a pair starting with a space reads as 0 because the space is not skipped.
    const Case cases[] = {
        {u"FF7F00FF", true, {1, 127 * u, 0, 1}},
        {u"ff7f00ff", true, {1, 127 * u, 0, 1}},
        {u"GG000000", true, {0, 0, 0, 0}},          // no leading digit reads as 0
        {u"0G800000", true, {0, 128 * u, 0, 0}},    // the leading digits only
        {u"00FF0080", true, {0, 1, 0, 128 * u}},
        {u"FF7F00F", false, {}},
        {u"FF7F00FF0", false, {}},
        {u"", false, {}},
        {u"12 4\"xyz", true, {18 * u, 0, 0, 0}},   // a pair without a leading digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        // Nines lie outside the range of a component, so an untouched array can be told from a
        // parsed one.
        std::array<float, 4> rgba{9, 9, 9, 9};
        ASSERT_EQ(ParseColorText(c.text, rgba), c.ok);
        for (size_t i = 0; c.ok && i < 4; ++i)
            EXPECT_NEAR(rgba[i], c.rgba[i], 1e-6f) << i;
        if (!c.ok) {
            EXPECT_EQ(rgba[0], 9) << "a failure leaves the colour";
        }
    }
}

TEST(GradientTexture, EveryKindGivesItsColourAtACoordinate)
{
    ColorModel ref;
    ref.SetRgb(0.2f, 0.4f, 0.6f);
    struct Case {
        const char* name;
        std::unique_ptr<GradientTexture> texture;
        float u, v;
        ColorModel expected;
    };
    // Filled one by one because a Case owns a unique_ptr and cannot be copied out of an
    // initializer list.
    std::vector<Case> cases;
    cases.push_back({"main", std::make_unique<GradientMain>(), 0.5f, 0.25f, ColorModel{}.SetHsv(0.5f, 1, 0.75f)});
    cases.push_back({"red", std::make_unique<GradientRed>(), 0.9f, 0.3f, ColorModel{}.SetRgb(0.9f, 0.4f, 0.6f)});
    cases.push_back({"green", std::make_unique<GradientGreen>(), 0.9f, 0.3f, ColorModel{}.SetRgb(0.2f, 0.9f, 0.6f)});
    cases.push_back({"blue", std::make_unique<GradientBlue>(), 0.9f, 0.3f, ColorModel{}.SetRgb(0.2f, 0.4f, 0.9f)});
    cases.push_back({"hue", std::make_unique<GradientHue>(), 1.0f / 3, 0.7f, ColorModel{}.SetRgb(0, 1, 0)});
    cases.push_back({"sat", std::make_unique<GradientSat>(), 0, 0.7f, ColorModel{}.SetRgb(0.6f, 0.6f, 0.6f)});
    cases.push_back({"val", std::make_unique<GradientVal>(), 0.3f, 0.7f, ColorModel{}.SetHsv(ref.h, ref.s, 0.3f)});
    ColorModel whiter;
    // Each component goes halfway to 1, from 0.2, 0.4, 0.6 to 0.6, 0.7, 0.8: this kind runs along
    // v and ignores u. The fields are written directly, which is enough as only RGB is compared.
    whiter.r = 0.6f, whiter.g = 0.7f, whiter.b = 0.8f;
    cases.push_back({"whiteness", std::make_unique<GradientWhiteness>(), 0.9f, 0.5f, whiter});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.texture->reference = ref;
        const ColorModel at = c.texture->ColorAt(c.u, c.v);
        ExpectRgb(at, {c.expected.r, c.expected.g, c.expected.b});
        // The texel must match ColorAt and be opaque.
        const x::Color4_<float> texel = c.texture->GetTexel({c.u, c.v}, {0.01f, 0.01f});
        EXPECT_NEAR(texel.r, c.expected.r, 1e-5f);
        EXPECT_NEAR(texel.b, c.expected.b, 1e-5f);
        EXPECT_EQ(texel.a, 1);
    }
}

} // namespace
