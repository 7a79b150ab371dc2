/*
 * Follows effect parameters from their stored form to a loaded effect. The first tests work on
 * objects bound to nothing: the bytes they write to a scene stream, their scope names, their
 * reflected classes, and the factory group that picks a maker for a shader parameter. The
 * BoundParams tests then load a small shader, bind parameters to its handles, and read the effect
 * back through its own interface after Apply. Expected records are built with the same stream
 * operators the code uses, with one record also spelled out in literal bytes.
 */
#include "base/xMemoryStream.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectScalarParam.h"
#include "tests/engine/render/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using V4 = x::Vector4_<float>;
using C4 = x::Color4_<float>;

// The bytes a parameter's record takes, without the scene file's own header.
std::vector<uint8_t> RecordOf(zo::EffectParam& param)
{
    // The writer has already put its header into the stream when the start is taken. The start is
    // kept as an offset, not a pointer, so it stays right even if the buffer moves while the
    // record grows.
    x::H<x::mStream> stream(new x::mStream);
    zo::SffWriter writer(stream.GetPtr(), u"scene.sff");
    const uint32_t start = stream->size;
    param.Write(writer);
    return {stream->buffer + start, stream->buffer + stream->size};
}

// The same bytes built item by item.
struct Bytes {
    x::H<x::mStream> stream{new x::mStream};
    // Returns itself so that a record reads as one chain. The item's type decides the bytes, which
    // is why the tables spell out int32_t, uint8_t and float values.
    template <class T>
    Bytes& operator<<(const T& item)
    {
        *stream << item;
        return *this;
    }
    std::vector<uint8_t> Get() const { return {stream->buffer, stream->buffer + stream->size}; }
};

// After the type tag comes the number of name and value pairs: 1 for the base, which has just a
// name, 2 for a plain scalar, and 3 for an animated one, which adds "anim".
TEST(EffectParamRecords, EachKindWritesItsTagCountAndValue)
{
    zo::EffectScalarParam<int32_t> plainInt;
    zo::EffectScalarParam<float> aFloat;
    aFloat.value = 1.5f;
    zo::EffectScalarParam<bool> aBool;
    aBool.value = true;
    zo::EffectScalarParam<V4> aVector;
    aVector.value = V4(1, 2, 3, 4);
    zo::EffectScalarParam<C4> aColour;
    aColour.value = C4(0.25f, 0.5f, 0.75f, 1);
    zo::EffectParam base;
    zo::AnimatedEffectScalarParam<float> animated;
    // Plays the part of the control inside the untouched animated parameter; with offset 0 it has
    // to write the same bytes as that one.
    zo::AnimControl<float> control;
    control.SetOffset(0);

    struct Case {
        const char* what;
        zo::EffectParam* param;
        std::function<void(Bytes&)> value;
    } cases[] = {
        {"base", &base, [](Bytes& b) { b << std::u16string(u"base") << int32_t(1) << u"name" << u""; }},
        {"int", &plainInt,
         [](Bytes& b) { b << std::u16string(u"int") << int32_t(2) << u"name" << u"" << u"value" << int32_t(0); }},
        {"float", &aFloat,
         [](Bytes& b) { b << std::u16string(u"float") << int32_t(2) << u"name" << u"" << u"value" << 1.5f; }},
        {"bool", &aBool,
         [](Bytes& b) { b << std::u16string(u"bool") << int32_t(2) << u"name" << u"" << u"value" << uint8_t(1); }},
        {"Vector4", &aVector,
         [](Bytes& b) {
             // A vector is stored as one text with six decimals, while the colour below is stored
             // as four raw floats, so the two records differ in more than their tags.
             b << std::u16string(u"float4") << int32_t(2) << u"name" << u"" << u"value"
               << u"(1.000000, 2.000000, 3.000000, 4.000000)";
         }},
        {"Color4", &aColour,
         [](Bytes& b) {
             b << std::u16string(u"fcolor") << int32_t(2) << u"name" << u"" << u"value" << 0.25f << 0.5f << 0.75f
               << 1.0f;
         }},
        {"animated float", &animated,
         [&](Bytes& b) {
             // The static value is still written, as 0.0, before the animation; a byte of 1 comes
             // ahead of the control's own data.
             b << std::u16string(u"float") << int32_t(3) << u"name" << u"" << u"value" << 0.0f << u"anim"
               << uint8_t(1);
             control.Write(*b.stream);
         }},
    };
    for (const Case& c : cases) {
        Bytes expected;
        c.value(expected);
        EXPECT_EQ(RecordOf(*c.param), expected.Get()) << c.what;
    }
    // The default int record, spelled out.
    const std::vector<uint8_t> defaultInt = {0x83, 'i', 0, 'n', 0, 't', 0, 2, 0, 0, 0, 0x84, 'n', 0, 'a', 0, 'm', 0,
                                             'e', 0, 0x80, 0x85, 'v', 0, 'a', 0, 'l', 0, 'u', 0, 'e', 0, 0, 0, 0, 0};
    // This is the "int" case again, but compared with fixed bytes. A change in the stream
    // operators would alter both sides of the loop's comparison alike and pass there; here it
    // fails.
    EXPECT_EQ(RecordOf(plainInt), defaultInt);
}

