/*
 * Exercises the constant matrix controllers and the animated one, whose sixteen element controls
 * each supply a cell. The constant ones are checked through reflection, the changed flag, XML and
 * a save and load of their chunk. The animated one follows an order: elements are set up, Frame
 * moves time on, and Update then writes the element values into the matrix. Until that Update the
 * matrix keeps its former content, which several tests rely on.
 */
#include "AnimTestSupport.h"
#include "ControllerTestSupport.h"

#include "base/xClassBuilder.h"
#include "base/xml/xXmlDocument.h"
#include "engine/anim/zoAnimMatrixC.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/ErrorText.h"

#include <string>

namespace {

using controllertest::Bytes;
using test::SffBuilder;

x::H<x::ManipulatedObject> Create(const std::u16string& name)
{
    return x::H<x::ManipulatedObject>(x::ClassRegistry::Instance().CreateObject(name));
}

TEST(MatrixControllerClasses, NamesBasesAndProperties)
{
    x::StdClass* base = zo::BaseMatrixC::GetStaticClass();
    EXPECT_EQ(base->GetName(), u"BaseMatrixC");
    EXPECT_EQ(base->GetPropertyCount(), 0);
    x::StdClass* matrix = zo::MatrixC::GetStaticClass();
    EXPECT_EQ(matrix->GetName(), u"MatrixC");
    ASSERT_EQ(matrix->GetBaseCount(), 1);
    EXPECT_EQ(matrix->GetBase(0), base);
    // The properties are checked by index, so their order of registration matters as well as their
    // names.
    ASSERT_EQ(matrix->GetPropertyCount(), 3);
    EXPECT_EQ(matrix->GetProperty(0)->GetName(), u"matrix");
    EXPECT_EQ(matrix->GetProperty(1)->GetName(), u"playbackSpeed");
    EXPECT_EQ(matrix->GetProperty(2)->GetName(), u"time");
    // Registered without a base, so the reflection does not take it for a MatrixC.
    x::StdClass* anim = zo::AnimMatrixC::GetStaticClass();
    EXPECT_EQ(anim->GetName(), u"AnimMatrixC");
    EXPECT_EQ(anim->GetBaseCount(), 0);
    EXPECT_EQ(anim->GetPropertyCount(), 0);
    zo::AnimMatrixC animated;
    EXPECT_EQ(x::DynamicCast<zo::MatrixC>(&animated), nullptr);
    EXPECT_TRUE(x::DynamicCast<zo::AnimMatrixC>(Create(u"AnimMatrixC")));
}

TEST(MatrixControllerClasses, FactoriesMakeIdentityControllers)
{
    for (const char16_t* name : {u"BaseMatrixC", u"MatrixC"}) {
        SCOPED_TRACE(pf::Utf16ToUtf8(name));
        x::H<x::ManipulatedObject> made = Create(name);
        auto* controller = x::DynamicCast<zo::BaseMatrixC>(made);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->GetMatrix(), x::Matrix4x4::Identity);
        EXPECT_TRUE(controller->IsStatic());
        controller->SetPlaybackSpeed(3);
        controller->SetTime(0.5f);
        // The setters were given 3 and 0.5; a constant controller ignores both and goes on reading
        // 0.
        EXPECT_EQ(controller->GetPlaybackSpeed(), 0.0f);
        EXPECT_EQ(controller->GetTime(), 0.0f);
    }
    x::H<x::ManipulatedObject> made = Create(u"MatrixC");
    EXPECT_FALSE(x::DynamicCast<zo::MatrixC>(made)->IsChanged());
    // An animated controller is not static even when new, before an element has a curve.
    EXPECT_FALSE(zo::AnimMatrixC().IsStatic());
}

TEST(MatrixC, ChangedFlag)
{
    zo::MatrixC c;
    x::Matrix4x4 m;
    m.m[3][1] = 4;
    c.SetMatrix(m);
    EXPECT_TRUE(c.IsChanged());
    EXPECT_EQ(c.GetMatrix(), m);
    // Cleared before the copy is made, so a raised flag on the copy cannot have been taken over
    // from the source.
    c.ClearChanged();
    EXPECT_FALSE(c.IsChanged());
    // A copy is changed for whoever takes it; a clone is a copy.
    zo::MatrixC copy(c);
    EXPECT_TRUE(copy.IsChanged());
    EXPECT_EQ(copy.GetMatrix(), m);
    x::H<x::ManipulatedObject> clone(c.Clone());
    auto* cloned = x::DynamicCast<zo::MatrixC>(clone);
    ASSERT_NE(cloned, nullptr);
    EXPECT_TRUE(cloned->IsChanged());
    // The flag is still clear at this point, so the check below shows that Reset restores the
    // identity without raising it.
    c.Reset();
    EXPECT_EQ(c.GetMatrix(), x::Matrix4x4::Identity);
    EXPECT_FALSE(c.IsChanged());
}

