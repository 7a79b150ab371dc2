/*
 * Checks how the animation classes appear to the reflection system: registered names, bases,
 * members, type names, creation by name, access through text, and saving and loading as XML. A
 * table of name patterns, expanded over the value types, is compared with the registry in both
 * directions. The later tests use those descriptions as a tool or loader would, finding members by
 * name and passing values as text. Rotation curves get tests of their own because they share the
 * description of the plain key curve.
 */
#include "AnimTestSupport.h"

#include "base/xMethod.h"
#include "base/xml/xXmlTag.h"
#include "engine/anim/zoSinAnim.h"
#include "engine/anim/zoSplineAnim.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/LogCapture.h"

#include <string>
#include <vector>

namespace {

using animtest::Keyed;
using Names = std::vector<std::u16string>;

// Quat comes with fewer families than the other six types, so the census looks at each family's
// quat flag before it expects a description.
const char16_t* const kAllTypes[] = {u"float", u"int", u"Vector2", u"Vector3", u"Vector4", u"Color4", u"Quat"};

// One family of descriptions: its name, its reflection base and its members with those
// it takes over from the base, "T" standing for the value type's name.
struct Family {
    const char16_t* name;
    // The pattern of the direct base only; its members still have to appear in this family's own
    // lists.
    const char16_t* base;   // "" for none
    bool quat;              // also over Quat
    // False where the registry has a description but CreateObject gives null, as for the Anim
    // base.
    bool createdByName;
    // Order counts, since the lists are compared element by element: inherited members come first,
    // so a Bezier key has time and value ahead of in and out.
    Names properties;
    Names children;
    Names methods;
};

const Family kFamilies[] = {
    {u"Anim_T", u"", true, false, {u"updateOffset", u"cycle"}, {}, {}},
    {u"AnimKey_T", u"", true, true, {u"time", u"value"}, {}, {}},
    {u"CubicSplineKey_T", u"AnimKey_T", false, true, {u"time", u"value"}, {}, {}},
    {u"BezierKey_T", u"CubicSplineKey_T", false, true, {u"time", u"value", u"in", u"out"}, {}, {}},
    {u"KeyAnim_T__AnimKey_T", u"Anim_T", true, true, {u"updateOffset", u"cycle"}, {u"keys"}, {}},
    {u"KeyAnim_T__CubicSplineKey_T", u"Anim_T", false, true, {u"updateOffset", u"cycle"}, {u"keys"}, {}},
    {u"KeyAnim_T__BezierKey_T", u"Anim_T", false, true, {u"updateOffset", u"cycle"}, {u"keys"}, {}},
    {u"LinearAnim_T", u"KeyAnim_T__AnimKey_T", true, true, {u"updateOffset", u"cycle"}, {u"keys"}, {}},
    {u"BoolAnim_T", u"KeyAnim_T__AnimKey_T", false, true, {u"updateOffset", u"cycle"}, {u"keys"}, {}},
    {u"SinAnim_T", u"Anim_T", false, true, {u"updateOffset", u"cycle", u"low", u"high", u"period"}, {}, {}},
    {u"CubicSplineAnim_T__CubicSplineKey_T", u"KeyAnim_T__CubicSplineKey_T", false, true,
     {u"updateOffset", u"cycle"}, {u"keys"}, {}},
    {u"CubicSplineAnim_T__BezierKey_T", u"KeyAnim_T__BezierKey_T", false, true, {u"updateOffset", u"cycle"},
     {u"keys"}, {}},
    {u"BSplineAnim_T", u"CubicSplineAnim_T__CubicSplineKey_T", false, true, {u"updateOffset", u"cycle"}, {u"keys"},
     {u"PreCalc"}},
    {u"BezierAnim_T", u"CubicSplineAnim_T__BezierKey_T", false, true, {u"updateOffset", u"cycle"}, {u"keys"},
     {u"PreCalc"}},
    {u"AnimControl_T", u"", true, true, {u"offset", u"time", u"playbackSpeed"}, {u"anims"}, {u"AddAnims"}},
};

std::u16string For(std::u16string pattern, const std::u16string& type)
{
    // Keeps the underscore and replaces the T, so KeyAnim_T__AnimKey_T with float becomes
    // KeyAnim_float__AnimKey_float. The search starts from the front each time, so it ends only
    // because no type name begins with T; one that did would be found again and again.
    for (size_t at; (at = pattern.find(u"_T")) != std::u16string::npos;)
        pattern.replace(at + 1, 1, type);
    return pattern;
}

// Collects names through a callback taking an index, so one helper serves properties, child
// properties and methods, which have separate accessors.
template <class Get>
Names Members(int32_t count, Get get)
{
    Names names;
    for (int32_t i = 0; i < count; ++i)
        names.push_back(get(i)->GetName());
    return names;
}

// Goes from the table to the registry first, checking each expected class in full, then from the
// registry back to the table, so that a missing and an extra description both fail.
TEST(AnimReflection, CensusOfTheFamily)
{
    x::ClassRegistry& registry = x::ClassRegistry::Instance();
    int described = 0;
    for (const Family& family : kFamilies) {
        for (const char16_t* type : kAllTypes) {
            const std::u16string name = For(family.name, type);
            SCOPED_TRACE(pf::Utf16ToUtf8(name));
            x::Class* cls = registry.FindClass(name);
            // A family without a Quat version must be absent from the registry, not merely left
            // unchecked.
            if (std::u16string(type) == u"Quat" && !family.quat) {
                EXPECT_EQ(cls, nullptr);
                continue;
            }
            ASSERT_NE(cls, nullptr);
            ++described;
            EXPECT_EQ(cls->GetName(), name);
            // An empty pattern marks a family with no base, so the first character decides.
            if (*family.base) {
                ASSERT_EQ(cls->GetBaseCount(), 1);
                EXPECT_EQ(cls->GetBase(0)->GetName(), For(family.base, type));
                EXPECT_LT(cls->GetBase(0)->GetId(), cls->GetId());   // a base registers first
            } else {
                EXPECT_EQ(cls->GetBaseCount(), 0);
            }
            EXPECT_EQ(Members(cls->GetPropertyCount(), [cls](int32_t i) { return cls->GetProperty(i); }),
                      family.properties);
            EXPECT_EQ(Members(cls->GetChildPropertyCount(), [cls](int32_t i) { return cls->GetChildProperty(i); }),
                      family.children);
            EXPECT_EQ(Members(cls->GetMethodCount(), [cls](int32_t i) { return cls->GetMethod(i); }), family.methods);
            x::H<x::ManipulatedObject> made(registry.CreateObject(name));
            EXPECT_EQ(made.GetPtr() != nullptr, family.createdByName);
            if (made) {
                // The object must report the very description it was made from, not one of a base
                // class.
                EXPECT_EQ(made->GetClass(), cls);
            }
        }
    }
    // Fifteen families over six types make 90, and the five that also cover Quat bring it to 95.
    EXPECT_EQ(described, 95);

    // No stray description carries a family's name.
    int inRegistry = 0;
    for (x::Class* cls : registry.GetClasses())
        for (const Family& family : kFamilies) {
            // The stem runs up to and including the first underscore, such as KeyAnim_, so a class
            // over a value type the table does not list is counted too and upsets the total.
            const std::u16string stem = std::u16string(family.name).substr(0, std::u16string(family.name).find(u"_T") + 1);
            const std::u16string& name = cls->GetName();
            // Names with a double underscore are matched only with patterns that have one, which
            // keeps the two forms apart even where the stem is the same.
            if (name.compare(0, stem.size(), stem) == 0 &&
                (std::u16string(family.name).find(u"__") == std::u16string::npos) ==
                    (name.find(u"__") == std::u16string::npos)) {
                ++inRegistry;
                // The three KeyAnim patterns share one stem, so without leaving the loop a class
                // such as KeyAnim_float__AnimKey_float would be counted three times.
                break;
            }
        }
    EXPECT_EQ(inRegistry, 95);
}

// A list's type name is built from its element: Container_ and the key's name, with H_ put between
// them when the elements are handles. The lookups also find inherited members, as keys on a linear
// curve shows.
TEST(AnimReflection, TypeNamesOfMembers)
{
    x::Class* bezier = zo::BezierAnim<float>::GetStaticClass();
    x::ChildProperty* keys = bezier->FindChildProperty(u"keys");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetChildTypeName(), u"Container_BezierKey_float");
    EXPECT_EQ(keys->GetChildClass()->GetName(), u"BezierKey_float");
    EXPECT_EQ(zo::LinearAnim<float>::GetStaticClass()->FindChildProperty(u"keys")->GetChildTypeName(),
              u"Container_AnimKey_float");