// A plain vector is tagged float4, but its animated form shares fcolor with the colour, so the tag
// alone cannot tell these two animated kinds apart.
TEST(EffectParamRecords, AnimatedFourComponentKindsAreTaggedFcolor)
{
    zo::AnimatedEffectScalarParam<V4> vector;
    zo::AnimatedEffectScalarParam<C4> colour;
    EXPECT_EQ(vector.GetTypeName(), u"fcolor");
    EXPECT_EQ(colour.GetTypeName(), u"fcolor");
    EXPECT_EQ(zo::AnimatedEffectScalarParam<int32_t>().GetTypeName(), u"int");
}

TEST(EffectParamScopes, OnlyTheExactNamesAreTaken)
{
    // The scope is first moved to Instance, so each refused name can be seen to leave the last
    // good scope in place. Case and a trailing blank both count.
    zo::EffectParam param;
    EXPECT_TRUE(param.SetScopeByName(u"Instance"));
    EXPECT_EQ(param.GetScope(), zo::EffectParamScope::Instance);
    for (const char16_t* refused : {u"material", u"", u"Effect ", u"INSTANCE"}) {
        EXPECT_FALSE(param.SetScopeByName(refused));
        EXPECT_EQ(param.GetScope(), zo::EffectParamScope::Instance);
    }
    EXPECT_TRUE(param.SetScopeByName(u"Material"));
    EXPECT_EQ(param.GetScope(), zo::EffectParamScope::Material);
}

TEST(EffectParamClasses, ReflectedUnderTheirTypeNames)
{
    struct {
        // A null base means the base check is skipped for that row. The animated classes name
        // EffectParam as their direct base, not the plain scalar class of the same type.
        const char16_t* name;
        x::Class* cls;
        const char16_t* base;
    } cases[] = {
        {u"EffectParam", zo::EffectParam::GetStaticClass(), nullptr},
        {u"EffectScalarParam_bool", zo::EffectScalarParam<bool>::GetStaticClass(), u"EffectParam"},
        {u"EffectScalarParam_int", zo::EffectScalarParam<int32_t>::GetStaticClass(), u"EffectParam"},
        {u"EffectScalarParam_float", zo::EffectScalarParam<float>::GetStaticClass(), u"EffectParam"},
        {u"EffectScalarParam_Vector4", zo::EffectScalarParam<V4>::GetStaticClass(), u"EffectParam"},
        {u"EffectScalarParam_Color4", zo::EffectScalarParam<C4>::GetStaticClass(), u"EffectParam"},
        {u"AnimatedEffectScalarParam_int", zo::AnimatedEffectScalarParam<int32_t>::GetStaticClass(), u"EffectParam"},
        {u"AnimatedEffectScalarParam_float", zo::AnimatedEffectScalarParam<float>::GetStaticClass(), u"EffectParam"},
        {u"AnimatedEffectScalarParam_Vector4", zo::AnimatedEffectScalarParam<V4>::GetStaticClass(), u"EffectParam"},
        {u"AnimatedEffectScalarParam_Color4", zo::AnimatedEffectScalarParam<C4>::GetStaticClass(), u"EffectParam"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.cls->GetName(), c.name);
        EXPECT_EQ(x::ClassRegistry::Instance().FindClass(c.name), c.cls) << test::Narrow(c.name);
        if (c.base) {
            // Has to stop the test on failure, because the next line asks for base 0.
            ASSERT_EQ(c.cls->GetBaseCount(), 1) << test::Narrow(c.name);
            EXPECT_EQ(c.cls->GetBase(0)->GetName(), c.base);
        }
    }
    x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(u"AnimatedEffectScalarParam_Color4"));
    EXPECT_TRUE(x::DynamicCast<zo::AnimatedEffectScalarParam<C4>>(made.GetPtr()));
}