// The reflected matrix, like a control file's "offset", leaves the flag alone; the
// reflected speed and time of a constant controller read 0 whatever is written.
TEST(MatrixC, ReflectedPropertiesAndXml)
{
    zo::MatrixC c;
    x::ClassProperty* matrix = zo::MatrixC::GetStaticClass()->FindProperty(u"matrix");
    // The text lists the cells row by row, so 1, 2, 3 land in row 3, the translation.
    matrix->SetText(&c, u"(2,0,0,0, 0,2,0,0, 0,0,2,0, 1,2,3,1)");
    EXPECT_FALSE(c.IsChanged());
    EXPECT_EQ(c.GetMatrix(), (x::Matrix4x4{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}));
    for (const char16_t* name : {u"playbackSpeed", u"time"}) {
        x::ClassProperty* p = zo::MatrixC::GetStaticClass()->FindProperty(name);
        // The text is compared with what it was before the write, so the test does not depend on
        // how a zero is formatted.
        const std::u16string before = p->GetText(&c);
        p->SetText(&c, u"0.5");
        EXPECT_EQ(p->GetText(&c), before);
        EXPECT_FLOAT_EQ(c.GetPlaybackSpeed(), 0.0f);
        EXPECT_FLOAT_EQ(c.GetTime(), 0.0f);
    }

    x::H<x::xml::Tag> tag(new x::xml::Tag(u"matrix"));
    tag->AddAttribute(u"offset", u"(1,0,0,0, 0,1,0,0, 0,0,1,0, 7,8,9,1)");
    tag->AddAttribute(u"speed", u"2");   // unknown: reported, skipped
    tag->AddChild(x::H<x::xml::Tag>(new x::xml::Tag(u"cell")));
    zo::MatrixC fromXml;
    // This tag was built by hand and not parsed from a document; the unknown attribute and child
    // are passed over and the offset is still taken.
    fromXml.ReadXml(*tag);
    EXPECT_FALSE(fromXml.IsChanged());
    EXPECT_EQ(controllertest::Row(fromXml.GetMatrix(), 3), (x::Vector3_<float>{7, 8, 9}));

    // From a document the unknown attribute and child are errors.
    for (const char16_t* text : {u"<m offset='(1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1)' speed='2'/>", u"<m><cell/></m>",
                                 u"<m offset='(1,2)'/>"}) {
        SCOPED_TRACE(pf::Utf16ToUtf8(text));
        x::xml::Document document;
        document.Parse(text);
        // Each text has one thing wrong: an unknown attribute beside a valid offset, an unknown
        // child, and an offset with two numbers where sixteen are needed.
        EXPECT_NE(test::ErrorText([&] { zo::MatrixC().ReadXml(document.root); }), u"(no error)");
    }
}

TEST(MatrixC, MatrixControlChunkRoundTrip)
{
    zo::MatrixC c;
    // Sixteen different values, so a swapped or transposed cell would show in the bytes.
    c.SetMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const Bytes chunk = controllertest::SavedChunk(c);
    SffBuilder expected;
    expected.Id(zo::MatrixControlID);
    for (int i = 1; i <= 16; ++i)
        expected.Float(static_cast<float>(i));
    expected.Close();
    const Bytes file = expected.Build();
    // Build puts the seven-byte file header in front, which SavedChunk has already cut from the
    // other side.
    EXPECT_EQ(chunk, Bytes(file.begin() + 7, file.end()));

    x::H<zo::MatrixC> loaded = controllertest::LoadedFrom<zo::MatrixC>(chunk, zo::MatrixControlID);
    EXPECT_EQ(loaded->GetMatrix(), c.GetMatrix());
    // Loading from a chunk raises the flag, unlike ReadXml, which leaves it clear.
    EXPECT_TRUE(loaded->IsChanged());

    // The two bytes of the closing id are replaced by another id, 51 with its low byte first, so
    // the chunk keeps its size. The error is placed just behind that id: 7 header bytes + 2 for
    // the chunk id + 64 for the floats + 2 = 75.
    Bytes unclosed(chunk.begin(), chunk.end() - 2);
    unclosed.insert(unclosed.end(), {51, 0});
    const auto load = [&] { controllertest::LoadedFrom<zo::MatrixC>(unclosed, zo::MatrixControlID); };
    EXPECT_EQ(pf::Utf16ToUtf8(test::ErrorText(load)), pf::Utf16ToUtf8(u"CloseID not found" + sfftest::At(75)));
}

