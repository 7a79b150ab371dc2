/*
 * Loads one small effect and drives a material through its dealings with that effect's parameters:
 * sorting by scope, applying values, reading and writing them as a chunk, and copying them to
 * another effect. The fixture loads the effect anew for each test; Chunk builds input in memory
 * and Read hands it to Material::Load. The tests then compare the parameter list and the logged
 * lines. Load puts the effect's own values first and the records' after them, so a record's
 * parameter is found at an offset from the number of own values.
 */
#include "base/xMemoryStream.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectScalarParam.h"
#include "engine/render/zoEffectTextureParam.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/sff/zoSffReader.h"
#include "tests/engine/render/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using V4 = x::Vector4_<float>;
using C4 = x::Color4_<float>;

// Seven of these eight parameters go to a material's own list and Inst goes to the instance list,
// so the tests count the own values as the effect's parameter count minus one: 8 - 1 = 7. Another
// declaration here would shift the counts and name lists below.
constexpr const char* kDeclarations = "int I < string Scope = \"Material\"; > = 1;\n"
                                      "float F < string Scope = \"Material\"; > = 0.5;\n"
                                      "bool B < string Scope = \"Material\"; > = false;\n"
                                      "float4 C < string Scope = \"Material\"; > = {1, 2, 3, 4};\n"
                                      "float4 V;\n"
                                      "float Inst < string Scope = \"Instance\"; > = 2;\n"
                                      "float Eff = 3;\n"
                                      "texture Tex;\n";

// Holds the loaded effect and the helpers that build and read chunks. The log lines in program
// belong to the base fixture and gather across a test until they are cleared.
class Materials : public rendertest::EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        // The order matters: the factory group is installed, then filled, and only then is the
        // effect loaded, so that its parameters can be made.
        zo::SetEffectParamFactories(new zo::EffectPartFactoryGroup<zo::EffectParam>);
        zo::RegisterEffectPartFactories();
        Write("mat.fx", std::string(kDeclarations) + rendertest::Technique("T", ""), "");
        effect = &Load(u"mat.fx");
        fx = effect->GetInterface();
        // Drops whatever the loading logged, so that a test sees only lines of its own making.
        program->lines.clear();
    }
    void TearDown() override
    {
        // The effects are released first, while the factories and the base fixture still stand.
        effects.clear();
        zo::SetEffectParamFactories(nullptr);
        EffectFixture::TearDown();
    }
    // The null parent makes this a search among the effect's top-level parameters.
    pf::D3DXHANDLE H(const char* name) { return fx->GetParameterByName(nullptr, name); }

    // A chunk-602 record naming the effect, with the records the function writes.
    x::H<x::mStream> Chunk(int32_t count, const std::function<void(x::Stream&)>& records)
    {
        // The count is written as given and never compared with what the function writes, which
        // lets a test claim 100000 records and supply none.
        x::H<x::mStream> stream(new x::mStream);
        zo::SffWriter writer(stream.GetPtr(), u"effects\\scene.sff");
        writer.OpenChunk(zo::EffectID);
        *stream << u"" << u"mat.fx" << count;
        records(*stream);
        writer.CloseChunk();
        return stream;
    }
    // Reads the chunk as its owner hands it over.
    void Read(zo::Material& material, x::mStream& stream)
    {
        // Writing left the position at the end of the stream, so it goes back to the chunk's
        // header.
        stream.position = 0;
        zo::SffReader reader(&stream, u"effects\\scene.sff");
        reader.ReadChunkId();
        // A failed assertion returns from Read alone; the calling test would go on with a material
        // that was never loaded.
        ASSERT_EQ(reader.GetChunkId(), zo::EffectID);
        // Load starts at the effect's name, so the string that stands ahead of it has to be
        // consumed here.
        std::u16string reserved;
        stream >> reserved;
        material.Load(reader);
    }

    // Borrowed pointers, not to be used once TearDown has cleared the effects.
    zo::Effect* effect = nullptr;
    pf::ID3DXEffect* fx = nullptr;
};