// A factory that makes a tagged parameter for one name, or nothing.
class NamedFactory : public zo::EffectPartFactory<zo::EffectParam> {
public:
    // The tag is set as the scope of what this factory makes, so a test can tell which of two
    // factories for the same name was used.
    NamedFactory(std::string name, zo::EffectParamScope tag) : name_(std::move(name)), tag_(tag) {}
    zo::EffectParam* Create(zo::Effect*, pf::D3DXHANDLE, const pf::D3DXPARAMETER_DESC& d) override
    {
        // Compares the text, not the pointer; the description must carry a name, since a null one
        // cannot be compared.
        if (name_ != d.Name)
            return nullptr;
        auto* made = new zo::EffectParam;
        made->SetScope(tag_);
        return made;
    }

private:
    std::string name_;
    zo::EffectParamScope tag_;
};

TEST(EffectParamFactories, TheEarlierFactoryWins)
{
    x::H<zo::EffectPartFactoryGroup<zo::EffectParam>> group(new zo::EffectPartFactoryGroup<zo::EffectParam>);
    group->Add(x::H<zo::EffectPartFactory<zo::EffectParam>>(new NamedFactory("a", zo::EffectParamScope::Material)));
    group->Add(x::H<zo::EffectPartFactory<zo::EffectParam>>(new NamedFactory("a", zo::EffectParamScope::Instance)));
    group->Add(x::H<zo::EffectPartFactory<zo::EffectParam>>(new NamedFactory("b", zo::EffectParamScope::Instance)));
    pf::D3DXPARAMETER_DESC d{};
    // Turns the result into a number, with -1 when no factory made anything. The handle takes over
    // the new object and frees it on return. A null effect and handle will do, because
    // NamedFactory looks at nothing but the name.
    auto scopeOf = [&](const char* name) {
        d.Name = name;
        x::H<zo::EffectParam> made(group->Create(nullptr, nullptr, d));
        return made ? int(made->GetScope()) : -1;
    };
    // Both the first and the second factory answer to "a", and the Material tag belongs to the one
    // added first.
    EXPECT_EQ(scopeOf("a"), int(zo::EffectParamScope::Material));
    EXPECT_EQ(scopeOf("b"), int(zo::EffectParamScope::Instance));
    EXPECT_EQ(scopeOf("c"), -1);
}

class BoundParams : public rendertest::EffectFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since writing and loading the file use what it prepares.
        EffectFixture::SetUp();
        Write("params.fx",
              "int I; float F; bool B; float4 V; float4 C;\n"
              "float Unshared : Sem < bool Shared = false; >;\n" +
                  rendertest::Technique("T", ""),
              "");
        effect = &Load(u"params.fx");
        fx = effect->GetInterface();
        // Drops whatever loading logged, so that the tests below count just the messages of the
        // parameter calls.
        program->lines.clear();
    }
    pf::D3DXHANDLE H(const char* name) { return fx->GetParameterByName(nullptr, name); }
    int32_t IntOf(const char* name)
    {
        // Starts at -1 so that a failed read shows up as a value no test expects.
        int32_t v = -1;
        fx->GetInt(H(name), &v);
        return v;
    }
    zo::Effect* effect = nullptr;
    pf::ID3DXEffect* fx = nullptr;
};

