/*
 * Checks how controls and curves are filled from XML tags, both parsed from text and built in
 * code. ReadControl parses a text, lets the control read the root tag and turns a thrown error
 * into a string, so a test can look for part of the message or demand an empty one. Mistakes in
 * parsed text end the read with an error that names the line, while the same sort of mistake in a
 * tag built by hand is passed over. Successful reads are judged by the control's entries, its
 * current value and the concrete curve types behind the handles.
 */
#include "AnimTestSupport.h"

#include "base/xException.h"
#include "base/xml/xXmlDocument.h"
#include "engine/anim/zoSinAnim.h"
#include "engine/anim/zoSplineAnim.h"
#include "platform/os/pfUtf8.h"

#include <string>

namespace {

// Reads the text as a float control's tag; the error text of the read, or "".
std::u16string ReadControl(const std::u16string& text, zo::AnimControl<float>& control)
{
    // Parsing stands outside the try block: malformed XML would escape as an exception and fail
    // the test instead of passing for a read error. The document also outlives the read, which
    // works on its root.
    x::xml::Document document;
    document.Parse(text);
    try {
        control.ReadXml(document.root);
    } catch (const x::Exception& error) {
        return error.GetText();
    }
    return {};
}

TEST(AnimXml, ErrorsEndTheRead)
{
    // The texts are single lines, so the check for "line=1" below holds for each case. Type names
    // are matched by case, and an attribute or child that suits one curve type is refused on
    // another: 'in' on a linear key, or a key inside a sine.
    struct Case {
        const char16_t* text;
        const char16_t* error;   // a part of the error text
    } cases[] = {
        {u"<c offset='1' speed='2'/>", u"'speed' : unknown attribute"},
        {u"<c animCount='10001'/>", u"'animCount' : invalid attribute value"},
        {u"<c animCount='-1'/>", u"'animCount' : invalid attribute value"},
        {u"<c><curve type='linear'/></c>", u"'anim' tag expected"},
        {u"<c><anim type='Linear'/></c>", u"'type' : invalid attribute value"},
        {u"<c><anim type='linear' number='10001'/></c>", u"'number' : invalid attribute value"},
        {u"<c><anim type='linear' number='-2'/></c>", u"'number' : invalid attribute value"},
        {u"<c><anim type='linear'><key time='0' value='1' in='2'/></anim></c>", u"'in' : unknown attribute"},
        {u"<c><anim type='linear'><point time='0'/></anim></c>", u"'key' tag expected"},
        {u"<c><anim type='sin' period='1' phase='0'/></c>", u"'phase' : unknown attribute"},
        {u"<c><anim type='sin' period='1'><key/></anim></c>", u"'key' : unknown tag"},
        {u"<c offset='.5'/>", u"floating point number expected"},
        {u"<c><anim type='linear'><key time='0' value='x'/></anim></c>", u"floating point number expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.text));
        zo::AnimControl<float> control;
        const std::u16string error = ReadControl(c.text, control);
        EXPECT_NE(error.find(c.error), std::u16string::npos) << pf::Utf16ToUtf8(error);
        EXPECT_NE(error.find(u"error (line=1"), std::u16string::npos) << pf::Utf16ToUtf8(error);
    }
    // Nothing is resized to a refused count.
    zo::AnimControl<float> control;
    // The count of 3 is applied before the child is read. The refused number then leaves the list
    // at 3 entries instead of growing it.
    ReadControl(u"<c animCount='3'><anim type='linear' number='10001'/></c>", control);
    EXPECT_EQ(control.GetAnims().size(), 3u);
}

TEST(AnimXml, ControlWithCurves)
{
    zo::AnimControl<float> control;
    // The blank before the 2 in offset is accepted. The first curve has no number and goes to
    // entry 0; the second asks for entry 3, beyond animCount, so the list grows to 4 and the
    // entries between stay empty.
    const std::u16string error = ReadControl(
        u"<c offset=' 2' restAnim='1' autoPlay='0' animCount='2'>"
        u"  <anim type='linear' cycle='true'><key time='0' value='1'/><key time='.5' value='3'/></anim>"
        u"  <anim type='sin' number='3' updateOffset='1' period='2' low='-1' high='1'/>"
        u"</c>",
        control);
    ASSERT_EQ(error, u"");
    ASSERT_EQ(control.GetAnims().size(), 4u);   // grown to take number 3
    EXPECT_EQ(control.GetRestAnim(), 1);
    EXPECT_EQ(control.GetOffset(), 2);
    EXPECT_EQ(control.GetCurrentAnim(), 0);
    EXPECT_EQ(control.GetValue(), 3);   // 1 at time 0, plus the offset
    // The entries are handles to the common curve base, so the cast also proves that the type
    // attribute chose the right class.
    auto* linear = dynamic_cast<zo::LinearAnim<float>*>(control.GetAnims()[0].GetPtr());
    ASSERT_NE(linear, nullptr);
    EXPECT_TRUE(linear->GetCycle());
    ASSERT_EQ(linear->keys.size(), 2u);
    EXPECT_EQ(linear->keys[1].time, 0.5f);   // time texts may start with the point
    EXPECT_FALSE(control.GetAnims()[1]);
    auto* sine = dynamic_cast<zo::SinAnim<float>*>(control.GetAnims()[3].GetPtr());
    ASSERT_NE(sine, nullptr);
    EXPECT_TRUE(sine->GetUpdateOffset());
    EXPECT_FALSE(sine->GetCycle());
    EXPECT_EQ(sine->period, 2);
    EXPECT_EQ(sine->low, -1);
    EXPECT_EQ(sine->high, 1);
}

TEST(AnimXml, AnimAttributes)
{
    // True is either a nonzero number or the exact lower-case word. Other words, "yes" and "TRUE"
    // included, count as false and raise no error.
    struct Case {
        const char16_t* cycle;
        bool expected;
    } cases[] = {{u"true", true}, {u"1", true}, {u"7", true}, {u"false", false}, {u"0", false}, {u"yes", false},
                 {u"TRUE", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.cycle));
        zo::AnimControl<float> control;
        ASSERT_EQ(ReadControl(std::u16string(u"<c><anim type='bool' cycle='") + c.cycle + u"'/></c>", control), u"");
        ASSERT_TRUE(control.GetAnims()[0]);
        EXPECT_EQ(control.GetAnims()[0]->GetCycle(), c.expected);
    }

    // Several children without a number all go to entry 0; the last one stays, and a
    // second "type" replaces the first.
    zo::AnimControl<float> control;
    ASSERT_EQ(ReadControl(u"<c><anim type='linear'/><anim type='bool'/><anim type='bezier' type='sin'/></c>", control),
              u"");
    ASSERT_EQ(control.GetAnims().size(), 1u);
    EXPECT_EQ(control.GetAnims()[0]->GetAnimType(), zo::kAnimSin);
    EXPECT_EQ(control.GetCurrentAnim(), -1);   // no autoPlay
}

TEST(AnimXml, AutoPlayOfABSplineStartsAtItsStartValue)
{
    zo::AnimControl<float> control;
    ASSERT_EQ(ReadControl(u"<c offset='10' autoPlay='0'><anim type='bspline'>"
                          u"<key time='0' value='0'/><key time='1' value='6'/></anim></c>",
                          control),
              u"");
    // The start value already comes from the spline's coefficients, so they must be computed
    // before autoPlay evaluates the curve. The key's own value would have given 0 + 10 = 10.
    EXPECT_EQ(control.GetValue(), 11);   // (5 * 0 + 6) / 6 + 10
    auto* spline = dynamic_cast<zo::BSplineAnim<float>*>(control.GetAnims()[0].GetPtr());
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->keys[0].c3, -2);
}