TEST_F(Materials, SetEffectSortsTheParametersByScope)
{
    zo::Material material;
    material.SetEffect(x::H<zo::Effect>(effect));
    auto names = [&](const zo::Material::ParamList& list) {
        std::vector<std::u16string> out;
        for (const auto& p : list)
            out.push_back(p->GetName());
        return out;
    };
    // The own list is gathered through GetParam by index, which also shows that its order follows
    // the declarations.
    zo::Material::ParamList own;
    for (int32_t i = 0; i < material.GetParamCount(); ++i)
        own.push_back(material.GetParam(i));
    // Scalars without a "Scope" annotation are material values too, and so is a texture
    // that a material supplies.
    EXPECT_EQ(names(own), (std::vector<std::u16string>{u"I", u"F", u"B", u"C", u"V", u"Eff", u"Tex"}));
    EXPECT_EQ(names(material.GetInstanceParams()), (std::vector<std::u16string>{u"Inst"}));
    // An index one past the end and a negative one both give an empty handle and do not throw.
    EXPECT_FALSE(material.GetParam(material.GetParamCount()));
    EXPECT_FALSE(material.GetParam(-1));
    // The copies are the material's own.
    EXPECT_NE(material.GetParam(0).GetPtr(), effect->GetParameters()[0].GetPtr());
    // Setting the same effect again replaces both lists: the counts stay 7 and 1 and do not grow
    // to 14 and 2.
    material.SetEffect(x::H<zo::Effect>(effect));
    EXPECT_EQ(material.GetParamCount(), 7);
    EXPECT_EQ(material.GetInstanceParams().size(), 1u);
    // Copying a material makes new parameter objects, so the two materials do not share their
    // values.
    zo::Material copy(material);
    ASSERT_EQ(copy.GetParamCount(), 7);
    EXPECT_NE(copy.GetParam(1).GetPtr(), material.GetParam(1).GetPtr());
}

TEST_F(Materials, ApplySetsTheValuesOnTheEffect)
{
    zo::Material material{x::H<zo::Effect>(effect)};
    auto* i = new zo::EffectScalarParam<int32_t>(effect, H("I"), 42);
    material.AddParam(i);
    // The pointer is still good after AddParam because the material now holds the parameter.
    EXPECT_EQ(i->GetScope(), zo::EffectParamScope::Material);
    material.Apply();
    int32_t value = 0;
    fx->GetInt(H("I"), &value);
    EXPECT_EQ(value, 42);
}

TEST_F(Materials, RecordsBecomeParameters)
{
    folder.MakeFolder("textures");
    // The texture record below names this file, so it has to exist before the chunk is read.
    folder.Write("textures/a.dds", DdsFile());
    // Each record is a tag, a count of attributes, and then name and value pairs. Of the six, the
    // first, fourth and sixth give parameters; the others must still be read to their end, or the
    // next tag would be looked for in the wrong place.
    auto stream = Chunk(6, [](x::Stream& s) {
        s << u"int" << int32_t(2) << u"name" << u"I" << u"value" << int32_t(3);
        s << u"float" << int32_t(2) << u"name" << u"I" << u"value" << 1.5f;   // not an int's tag
        s << u"float" << int32_t(2) << u"name" << u"Missing" << u"value" << 1.5f;
        s << u"texture" << int32_t(2) << u"name" << u"Tex" << u"file" << u";textures\\a.dds";
        s << u"texture" << int32_t(2) << u"name" << u"I" << u"file" << u"a.png";   // no texture parameter
        s << u"vector4" << int32_t(2) << u"name" << u"V" << u"value" << u"(1, 2, 3, 4)";
    });
    zo::Material material;
    Read(material, *stream);
    // The effect's own values first, then the records' (applied later, so they win).
    const int32_t own = int32_t(effect->GetParameters().size()) - 1;
    // Three of six records survive, so the list holds 7 + 3 = 10 parameters, and the survivors
    // stand at 7, 8 and 9 in record order.
    ASSERT_EQ(material.GetParamCount(), own + 3);
    auto* i = x::DynamicCast<zo::EffectScalarParam<int32_t>>(material.GetParam(own).GetPtr());
    ASSERT_TRUE(i);
    EXPECT_EQ(i->value, 3);
    auto* t = x::DynamicCast<zo::EffectTextureParam>(material.GetParam(own + 1).GetPtr());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetScope(), zo::EffectParamScope::Material);
    // The leading semicolon of the stored file name is not part of the texture's name.
    EXPECT_EQ(t->GetTextureName(), u"textures\\a.dds");
    auto* v = x::DynamicCast<zo::EffectScalarParam<V4>>(material.GetParam(own + 2).GetPtr());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->value.w, 4);
    EXPECT_EQ(program->Holding(u"^1"), (std::vector<std::u16string>{
                                  u"^1effects\\scene.sff, effects\\mat.fx: \"texture\" : parameter type mismatch\n"}));
}