    x::Class* control = zo::AnimControl<float>::GetStaticClass();
    EXPECT_EQ(control->FindChildProperty(u"anims")->GetChildTypeName(), u"Container_H_Anim_float");
    EXPECT_EQ(control->FindProperty(u"offset")->GetTypeName(), u"float");
    EXPECT_EQ(zo::AnimControl<x::Color4_<float>>::GetStaticClass()->FindProperty(u"offset")->GetTypeName(), u"Color4");
    x::Class* sine = zo::SinAnim<int32_t>::GetStaticClass();
    EXPECT_EQ(sine->FindProperty(u"low")->GetTypeName(), u"int");
    // The period is a time, so it stays float even when low and high are int.
    EXPECT_EQ(sine->FindProperty(u"period")->GetTypeName(), u"float");
    EXPECT_EQ(sine->FindProperty(u"cycle")->GetTypeName(), u"bool");
    EXPECT_EQ(zo::AnimKey<x::Quat>::GetStaticClass()->FindProperty(u"value")->GetTypeName(), u"Quat");
}

// QuatAnim has no description of its own and reports that of the plain key curve. Creating an
// object by that name therefore gives the plain curve, and only a C++ dynamic_cast tells the two
// apart.
TEST(AnimReflection, RotationCurveIsSavedAsThePlainKeyCurve)
{
    zo::QuatAnim curve;
    EXPECT_EQ(curve.GetClass()->GetName(), u"KeyAnim_Quat__AnimKey_Quat");
    x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(u"KeyAnim_Quat__AnimKey_Quat"));
    ASSERT_TRUE(made);
    EXPECT_EQ(dynamic_cast<zo::QuatAnim*>(made.GetPtr()), nullptr);
    EXPECT_NE((x::DynamicCast<zo::KeyAnim<x::Quat, zo::AnimKey<x::Quat>>>(made)), nullptr);
    EXPECT_NE(x::DynamicCast<zo::Anim<x::Quat>>(&curve), nullptr);

    x::H<x::ManipulatedObject> linear(x::ClassRegistry::Instance().CreateObject(u"LinearAnim_float"));
    auto* typed = x::DynamicCast<zo::LinearAnim<float>>(linear);
    ASSERT_NE(typed, nullptr);
    EXPECT_TRUE(typed->keys.empty());
}

