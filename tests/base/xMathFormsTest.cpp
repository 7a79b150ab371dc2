/*
 * Tests two external forms of the math types: the binary one, bare little-endian components
 * without header or padding, and the text one, bracketed numbers read through the parser. The
 * stream tests fix the byte layout first and then read every type back from a rewound stream. The
 * text tests also fix the error messages and what is left in the target when reading breaks off.
 * Both readers fill their target in place, component by component, so a failed read can leave it
 * half changed.
 */
#include "base/xException.h"
#include "base/xMathStream.h"
#include "base/xMathText.h"
#include "base/xMemoryStream.h"
#include "base/xParser.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using V2 = x::Vector2_<float>;
using V3 = x::Vector3_<float>;
using V4 = x::Vector4_<float>;
using C4 = x::Color4_<float>;
using M4 = x::Matrix4x4;

// Copies from the start of the buffer up to size, wherever the stream's position stands.
Bytes Written(const x::mStream& s) { return Bytes(s.buffer, s.buffer + s.size); }

// -- stream forms --

TEST(MathStreamForms, ComponentsInFieldOrderFourBytesEachLittleEndian)
{
    x::mStream s;
    s << V3(1, -2, 0.5f);
    // 1.0f is 0x3F800000 and is stored as 00 00 80 3F; -2 is 0xC0000000 and 0.5 is 0x3F000000.
    EXPECT_EQ(Written(s), (Bytes{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F}));

    // Each size is four bytes times the number of components: a box is two corners of three, so
    // 24, and a 3x3 matrix is 9 * 4 = 36.
    struct Case { std::function<void(x::Stream&)> write; size_t bytes; } cases[] = {
        {[](x::Stream& st) { st << V2(1, 2); }, 8},
        {[](x::Stream& st) { st << V4(1, 2, 3, 4); }, 16},
        {[](x::Stream& st) { st << x::Vector4_<int>(1, 2, 3, 4); }, 16},
        {[](x::Stream& st) { st << C4(1, 0, 0, 1); }, 16},
        {[](x::Stream& st) { st << x::Quat(); }, 16},
        {[](x::Stream& st) { st << x::Box_<float>(); }, 24},
        {[](x::Stream& st) { st << x::Interval_<float>(); }, 8},
        {[](x::Stream& st) { st << x::Matrix3x3(); }, 36},
        {[](x::Stream& st) { st << M4(); }, 64},
    };
    for (const Case& c : cases) {
        x::mStream one;
        c.write(one);
        EXPECT_EQ(one.size, c.bytes);
    }
}

TEST(MathStreamForms, MatricesRowByRow)
{
    const M4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    x::mStream s;
    s << m;
    // Has to stop the test on failure, as the next lines read the buffer at fixed offsets.
    ASSERT_EQ(s.size, 64u);
    // m01 = 2.0f comes second, m10 = 5.0f fifth.
    EXPECT_EQ(Bytes(s.buffer + 4, s.buffer + 8), (Bytes{0x00, 0x00, 0x00, 0x40}));
    // Offset 16 is component 4, the first of the second row. Stored by columns, it would be 2.
    EXPECT_EQ(Bytes(s.buffer + 16, s.buffer + 20), (Bytes{0x00, 0x00, 0xA0, 0x40}));

    const x::Matrix3x3 n(1, 2, 3, 4, 5, 6, 7, 8, 9);
    x::mStream t;
    t << n;
    EXPECT_EQ(Bytes(t.buffer + 32, t.buffer + 36), (Bytes{0x00, 0x00, 0x10, 0x41}));   // m22 = 9
}

TEST(MathStreamForms, EveryTypeReadsBackWhatWasWritten)
{
    const x::Box_<float> box(V3(-1, -2, -3), V3(4, 5, 6));
    const x::Interval_<float> interval(-0.5f, 8);
    const x::Quat q(0.1f, 0.2f, 0.3f, 0.9f);
    const C4 colour(0.2f, 0.4f, 0.6f, 0.8f);
    const M4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const x::Matrix3x3 n(9, 8, 7, 6, 5, 4, 3, 2, 1);
    x::mStream s;
    // Nothing in the stream marks where a value ends, so the reads below must follow in the same
    // order.
    s << V2(1, 2) << V3(3, 4, 5) << V4(6, 7, 8, 9) << colour << q << box << interval << m << n;
    s.position = 0;
    V2 v2;
    V3 v3;
    V4 v4;
    C4 c;
    x::Quat rq;
    x::Box_<float> rb;
    x::Interval_<float> ri;
    M4 rm;
    x::Matrix3x3 rn;
    s >> v2 >> v3 >> v4 >> c >> rq >> rb >> ri >> rm >> rn;
    EXPECT_EQ(v2, V2(1, 2));
    EXPECT_EQ(v3, V3(3, 4, 5));
    EXPECT_EQ(v4, V4(6, 7, 8, 9));
    EXPECT_EQ(c, colour);
    EXPECT_EQ(rq, q);
    EXPECT_EQ(rb, box);
    EXPECT_EQ(ri, interval);
    EXPECT_EQ(rm, m);
    EXPECT_EQ(rn, n);
    // All 200 bytes written are used up, so no type reads fewer or more than it wrote.
    EXPECT_EQ(s.position, s.size);
}