// A record of the wrong kind is read in full but adds no parameter, and in these cases only an
// unknown tag that names an existing parameter is logged.
TEST_F(Materials, ATagTakesOnlyParametersOfItsKind)
{
    // Messages start with the file being read and the effect's file, so the expected text depends
    // on the name given to the reader in Read.
    const std::u16string head = u"^1effects\\scene.sff, effects\\mat.fx: ";
    struct Case {
        const char* what;
        std::function<void(x::Stream&)> record;
        std::vector<std::u16string> logged;
    } cases[] = {
        {"an int naming a float", [](x::Stream& s) { s << u"int" << int32_t(2) << u"name" << u"F" << u"value" << int32_t(3); }, {}},
        {"a bool naming an int", [](x::Stream& s) { s << u"bool" << int32_t(2) << u"name" << u"I" << u"value" << true; }, {}},
        {"a colour naming a scalar", [](x::Stream& s) { s << u"fcolor" << int32_t(2) << u"name" << u"F" << u"r" << 0.5f; }, {}},
        {"a float4 naming a bool", [](x::Stream& s) { s << u"float4" << int32_t(2) << u"name" << u"B" << u"value" << u"(1, 2, 3, 4)"; }, {}},
        {"an unknown tag naming a parameter", [](x::Stream& s) { s << u"matrix" << int32_t(1) << u"name" << u"I"; },
         {head + u"\"matrix\" : unknown parameter type\n"}},
        {"an unknown tag naming nothing", [](x::Stream& s) { s << u"matrix" << int32_t(1) << u"name" << u"Missing"; }, {}},
    };
    const int32_t own = int32_t(effect->GetParameters().size()) - 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is compared whole below, so lines of the case before must not remain.
        program->lines.clear();
        auto stream = Chunk(1, c.record);
        zo::Material material;
        Read(material, *stream);
        // The count stays at the effect's own 7 in each case, and Read returning without an
        // exception shows that the record's bytes were consumed.
        EXPECT_EQ(material.GetParamCount(), own);
        EXPECT_EQ(program->lines, c.logged);
    }
}

TEST_F(Materials, UnknownAttributesAreLoggedAndPassedOver)
{
    // Unknown names without values: between known attributes, two in a row, and last.
    auto stream = Chunk(3, [](x::Stream& s) {
        // The attribute count includes the unknown names: name, colour and value make 3. Since
        // colour has no value here, the next string read is again an attribute name, and the
        // record goes on with value.
        s << u"int" << int32_t(3) << u"name" << u"I" << u"colour" << u"value" << int32_t(3);
        s << u"float" << int32_t(4) << u"name" << u"F" << u"shade" << u"" << u"value" << 0.25f;
        s << u"fcolor" << int32_t(3) << u"name" << u"C" << u"r" << 0.5f << u"tint";
    });
    zo::Material material;
    Read(material, *stream);
    const int32_t own = int32_t(effect->GetParameters().size()) - 1;
    ASSERT_EQ(material.GetParamCount(), own + 3);
    auto* i = x::DynamicCast<zo::EffectScalarParam<int32_t>>(material.GetParam(own).GetPtr());
    ASSERT_TRUE(i);
    EXPECT_EQ(i->value, 3);
    auto* f = x::DynamicCast<zo::EffectScalarParam<float>>(material.GetParam(own + 1).GetPtr());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->value, 0.25f);
    auto* c = x::DynamicCast<zo::EffectScalarParam<C4>>(material.GetParam(own + 2).GetPtr());
    ASSERT_TRUE(c);
    // C is declared as {1, 2, 3, 4}, yet the components the record leaves out are 0: a record
    // starts from a zero colour and not from the effect's value.
    EXPECT_EQ(c->value, C4(0.5f, 0, 0, 0));
    EXPECT_EQ(program->lines, (std::vector<std::u16string>{
                                  u"^1effects\\scene.sff, effects\\mat.fx: \"int.colour\" : unknown attribute name",
                                  u"^1effects\\scene.sff, effects\\mat.fx: \"float.shade\" : unknown attribute name",
                                  u"^1effects\\scene.sff, effects\\mat.fx: \"float.\" : unknown attribute name",
                                  u"^1effects\\scene.sff, effects\\mat.fx: \"fcolor.tint\" : unknown attribute name",
                              }));
}

// These inputs end in an exception, and the reason is logged before it is thrown. A matrix tag
// with nothing but a name is passed over elsewhere; here it carries a value of unknown size, so
// the reader cannot find where the record ends.
TEST_F(Materials, RecordsThatCannotBeReadFailTheChunk)
{
    struct Case {
        const char* what;
        std::function<void(x::Stream&)> record;
        const char16_t* message;
    } cases[] = {
        {"unknown tag's value", [](x::Stream& s) { s << u"matrix" << int32_t(1) << u"value" << 1.0f; },
         u"^1effects\\scene.sff, effects\\mat.fx: \"matrix\" : unknown tag name"},
        {"unknown attribute whose value is then read as what follows",
         [](x::Stream& s) { s << u"int" << int32_t(1) << u"colour" << 1.0f; },
         u"^1effects\\scene.sff, effects\\mat.fx: \"int.colour\" : unknown attribute name"},
        {"animation of a vector4", [](x::Stream& s) { s << u"vector4" << int32_t(1) << u"anim" << uint8_t(1); },
         u"^1effects\\scene.sff, effects\\mat.fx: \"vector4\" : unknown tag name"},
    };
    for (const Case& c : cases) {
        program->lines.clear();
        auto stream = Chunk(1, c.record);
        // A new material and stream for each case keep a half-finished load from reaching the next
        // one.
        zo::Material material;
        EXPECT_THROW(Read(material, *stream), x::Exception) << c.what;
        EXPECT_EQ(program->lines, std::vector<std::u16string>{c.message}) << c.what;
    }
    // Counts beyond the bytes that remain are refused before anything is read.
    auto stream = Chunk(100000, [](x::Stream&) {});
    zo::Material material;
    EXPECT_THROW(Read(material, *stream), x::Exception);
}