TEST(AnimReflection, FlagPropertiesGoThroughTheCurve)
{
    zo::BSplineAnim<float> curve;
    x::ClassProperty* cycle = curve.GetClass()->FindProperty(u"cycle");
    // Flags read back as 0 or 1, although the setter also accepts the word true. Setting one flag
    // through its property must leave the other as it was.
    EXPECT_EQ(cycle->GetText(&curve), u"0");
    cycle->SetText(&curve, u"true");
    EXPECT_TRUE(curve.GetCycle());
    EXPECT_EQ(cycle->GetText(&curve), u"1");
    EXPECT_FALSE(curve.GetUpdateOffset());
}

// A fixture under a name of its own, because GoogleTest does not allow TEST and TEST_F to share a
// suite name and AnimReflection is already used with TEST.
class AnimControlProperties : public animtest::FrameTest {};

TEST_F(AnimControlProperties, TimeAndOffset)
{
    zo::AnimControl<float> control;
    x::Class* cls = control.GetClass();
    x::ClassProperty* time = cls->FindProperty(u"time");
    x::ClassProperty* offset = cls->FindProperty(u"offset");
    x::ClassProperty* speed = cls->FindProperty(u"playbackSpeed");
    control.GetAnims().push_back(Keyed<zo::LinearAnim<float>, float>({{0, 0}, {2, 10}}));

    EXPECT_EQ(time->GetText(&control), u"0.000000");   // nothing plays
    offset->SetText(&control, u"4");
    EXPECT_EQ(control.GetValue(), 4);                  // idle: the value follows

    control.Play(0);
    Frame(0.5f);
    // Half a second of a curve rising by 5 per second gives 2.5, plus the offset 4 set through its
    // property.
    EXPECT_EQ(control.GetValue(), 6.5f);
    // Writing through the property clamps into 0 to 1, as SetTimeProperty does, so 2.5 reads back
    // as 1 and -0.5 as 0.
    time->SetText(&control, u"2.5");
    EXPECT_EQ(time->GetText(&control), u"1.000000");
    time->SetText(&control, u"-0.5");
    EXPECT_EQ(control.GetTime(), 0);
    offset->SetText(&control, u"1");
    EXPECT_EQ(control.GetOffset(), 1);
    EXPECT_EQ(control.GetValue(), 6.5f);   // already advanced in this frame: waits for the next
    speed->SetText(&control, u"2");
    EXPECT_EQ(control.GetPlaybackSpeed(), 2);
}