class AnimMatrixTest : public animtest::FrameTest {};

TEST_F(AnimMatrixTest, MeanSpeedAndTime)
{
    zo::AnimMatrixC c;
    // The setter reaches all sixteen elements and the getter returns their mean, so a uniform
    // speed reads back unchanged.
    c.SetPlaybackSpeed(2);
    EXPECT_FLOAT_EQ(c.GetPlaybackSpeed(), 2.0f);
    c.SetPlaybackSpeed(1);
    c.GetElement(5).SetPlaybackSpeed(17);
    // Fifteen elements at 1 and one at 17 make 32, and 32 / 16 = 2.
    EXPECT_FLOAT_EQ(c.GetPlaybackSpeed(), 2.0f);

    // One element plays: its time counts a sixteenth of the mean.
    c.GetElement(0).GetAnims() = {animtest::Keyed<zo::LinearAnim<float>, float>({{0, 0}, {10, 10}})};
    c.GetElement(0).Play(0);
    Frame(0.8f);
    // Element 0 runs at speed 1 and stands at 0.8 while the other fifteen count as 0: 0.8 / 16 =
    // 0.05.
    EXPECT_FLOAT_EQ(c.GetTime(), 0.05f);
    c.SetTime(4);   // each control clamps into [0, 1]
    // The playing element is clamped from 4 to 1 and the idle ones still add 0, hence 1 / 16.
    EXPECT_FLOAT_EQ(c.GetTime(), 1.0f / 16);
}

TEST_F(AnimMatrixTest, ElementsDriveTheirCells)
{
    zo::AnimMatrixC c;
    // Element 13 is row 3, column 1, the y of the translation. Its curve rises from 0 to 10 within
    // one unit of time, so half a unit gives 5.
    c.GetElement(13).GetAnims() = {animtest::Keyed<zo::LinearAnim<float>, float>({{0, 0}, {1, 10}})};
    c.GetElement(13).Play(0);
    // Cleared so that the raised flag checked below has to come from the frame and the update.
    c.ClearChanged();
    Frame(0.5f);
    c.Update();
    EXPECT_TRUE(c.IsChanged());
    EXPECT_FLOAT_EQ(c.GetMatrix().m[3][1], 5.0f);
    EXPECT_FLOAT_EQ(c.GetMatrix().m[0][0], 0.0f);   // an element with nothing: its offset, 0

    // Cycling reaches the curve the element plays, and only that one.
    c.SetCycle(true);
    EXPECT_TRUE(c.GetElement(13).GetAnims()[0]->GetCycle());
}

TEST_F(AnimMatrixTest, ResetGivesZeroOffsets)
{
    zo::AnimMatrixC c;
    for (int i = 0; i < zo::AnimMatrixC::kElements; ++i)
        c.GetElement(i).SetOffset(static_cast<float>(i + 1));
    c.Reset();
    // Reset sets the matrix and the element offsets apart from each other: the matrix is the
    // identity at once, while the offsets become 0. The next Update writes those zeros over the
    // identity.
    EXPECT_EQ(c.GetMatrix(), x::Matrix4x4::Identity);
    Frame(0.1f);
    c.Update();
    EXPECT_EQ(c.GetMatrix(), x::Matrix4x4::Zero);
}

TEST_F(AnimMatrixTest, SavedLoadsAsAPlainMatrixOfTheLastUpdate)
{
    zo::AnimMatrixC c;
    for (int i = 0; i < zo::AnimMatrixC::kElements; ++i)
        c.GetElement(i).SetOffset(static_cast<float>(i) / 2);
    Frame(0.1f);
    c.Update();
    const x::Matrix4x4 last = c.GetMatrix();
    c.GetElement(0).SetOffset(99);   // after the update: not in the file

    const Bytes chunk = controllertest::SavedChunk(c);
    // The chunk id, sixteen four-byte floats and the closing id; there is no room for curves or
    // for the state of the elements.
    ASSERT_EQ(chunk.size(), 2u + 64u + 2u);
    x::H<zo::MatrixC> loaded = controllertest::LoadedFrom<zo::MatrixC>(chunk, zo::MatrixControlID);
    EXPECT_EQ(loaded->GetClass()->GetName(), u"MatrixC");
    EXPECT_EQ(loaded->GetMatrix(), last);
}