// Saves plain and animated parameters, reads them back and compares each pair by the bytes it
// writes. A parameter type added to the format belongs in this list too.
TEST_F(Materials, WhatIsWrittenReadsBackEqual)
{
    zo::Material material{x::H<zo::Effect>(effect)};
    material.AddParam(new zo::EffectScalarParam<int32_t>(effect, H("I"), 7));
    material.AddParam(new zo::EffectScalarParam<float>(effect, H("F"), 0.25f));
    material.AddParam(new zo::EffectScalarParam<bool>(effect, H("B"), true));
    material.AddParam(new zo::EffectScalarParam<C4>(effect, H("C"), C4(0.5f, 0.25f, 1, 0)));
    material.AddParam(new zo::EffectScalarParam<V4>(effect, H("V"), V4(1, -2, 3.5f, 4)));
    auto* animated = new zo::AnimatedEffectScalarParam<float>(effect, H("F"));
    animated->anim.SetOffset(0.75f);
    animated->anim.GetAnims().emplace_back();   // one entry: the record keeps its control
    material.AddParam(animated);
    auto* animatedVector = new zo::AnimatedEffectScalarParam<V4>(effect, H("V"));
    animatedVector->anim.SetOffset(V4(1, 2, 3, 4));
    animatedVector->anim.GetAnims().emplace_back();
    material.AddParam(animatedVector);
    auto* animatedInt = new zo::AnimatedEffectScalarParam<int32_t>(effect, H("I"));
    animatedInt->anim.SetOffset(2);
    animatedInt->anim.GetAnims().emplace_back();
    material.AddParam(animatedInt);

    x::H<x::mStream> stream(new x::mStream);
    {
        // The block ends the writer's life before the stream is read. Save has to write the chunk
        // header and the leading string itself, because Read expects both.
        zo::SffWriter writer(stream.GetPtr(), u"effects\\scene.sff");
        material.Save(writer);
    }
    zo::Material reread;
    Read(reread, *stream);
    // An empty log means that no saved tag or attribute was unknown to the reader.
    EXPECT_TRUE(program->lines.empty());
    const int32_t own = int32_t(effect->GetParameters().size()) - 1;
    // The reread list starts with the effect's own 7 values, so saved parameter i comes back at 7
    // + i.
    ASSERT_EQ(reread.GetParamCount(), own + material.GetParamCount());
    for (int32_t i = 0; i < material.GetParamCount(); ++i) {
        zo::EffectParam& before = *material.GetParam(i);
        zo::EffectParam& after = *reread.GetParam(own + i);
        EXPECT_EQ(after.GetClass(), before.GetClass()) << i;
        EXPECT_EQ(after.GetHandle(), before.GetHandle()) << i;
        x::H<x::mStream> a(new x::mStream), b(new x::mStream);
        // Writing both again compares values of any type without a cast for each. The two writers
        // have different file names, so equal bytes also show that the name does not enter a
        // record.
        zo::SffWriter wa(a.GetPtr(), u"a.sff"), wb(b.GetPtr(), u"b.sff");
        before.Write(wa);
        after.Write(wb);
        // Only the first size bytes of each buffer are compared.
        EXPECT_EQ(std::vector<uint8_t>(a->buffer, a->buffer + a->size),
                  std::vector<uint8_t>(b->buffer, b->buffer + b->size))
            << i;
    }
}

TEST_F(Materials, CopyMatchingParamsTakesSameNamedSameTypedOnes)
{
    Write("other.fx", "float4 C; int F; float I;\n" + rendertest::Technique("T", ""), "");
    zo::Effect& other = Load(u"other.fx");
    zo::Material source;
    source.SetEffect(x::H<zo::Effect>(effect));
    zo::Material target{x::H<zo::Effect>(&other)};
    target.CopyMatchingParams(source);
    ASSERT_EQ(target.GetParamCount(), 1);
    // The copied parameter is bound to the target's effect and not to the one it came from.
    EXPECT_EQ(target.GetParam(0)->GetEffect(), &other);
    EXPECT_EQ(target.GetParam(0)->GetName(), u"C");
}

} // namespace