TEST(AnimReflection, AddAnimsChecksTheCurvesValueType)
{
    zo::AnimControl<x::Vector3_<float>> control;
    x::ClassMethod* add = control.GetClass()->FindMethod(u"AddAnims");
    ASSERT_NE(add, nullptr);
    // The argument object belongs to the method's interface: its text is set first, and Invoke
    // then uses what it holds. Setting a class name makes an object of that class, provided it
    // fits the argument's type.
    x::H<x::MethodArgument> argument = add->GetArgument(0);
    ASSERT_TRUE(argument);
    EXPECT_EQ(argument->GetName(), u"NewObject");
    EXPECT_EQ(argument->GetTypeName(), u"Anim_Vector3");
    EXPECT_EQ(argument->GetText(), u"NULL");

    test::LogCapture log;
    argument->SetText(u"LinearAnim_float");   // not a Vector3 curve: holds nothing
    EXPECT_EQ(argument->GetText(), u"NULL");
    // Calling with an empty argument adds no entry to the list, not even an empty one, and writes
    // nothing to the log.
    add->Invoke(&control);
    EXPECT_TRUE(control.GetAnims().empty());
    EXPECT_TRUE(log.Lines().empty());

    argument->SetText(u"BezierAnim_Vector3");
    // Only the part up to the @ is compared; what follows it is left open.
    EXPECT_EQ(argument->GetText().substr(0, 19), u"BezierAnim_Vector3@");
    add->Invoke(&control);
    ASSERT_EQ(control.GetAnims().size(), 1u);
    EXPECT_EQ(control.GetAnims()[0]->GetAnimType(), zo::kAnimBezier);
    EXPECT_EQ(argument->GetText(), u"NULL");   // cleared after the call

    zo::LinearAnim<float> wrong;
    x::ChildProperty* anims = control.GetClass()->FindChildProperty(u"anims");
    // The curve lives on the stack, so the control must not keep it. SetChild compares the value
    // types, gives null and logs the mismatch, while the list stays at one entry.
    EXPECT_EQ(anims->SetChild(&control, &wrong, false), nullptr);
    EXPECT_EQ(control.GetAnims().size(), 1u);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], u"^3'Anim_Vector3' : expected, but 'LinearAnim_float' found\n");

    zo::AnimControl<x::Quat> rotation;
    // A rotation curve cannot be named in text, since its description creates the plain key curve,
    // so the object is put into the typed argument directly.
    auto* typed = static_cast<x::StdMethodArgument<zo::Anim<x::Quat>*>*>(
        rotation.GetClass()->FindMethod(u"AddAnims")->GetArgument(0).GetPtr());
    typed->value = new zo::QuatAnim;
    rotation.GetClass()->FindMethod(u"AddAnims")->Invoke(&rotation);
    ASSERT_EQ(rotation.GetAnims().size(), 1u);
    EXPECT_EQ(rotation.GetAnims()[0]->GetAnimType(), zo::kAnimQuat);
}