TEST_F(AnimMatrixTest, CopiesShareCurvesAndRunAtTheirOwnSpeed)
{
    zo::AnimMatrixC c;
    c.SetPlaybackSpeed(3);
    c.GetElement(2).GetAnims() = {animtest::Keyed<zo::LinearAnim<float>, float>({{0, 0}, {1, 1}})};
    // A matrix other than the identity, so the copy's matrix is seen to come from the source and
    // not from a fresh controller.
    c.SetMatrix(x::Matrix4x4::Zero);
    c.ClearChanged();
    x::H<x::ManipulatedObject> clone(c.Clone());
    auto* copy = dynamic_cast<zo::AnimMatrixC*>(clone.GetPtr());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsChanged());
    EXPECT_EQ(copy->GetMatrix(), x::Matrix4x4::Zero);
    // Both controllers hold the same curve object, so a change made to it through one is seen by
    // the other.
    EXPECT_EQ(copy->GetElement(2).GetAnims()[0], c.GetElement(2).GetAnims()[0]);
    // The source runs at 3, but the copy's elements start at speed 1.
    EXPECT_FLOAT_EQ(copy->GetPlaybackSpeed(), 1.0f);
}

// Reads the text as the control file's "animMatrix" element.
void ReadAnimMatrix(zo::AnimMatrixC& c, const std::u16string& text)
{
    x::xml::Document document;
    document.Parse(text);
    c.ReadXml(document.root);
}

TEST_F(AnimMatrixTest, CellsAddressClampedElements)
{
    // The index is row * 4 + col, with each part first clamped to 0..3 and taken as 0 when absent.
    // Row 7 and column -2 become 3 and 0, giving 12; row 1 and column 9 become 1 and 3, giving 7.
    struct Case {
        const char16_t* cell;
        int element;
    } cases[] = {
        {u"row='3' col='1'", 13}, {u"row='7' col='-2'", 12}, {u"", 0},
        {u"col='2'", 2},          {u"row='-9'", 0},          {u"row='1' col='9'", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.cell));
        zo::AnimMatrixC m;
        ReadAnimMatrix(m, std::u16string(u"<animMatrix><cell ") + c.cell + u"><anim offset='5'/></cell></animMatrix>");
        // Looks at all sixteen elements, so a value that also reached a neighbouring cell would be
        // caught.
        for (int i = 0; i < zo::AnimMatrixC::kElements; ++i)
            EXPECT_FLOAT_EQ(m.GetElement(i).GetOffset(), i == c.element ? 5.0f : 0.0f) << i;
    }
}

TEST_F(AnimMatrixTest, OffsetsAndTwoAnimsInOneCell)
{
    zo::AnimMatrixC m;
    // The root's offset is spread over the elements, one number each. In the cell, an outer anim
    // is a control element with an offset of its own and the inner one is a curve. Both controls
    // address element 13, so their curves collect in one list while the later offset replaces the
    // earlier.
    ReadAnimMatrix(m, u"<animMatrix offset='(1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1)'>"
                      u"<cell row='3' col='1'>"
                      u"<anim offset='1'><anim type='linear'><key time='0' value='0'/><key time='1' value='4'/></anim></anim>"
                      u"<anim offset='2'><anim type='sin' number='1' period='1' low='0' high='1'/></anim>"
                      u"</cell></animMatrix>");
    zo::AnimControl<float>& element = m.GetElement(13);
    ASSERT_EQ(element.GetAnims().size(), 2u);
    EXPECT_EQ(element.GetAnims()[0]->GetAnimType(), zo::kAnimLinear);
    EXPECT_EQ(element.GetAnims()[1]->GetAnimType(), zo::kAnimSin);
    EXPECT_FLOAT_EQ(element.GetOffset(), 2.0f);   // the second control element came last
    EXPECT_FLOAT_EQ(m.GetElement(0).GetOffset(), 1.0f);
    EXPECT_FLOAT_EQ(m.GetElement(1).GetOffset(), 0.0f);
    Frame(0.1f);
    m.Update();
    EXPECT_EQ(m.GetMatrix().m[3][1], 2.0f);   // nothing plays: the offset
    // Cell [2][2] is element 10, whose 1 comes from the root's offset, as no cell element touched
    // it.
    EXPECT_EQ(m.GetMatrix().m[2][2], 1.0f);

    for (const char16_t* text : {u"<animMatrix speed='1'/>", u"<animMatrix><row/></animMatrix>",
                                 u"<animMatrix><cell row='1' size='2'/></animMatrix>",
                                 u"<animMatrix><cell><curve/></cell></animMatrix>"}) {
        SCOPED_TRACE(pf::Utf16ToUtf8(text));
        zo::AnimMatrixC bad;
        // The four texts put something unknown at each level: an attribute and a child of the
        // root, then an attribute and a child of a cell.
        EXPECT_NE(test::ErrorText([&] { ReadAnimMatrix(bad, text); }), u"(no error)");
    }
}

} // namespace