TEST(MathStreamForms, AShortMemoryStreamLeavesTheMissingComponents)
{
    // Eight bytes are enough for x and y. The end of the stream raises no error, and z and w keep
    // their 7.
    x::mStream s;
    s << 1.0f << 2.0f;
    s.position = 0;
    V4 v(7, 7, 7, 7);
    s >> v;
    EXPECT_EQ(v, V4(1, 2, 7, 7));
}

// -- text forms --

TEST(MathTextForms, VectorsAndColoursReadFourNumbers)
{
    // Spaces, tabs, line breaks and three styles of comment may stand between the tokens, and 3e2
    // reads as 300.
    struct Case { std::u16string text; V4 value; } cases[] = {
        {u"(1,2,3,4)", V4(1, 2, 3, 4)},
        {u"  ( 1.5 , -2,3e2 ,\t0.25 )", V4(1.5f, -2, 300, 0.25f)},
        {u"(1 /* x */, 2 // y\n, 3, <!-- z --> 4) and the rest", V4(1, 2, 3, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value.x << " " << c.value.w);
        x::Parser p(c.text);
        V4 v;
        x::ReadVector4(p, v);
        EXPECT_EQ(v, c.value);
        // A new parser, since the first has already moved past the text.
        x::Parser q(c.text);
        C4 colour;
        x::ReadVector4(q, colour);
        EXPECT_EQ(colour, C4(c.value.x, c.value.y, c.value.z, c.value.w));
    }
    x::Parser p(u"(1,2,3,4)  tail");
    V4 v;
    x::ReadVector4(p, v);
    EXPECT_EQ(std::u16string(p.GetPosition()), u"  tail");   // nothing after ")" is read
}

TEST(MathTextForms, ErrorsAreTheParsersAndKeepWhatWasRead)
{
    // Columns count from 1: in "(1,2,3)" the bracket at column 7 stands where a comma is due. The
    // target starts as all 9, so each 9 left marks a component that was not reached. ".5" is
    // refused because a number needs a digit before the point.
    struct Case { std::u16string text; std::u16string error; V4 after; } cases[] = {
        {u"(1,2,3)", u"syntax error (line=1, column=7): ',' expected", V4(1, 2, 3, 9)},
        {u"1,2,3,4)", u"syntax error (line=1, column=1): '(' expected", V4(9, 9, 9, 9)},
        {u"(1,.5,3,4)", u"syntax error (line=1, column=4): floating point number expected", V4(1, 9, 9, 9)},
        {u"(1,2,3,4", u"syntax error (line=1, column=9): ')' expected", V4(1, 2, 3, 4)},
        {u"(1;2,3,4)", u"syntax error (line=1, column=3): ',' expected", V4(1, 9, 9, 9)},
    };
    for (const Case& c : cases) {
        // Narrowing unit by unit is enough here, as the texts are plain ASCII.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        x::Parser p(c.text);
        V4 v(9, 9, 9, 9);
        try {
            x::ReadVector4(p, v);
            ADD_FAILURE() << "no error";
        } catch (const x::Exception& e) {
            EXPECT_EQ(e.GetText(), c.error);
        }
        EXPECT_EQ(v, c.after);
    }
}

TEST(MathTextForms, MatrixReadsSixteenNumbersRowByRow)
{
    x::Parser p(u"(1, 0, 0, 0,\n 0, 2, 0, 0,\n 0, 0, 3, 0,\n 10, 20, 30, 1)");
    // Starts from zero, so that the ones on the diagonal can only come from the text.
    M4 m = M4::Zero;
    x::ReadMatrix4x4(p, m);
    EXPECT_EQ(m, M4(1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 10, 20, 30, 1));
    EXPECT_TRUE(p.AtEnd());

    x::Parser shortText(u"(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)");
    EXPECT_THROW(x::ReadMatrix4x4(shortText, m), x::Exception);
    // The fifteenth number goes to row 3, column 2, as 3 * 4 + 2 = 14 counted from 0. The error
    // comes after it, at the bracket.
    EXPECT_EQ(m.m[3][2], 15);   // read before the error
}

} // namespace