// Only time and value are saved with a key, so the spline's coefficients must be worked out again
// on loading; the test never calls PreCalc on the loaded curve.
TEST(AnimReflection, SplinesLoadedAsObjectsGetTheirCoefficients)
{
    auto saved = Keyed<zo::BSplineAnim<float>, float>({{0, 0}, {1, 6}});
    x::xml::Tag tag;
    saved->SaveToTag(tag);
    x::H<zo::BSplineAnim<float>> loaded(new zo::BSplineAnim<float>);
    loaded->LoadFromTag(tag);
    ASSERT_EQ(loaded->keys.size(), 2u);
    // These match a uniform cubic B-spline with its end keys repeated outwards: c0 = (0 + 4 * 0 +
    // 6) / 6 = 1 and c3 = (0 + 3 * 0 - 3 * 6 + 6) / 6 = -2. Halfway, the four terms add up to 3.
    EXPECT_EQ(loaded->keys[0].c0, 1);
    EXPECT_EQ(loaded->keys[0].c3, -2);
    EXPECT_FLOAT_EQ(animtest::At(*loaded, 0.5f), 3);
}

// Every control type with every curve class over its value type, saved as object XML
// and loaded into a new control: the same curve classes playing the same values.
template <class T>
void ObjectXmlRoundTrip(std::vector<x::H<zo::Anim<T>>> curves, T a, T b)
{
    for (x::H<zo::Anim<T>>& curve : curves) {
        SCOPED_TRACE(pf::Utf16ToUtf8(curve->GetClass()->GetName()));
        // A sine curve has no keys, so its shape is set through its fields instead.
        if (auto* sine = dynamic_cast<zo::SinAnim<T>*>(curve.GetPtr())) {
            sine->low = a;
            sine->high = b;
            sine->period = 0.5f;
        }
        x::ClassMethod* precalc = curve->GetClass()->FindMethod(u"PreCalc");
        x::ChildProperty* keys = curve->GetClass()->FindChildProperty(u"keys");
        // The lookup gives null for a curve without keys, and the loop is then skipped. Otherwise
        // three keys at 0, 0.5 and 1 s take the values a, b and a.
        for (int i = 0; keys && i < 3; ++i) {
            x::H<x::ManipulatedObject> key(keys->AddDefault(curve.GetPtr()));
            x::Class* keyClass = key->GetClass();
            keyClass->FindProperty(u"time")->SetText(key.GetPtr(), x::ToText(0.5f * i));
            keyClass->FindProperty(u"value")->SetText(key.GetPtr(), x::ToText(i == 1 ? b : a));
            // Only Bezier keys have this property, so the lookup result decides whether it is set.
            if (x::ClassProperty* out = keyClass->FindProperty(u"out"))
                out->SetText(key.GetPtr(), x::ToText(b));
        }
        // Has to come after the last key is written, because the coefficients depend on all keys.
        // If it were left out, the source spline would be sampled without them and differ from the
        // loaded one.
        if (precalc)
            precalc->Invoke(curve.GetPtr());
        curve->SetCycle(true);

        x::H<zo::AnimControl<T>> control(new zo::AnimControl<T>);
        control->GetAnims() = {curve};
        control->SetOffset(a);
        control->SetPlaybackSpeed(0.5f);
        x::xml::Tag tag;
        control->SaveToTag(tag);
        x::H<zo::AnimControl<T>> loaded(new zo::AnimControl<T>);
        loaded->LoadFromTag(tag);
        EXPECT_EQ(loaded->GetOffset(), a);
        EXPECT_EQ(loaded->GetPlaybackSpeed(), 0.5f);
        // A failed ASSERT returns from this function only, which skips the remaining curves of
        // this value type; the calls for other types still run.
        ASSERT_EQ(loaded->GetAnims().size(), 1u);
        zo::Anim<T>* back = loaded->GetAnims()[0].GetPtr();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetClass(), curve->GetClass());
        EXPECT_TRUE(back->GetCycle());
        // The curves are sampled directly, so the control's offset and speed play no part. Both
        // outputs start from zero, which also lets a plain key curve compare equal, as it writes
        // nothing.
        for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
            T x0{}, x1{};
            curve->Evaluate(x0, t);
            back->Evaluate(x1, t);
            EXPECT_EQ(x0, x1) << t;
        }
    }
}