TEST(AnimXml, BezierKeysTakeTheirControlPoints)
{
    x::xml::Document document;
    document.Parse(u"<bezier><key time='0' value='0' out='1'/><key time='1' value='4' in='3'/></bezier>");
    zo::BezierAnim<float> curve;
    // A curve can read a tag directly, whatever the tag's name. PreCalc is not called here, so the
    // value 2 at the middle shows that reading the keys also computes their coefficients.
    curve.ReadXml(document.root);
    ASSERT_EQ(curve.keys.size(), 2u);
    EXPECT_EQ(curve.keys[0].out, 1);
    EXPECT_EQ(curve.keys[1].in, 3);
    EXPECT_FLOAT_EQ(animtest::At(curve, 0.5f), 2);
}

TEST(AnimXml, TagsBuiltInCodeSkipWhatTheyRefuse)
{
    // One tag collects a negative count, an unknown attribute, a child of the wrong name, one
    // without a type and one with a negative number. None of them may throw, as nothing here
    // catches, and none may keep the last, valid child from being read.
    x::H<x::xml::Tag> tag(new x::xml::Tag(u"c"));
    tag->AddAttribute(u"animCount", u"-5");
    tag->AddAttribute(u"colour", u"red");
    x::H<x::xml::Tag> wrong(new x::xml::Tag(u"other"));
    x::H<x::xml::Tag> noType(new x::xml::Tag(u"anim"));
    x::H<x::xml::Tag> badNumber(new x::xml::Tag(u"anim"));
    badNumber->AddAttribute(u"type", u"linear");
    badNumber->AddAttribute(u"number", u"-1");
    x::H<x::xml::Tag> good(new x::xml::Tag(u"anim"));
    good->AddAttribute(u"type", u"linear");
    good->AddAttribute(u"number", u"1");
    for (const auto& child : {wrong, noType, badNumber, good})
        tag->AddChild(child);
    zo::AnimControl<float> control;
    control.ReadXml(*tag);
    // Only the good child leaves a mark: its number 1 grows the list to two entries, and entry 0
    // stays empty because nothing valid was meant for it.
    ASSERT_EQ(control.GetAnims().size(), 2u);
    EXPECT_FALSE(control.GetAnims()[0]);
    EXPECT_TRUE(control.GetAnims()[1]);
}

} // namespace