TEST_F(BoundParams, ScalarKindsSetTheirValuesOnTheEffect)
{
    zo::EffectScalarParam<int32_t> i(effect, H("I"));
    i.SetInt(7);
    // A setter of another kind leaves the value alone: the effect receives 7, not 9.
    i.SetFloat(9);   // not its kind
    i.Apply();
    EXPECT_EQ(IntOf("I"), 7);
    zo::EffectScalarParam<float> f(effect, H("F"));
    f.SetFloat(0.5f);
    f.Apply();
    float fv = 0;
    fx->GetFloat(H("F"), &fv);
    EXPECT_EQ(fv, 0.5f);
    zo::EffectScalarParam<bool> b(effect, H("B"));
    b.SetBool(true);
    b.Apply();
    // The effect interface hands booleans back as integers, so true is read as 1.
    int32_t bv = 0;
    fx->GetBool(H("B"), &bv);
    EXPECT_EQ(bv, 1);
    zo::EffectScalarParam<C4> c(effect, H("C"));
    // The vector's x, y, z, w become r, g, b, a: z = 3 lands in b, and w = 4 comes back as the
    // last component after Apply.
    c.SetVector(V4(1, 2, 3, 4));
    EXPECT_EQ(c.value.b, 3);
    c.Apply();
    EXPECT_EQ(effect->GetVector(H("C")).w, 4);
}

TEST_F(BoundParams, AnimatedIntRoundsHalvesToEven)
{
    // A value halfway between two integers goes to the even one: 2.5 gives 2 and 3.5 gives 4.
    // Adding a half and cutting off would give 3 for the first.
    for (auto [given, applied] : {std::pair{2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {1.4f, 1}}) {
        zo::AnimatedEffectScalarParam<int32_t> param(effect, H("I"));
        param.anim.SetOffset(given);
        param.Apply();
        EXPECT_EQ(IntOf("I"), applied) << given;
    }
}

TEST_F(BoundParams, ClonesKeepBindingAndPlayOnTheirOwn)
{
    zo::AnimatedEffectScalarParam<float> source(effect, H("F"));
    source.SetScope(zo::EffectParamScope::Instance);
    source.anim.SetOffset(1);
    x::H<zo::EffectParam> copy(source.Clone());
    auto* clone = x::DynamicCast<zo::AnimatedEffectScalarParam<float>>(copy.GetPtr());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetHandle(), source.GetHandle());
    EXPECT_EQ(clone->GetScope(), zo::EffectParamScope::Instance);
    // The clone starts with the source's handle and scope but has its own control; were it shared,
    // the source would read 5 here instead of 1.
    clone->anim.SetOffset(5);
    EXPECT_EQ(source.anim.GetValue(), 1);
    EXPECT_EQ(clone->anim.GetValue(), 5);
}

TEST_F(BoundParams, NamesSemanticsAndTheSharedAnnotation)
{
    // The annotation switches sharing off; F below has none and counts as shared.
    zo::EffectParam unshared(effect, H("Unshared"));
    EXPECT_FALSE(unshared.IsShared());
    EXPECT_EQ(unshared.GetName(), u"Unshared");
    EXPECT_EQ(unshared.GetSemantic(), u"Sem");
    zo::EffectParam param(effect, H("F"));
    EXPECT_TRUE(param.IsShared());
    EXPECT_EQ(param.GetSemantic(), u"");
    // Setting a name looks the parameter up again in the effect: the object that was bound to F
    // now holds the handle of I, and a successful lookup logs nothing.
    param.SetName(u"I");
    EXPECT_EQ(param.GetHandle(), H("I"));
    EXPECT_TRUE(program->lines.empty());
    // An unknown name logs one line and leaves a null handle behind, so the later GetName has
    // nothing to describe and throws.
    param.SetName(u"Nothing");
    EXPECT_EQ(param.GetHandle(), nullptr);
    EXPECT_EQ(Count(u"^1'Nothing' : Unknown parameter\n"), 1u);
    EXPECT_THROW(param.GetName(), zo::DXException);
    // Without an effect, setting a name is just logged, and reading it gives an empty text instead
    // of throwing.
    zo::EffectParam unbound;
    unbound.SetName(u"I");
    EXPECT_EQ(Count(u"^1EffectParam: Failed to set name (effect = NULL)\n"), 1u);
    EXPECT_EQ(unbound.GetName(), u"");
}

} // namespace