// Makes one new curve of each of the five concrete kinds for a value type. Quat cannot go through
// here, since it has no spline, sine or step curves.
template <class T>
void ObjectXmlRoundTripOfAll(T a, T b)
{
    ObjectXmlRoundTrip<T>({new zo::LinearAnim<T>, new zo::BSplineAnim<T>, new zo::BezierAnim<T>, new zo::SinAnim<T>,
                           new zo::BoolAnim<T>},
                          a, b);
}

TEST(AnimReflection, ObjectXmlRoundTripOfEveryControlAndCurve)
{
    // The values need few decimals and are exact in binary, so they pass through text unchanged
    // and can be compared exactly after loading.
    ObjectXmlRoundTripOfAll<float>(1.5f, -4);
    ObjectXmlRoundTripOfAll<int32_t>(3, -12);
    ObjectXmlRoundTripOfAll<x::Vector2_<float>>({1, 2}, {-1, 0.5f});
    ObjectXmlRoundTripOfAll<x::Vector3_<float>>({1, 2, 3}, {-1, 0.5f, 8});
    ObjectXmlRoundTripOfAll<x::Vector4_<float>>({1, 2, 3, 4}, {-1, 0.5f, 8, 0});
    ObjectXmlRoundTripOfAll<x::Color4_<float>>({1, 0.5f, 0, 1}, {0, 0.25f, 1, 0.5f});
    // The rotation curve comes back as the plain key curve it is saved as: compare keys.
    ObjectXmlRoundTrip<x::Quat>({new zo::LinearAnim<x::Quat>, new zo::KeyAnim<x::Quat, zo::AnimKey<x::Quat>>},
                                {0, 0, 0, 1}, {0, 1, 0, 0});
}

TEST(AnimReflection, RotationCurveComesBackAsThePlainKeyCurve)
{
    x::H<zo::QuatAnim> turn(new zo::QuatAnim);
    turn->keys.resize(2);
    turn->keys[1].time = 1;
    turn->keys[1].value = {0, 1, 0, 0};
    x::H<zo::AnimControl<x::Quat>> control(new zo::AnimControl<x::Quat>);
    control->GetAnims() = {turn};
    x::xml::Tag tag;
    control->SaveToTag(tag);
    ASSERT_EQ(tag.children.size(), 1u);
    // The control's only child tag is its list of curves, with one tag per curve below it, named
    // after the curve's description.
    ASSERT_EQ(tag.children[0]->children.size(), 1u);
    EXPECT_EQ(tag.children[0]->children[0]->name, u"KeyAnim_Quat__AnimKey_Quat");
    x::H<zo::AnimControl<x::Quat>> loaded(new zo::AnimControl<x::Quat>);
    loaded->LoadFromTag(tag);
    ASSERT_EQ(loaded->GetAnims().size(), 1u);
    // The type is lost but not the data: both keys come back, while the loaded object is a plain
    // key curve and no longer a QuatAnim.
    auto* back = x::DynamicCast<zo::KeyAnim<x::Quat, zo::AnimKey<x::Quat>>>(loaded->GetAnims()[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(dynamic_cast<zo::QuatAnim*>(back), nullptr);
    ASSERT_EQ(back->keys.size(), 2u);
    EXPECT_EQ(back->keys[1].value, (x::Quat{0, 1, 0, 0}));
    EXPECT_EQ(control->Clone(), nullptr);   // controls give no clone
}

} // namespace
