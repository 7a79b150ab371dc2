/*
 * Keeps an effect together with a material's own parameter values, and moves both to and from a
 * scene chunk. Load opens the effect, clones the effect's parameters as defaults, then turns each
 * stored record into a further parameter. A table keyed by the record's tag says how its value is
 * read, which kind of effect parameter it fits and which function builds it. For drawing, Begin
 * applies the parameters in list order and starts the effect, NextPass is called until it returns
 * false, and End closes it. Since later entries overwrite earlier ones of the same name, appending
 * to the list is how a value is overridden.
 */
#include "engine/render/zoMaterial.h"

#include "base/xMathText.h"
#include "base/xParser.h"
#include "base/xPath.h"
#include "base/xStr.h"
#include "engine/anim/zoAnimControl.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoEffectScalarParam.h"
#include "engine/render/zoEffectTextureParam.h"
#include "engine/scene/sff/zoSffChunkID.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"

#include <optional>

namespace zo {

namespace {

using V4 = x::Vector4_<float>;

// One parameter record as read, before it becomes a parameter.
struct Record {
    std::u16string tag;
    std::u16string name;
    std::u16string file;
    float r = 0, g = 0, b = 0, a = 0;
    int32_t intValue = 0;
    float floatValue = 0;
    bool boolValue = false;
    std::u16string text;
    // An animation without entries means that the record had none; the makers test this to choose
    // between a constant and an animated parameter.
    AnimControl<float> scalarAnim;
    AnimControl<V4> vectorAnim;
};

// The parts of a record a tag reads: its "value" attribute, or its "anim" one.
using ReadPart = void (*)(x::Stream& stream, Record& record);
void ReadInt(x::Stream& stream, Record& record) { stream >> record.intValue; }
void ReadFloat(x::Stream& stream, Record& record) { stream >> record.floatValue; }
void ReadBool(x::Stream& stream, Record& record) { stream >> record.boolValue; }
// Fills the same four fields as the separate "r", "g", "b" and "a" attributes, so whichever comes
// later in the record wins.
void ReadColour(x::Stream& stream, Record& record) { stream >> record.r >> record.g >> record.b >> record.a; }
void ReadText(x::Stream& stream, Record& record) { stream >> record.text; }
void ReadScalarAnim(x::Stream& stream, Record& record) { record.scalarAnim.Read(stream); }
void ReadVectorAnim(x::Stream& stream, Record& record) { record.vectorAnim.Read(stream); }

// The parameter a record makes for the effect's parameter it names; null when it makes none.
using MakeParam = EffectParam* (*)(Effect* effect, pf::D3DXHANDLE handle, const pf::D3DXPARAMETER_DESC& description,
                                   Record& record, SffReader& reader);

EffectParam* MakeTexture(Effect* effect, pf::D3DXHANDLE handle, const pf::D3DXPARAMETER_DESC& description,
                         Record& record, SffReader&)
{
    EffectTextureParamFactory factory;
    return factory.Create(effect, handle, description, record.file);
}

// ReadText has only stored the text; it is parsed here, once the effect's parameter is known to
// fit. Text that does not parse becomes a chunk error instead of a parser exception.
EffectParam* MakeVector(Effect* effect, pf::D3DXHANDLE handle, const pf::D3DXPARAMETER_DESC&, Record& record,
                        SffReader& reader)
{
    V4 value;
    reader.ReadFields([&] {
        try {
            x::Parser parser(record.text);
            x::ReadVector4(parser, value);
        } catch (const x::Exception& error) {
            reader.ThrowChunkError(error.GetText());
        }
    });
    return new EffectScalarParam<V4>(effect, handle, value);
}

// The member pointer picks the record field that holds the constant: MakeScalar<int32_t,
// &Record::intValue> uses record.intValue. When the record has both a value and an animation, the
// animation wins and the value is dropped.
template <class T, T Record::*value>
EffectParam* MakeScalar(Effect* effect, pf::D3DXHANDLE handle, const pf::D3DXPARAMETER_DESC&, Record& record,
                        SffReader&)
{
    if (record.scalarAnim.GetAnims().empty())
        return new EffectScalarParam<T>(effect, handle, record.*value);
    auto* made = new AnimatedEffectScalarParam<T>(effect, handle);
    made->anim = record.scalarAnim;
    return made;
}

EffectParam* MakeBool(Effect* effect, pf::D3DXHANDLE handle, const pf::D3DXPARAMETER_DESC&, Record& record,
                      SffReader&)
{
    return new EffectScalarParam<bool>(effect, handle, record.boolValue);
}

// As with scalars, an animation takes precedence over the constant. The animated form is a
// four-component vector parameter, while the constant is a colour.
EffectParam* MakeColour(Effect* effect, pf::D3DXHANDLE handle, const pf::D3DXPARAMETER_DESC&, Record& record,
                        SffReader&)
{
    if (record.vectorAnim.GetAnims().empty())
        // The colour kind writes "fcolor": it reads back as itself.
        return new EffectScalarParam<x::Color4_<float>>(effect, handle,
                                                        x::Color4_<float>(record.r, record.g, record.b, record.a));
    auto* made = new AnimatedEffectScalarParam<V4>(effect, handle);
    made->anim = record.vectorAnim;
    return made;
}

// The class and type of the effect parameters a tag takes; a parameter of another kind is
// passed over in silence.
struct ParamKind {
    pf::D3DXPARAMETER_CLASS paramClass;
    pf::D3DXPARAMETER_TYPE type;
};
constexpr std::optional<ParamKind> kIntScalar = ParamKind{pf::D3DXPC_SCALAR, pf::D3DXPT_INT};
constexpr std::optional<ParamKind> kFloatScalar = ParamKind{pf::D3DXPC_SCALAR, pf::D3DXPT_FLOAT};
constexpr std::optional<ParamKind> kBoolScalar = ParamKind{pf::D3DXPC_SCALAR, pf::D3DXPT_BOOL};
// Only class and type are compared, not the number of components, so a float3 parameter of the
// effect fits this as well as a float4.
constexpr std::optional<ParamKind> kFloatVector = ParamKind{pf::D3DXPC_VECTOR, pf::D3DXPT_FLOAT};
// A texture tag takes any parameter: the texture factory decides, and a refusal is logged.
constexpr std::optional<ParamKind> kAnyParam;

// A record's tag. A "value" or "anim" attribute the tag does not read fails the chunk.
struct ParamTag {
    const char16_t* tag;
    // Empty means that the effect parameter's class and type are not checked before the maker is
    // called.
    std::optional<ParamKind> takes;
    // Null here or in readAnim means that the tag has no such attribute; Load then fails, because
    // it cannot tell how many bytes to step over.
    ReadPart readValue;
    ReadPart readAnim;
    MakeParam make;
};

// Both "float4" and "fcolor" fill a float vector but are stored differently: the first as text to
// parse, the second as four floats. A new tag needs only a row here, as long as the attributes
// Load knows are enough for it.
const ParamTag kParamTags[] = {
//    tag              takes          value         anim             maker
    {u"texture",     kAnyParam,     nullptr,      nullptr,         &MakeTexture},
    {u"textureCUBE", kAnyParam,     nullptr,      nullptr,         &MakeTexture},
    {u"vector4",     kFloatVector,  &ReadText,    nullptr,         &MakeVector},
    {u"float4",      kFloatVector,  &ReadText,    nullptr,         &MakeVector},
    {u"int",         kIntScalar,    &ReadInt,     &ReadScalarAnim, &MakeScalar<int32_t, &Record::intValue>},
    {u"float",       kFloatScalar,  &ReadFloat,   &ReadScalarAnim, &MakeScalar<float, &Record::floatValue>},
    {u"fcolor",      kFloatVector,  &ReadColour,  &ReadVectorAnim, &MakeColour},
    {u"bool",        kBoolScalar,   &ReadBool,    nullptr,         &MakeBool},
};

// Null for an unknown tag is not yet an error: Load still reads the record's name, file and colour
// attributes, which do not depend on the tag.
const ParamTag* FindParamTag(const std::u16string& tag)
{
    for (const ParamTag& row : kParamTags)
        if (tag == row.tag)
            return &row;
    return nullptr;
}

} // namespace

Material::Material(const x::H<Effect>& effect) : effect_(effect) {}

// The effect is shared, but the parameters are cloned, so changing a value in the copy leaves the
// source material as it was. Null entries are kept as null, which keeps the indices of GetParam
// the same in both.
Material::Material(const Material& other) : x::ImplementType<Material>(other), effect_(other.effect_)
{
    for (const x::H<EffectParam>& p : other.params_)
        params_.push_back(x::H<EffectParam>(p ? p->Clone() : nullptr));
    for (const x::H<EffectParam>& p : other.instanceParams_)
        instanceParams_.push_back(x::H<EffectParam>(p ? p->Clone() : nullptr));
}

void Material::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Material", &x::NewObject<Material>);
    cls.AddProtectedProperty(u"effect", &Material::GetEffectName, &Material::SetEffectName);
    cls.AddChildHandleList(u"params", &Material::params_, &Material::AddParamObject);
}

std::u16string Material::GetEffectName() const { return effect_ ? effect_->GetName() : std::u16string(); }

// Replaces only the effect and leaves both parameter lists alone, unlike SetEffect. An empty name,
// or an effect that does not load into the handle, leaves the material without one.
void Material::SetEffectName(const std::u16string& name)
{
    x::H<Effect> loaded;
    if (!name.empty())
        LoadEffect(loaded, name, false, true);
    effect_ = loaded;
}

// Appends without clearing, so the caller decides what happens to earlier entries. Parameters that
// are neither of material nor of instance scope stay with the effect and are not copied.
void Material::CopyFromEffect(bool instancesToo)
{
    if (!effect_)
        return;
    for (const x::H<EffectParam>& p : effect_->GetParameters()) {
        if (!p)
            continue;
        if (p->GetScope() == EffectParamScope::Material)
            params_.push_back(x::H<EffectParam>(p->Clone()));
        else if (instancesToo && p->GetScope() == EffectParamScope::Instance)
            instanceParams_.push_back(x::H<EffectParam>(p->Clone()));
    }
}

// The new effect is stored first because CopyFromEffect reads it from the member. A null effect
// ends with both lists empty.
void Material::SetEffect(const x::H<Effect>& effect)
{
    effect_ = effect;
    params_.clear();
    instanceParams_.clear();
    CopyFromEffect(true);
}

void Material::OnLoaded()
{
    if (params_.empty())
        CopyFromEffect(false);
}

// Appends without looking for an earlier parameter of the same name; the new one is applied later
// and so prevails. The parameter's own handle is passed back to Bind, so it must already belong to
// this material's effect.
void Material::AddParam(EffectParam* param)
{
    if (!param)
        return;
    params_.push_back(x::H<EffectParam>(param));
    param->Bind(effect_.GetPtr(), param->GetHandle());
    param->SetScope(EffectParamScope::Material);
}

// A negative index gives null too; it is tested before the cast, which would turn it into a huge
// unsigned number.
x::H<EffectParam> Material::GetParam(int32_t index) const
{
    if (index < 0 || size_t(index) >= params_.size())
        return {};
    return params_[size_t(index)];
}

void Material::SetTexture(const std::u16string& name, BaseTexture* texture)
{
    pf::ID3DXEffect* fx = effect_ ? effect_->GetInterface() : nullptr;
    if (!fx || !texture)
        return;
    // D3DX takes narrow names, hence the conversion. A negative result of GetParameterDesc is a
    // failure, and a cube or volume texture has a type of its own, so it is refused here like a
    // parameter that is no texture.
    const pf::D3DXHANDLE handle = fx->GetParameterByName(nullptr, x::ToNarrow(name).c_str());
    pf::D3DXPARAMETER_DESC description{};
    if (!handle || fx->GetParameterDesc(handle, &description) < 0 || description.Class != pf::D3DXPC_OBJECT ||
        description.Type != pf::D3DXPT_TEXTURE)
        return;
    // An earlier parameter of the name stays: applied first, it loses to this one.
    AddParam(new EffectTextureParam(effect_.GetPtr(), handle, x::H<BaseTexture>(texture)));
}

// Parameters are matched by name because a D3DX handle is valid only for the effect that gave it.
// A float parameter whose name belongs to a float vector here is skipped, since the classes
// differ. The copies go to the end of the list and override values already there.
void Material::CopyMatchingParams(const Material& other)
{
    if (!effect_ || !other.effect_)
        return;
    pf::ID3DXEffect* fx = effect_->GetInterface();
    if (!fx)
        return;
    for (const x::H<EffectParam>& p : other.params_) {
        if (!p || !p->GetHandle())
            continue;
        const pf::D3DXPARAMETER_DESC theirs = other.effect_->GetParameterDesc(p->GetHandle());
        const pf::D3DXHANDLE mine = theirs.Name ? fx->GetParameterByName(nullptr, theirs.Name) : nullptr;
        if (!mine)
            continue;
        const pf::D3DXPARAMETER_DESC ours = effect_->GetParameterDesc(mine);
        if (ours.Class != theirs.Class || ours.Type != theirs.Type)
            continue;
        x::H<EffectParam> copy(p->Clone());
        // Points the copy at this effect and at its own handle for the name, in place of the other
        // effect's.
        copy->Bind(effect_.GetPtr(), mine);
        params_.push_back(copy);
    }
}

// The values are set before the effect begins, so they are in place when the first pass starts and
// need no CommitChanges.
void Material::Begin()
{
    for (const x::H<EffectParam>& p : params_)
        if (p)
            p->Apply();
    if (effect_)
        effect_->Begin(true);
}

// False without an effect, so a loop over the passes ends at once.
bool Material::NextPass() { return effect_ ? effect_->NextPass() : false; }

int32_t Material::GetPass() const { return effect_ ? effect_->GetCurrentPass() : 0; }

void Material::End()
{
    if (effect_)
        effect_->End();
}

// D3DX does not send values set inside an active pass to the device until CommitChanges is called,
// so the commit has to follow the last parameter.
void Material::Apply()
{
    if (!effect_)
        return;
    for (const x::H<EffectParam>& p : params_)
        if (p)
            p->Apply();
    effect_->CommitChanges();
}

void Material::Save(SffWriter& writer)
{
    if (writer.WriteReference(this))
        return;
    // The position is taken before the chunk is opened, so that it marks the chunk's start when
    // the object is registered below.
    const int32_t position = writer.Tell();
    writer.OpenChunk(EffectID);
    x::Stream& stream = writer.GetStream();
    // The empty string is the reserved one that the owner reads before calling Load. The effect is
    // stored by file name alone, without its folder; Load puts the reader's folder in front again.
    stream << u"" << (effect_ ? x::file::GetFileName(effect_->GetName()) : std::u16string());
    // The count precedes the records, so it is worked out in a pass of its own. Both loops must
    // keep the same condition: with five entries, one of them null and one of another scope, 3 is
    // stored and three records follow.
    int32_t count = 0;
    for (const x::H<EffectParam>& p : params_)
        if (p && p->GetScope() == EffectParamScope::Material)
            ++count;
    stream << count;
    for (const x::H<EffectParam>& p : params_)
        if (p && p->GetScope() == EffectParamScope::Material)
            p->Write(writer);
    writer.RegisterObject(position, this);
    writer.CloseChunk();
}

// The stream is read in full even when nothing can be made of a record, because the next record
// starts where this one ends. Without an effect each record is still consumed, but no parameter
// comes of it.
void Material::Load(SffReader& reader)
{
    x::Stream& stream = reader.GetStream();
    std::u16string effectFile;
    reader.ReadFields([&] { stream >> effectFile; });
    std::u16string effectPath;
    x::H<Effect> effect;
    if (!effectFile.empty()) {
        effectPath = reader.GetFolder() + effectFile;
        if (x::file::CheckDataName(effectPath))
            LoadEffect(effect, effectPath, false, true);
    }
    // Comes before the records because it empties the lists and fills them with the effect's
    // defaults. The parameters made below are appended behind these and so override them when
    // applied.
    SetEffect(effect);

    auto text = [&](const std::u16string& subject, const std::u16string& ending) {
        return reader.GetFileName() + u", " + effectPath + u": \"" + subject + u"\"" + ending;
    };
    auto note = [&](const std::u16string& subject, const std::u16string& ending, bool lineBreak) {
        if (Program* program = GetProgram())
            program->Log(u"^1" + text(subject, ending) + (lineBreak ? u"\n" : u""), false);
    };
    // A value this reader cannot take leaves the rest of the chunk unreadable: the read
    // fails with the message instead of going on out of step.
    auto fail = [&](const std::u16string& subject, const std::u16string& ending) {
        note(subject, ending, false);
        reader.ThrowChunkError(text(subject, ending));
    };

    const uint32_t count = reader.ReadCount(5);   // a tag of at least one byte and its count
    for (uint32_t i = 0; i < count; ++i) {
        Record record;
        reader.ReadFields([&] { stream >> record.tag; });
        const uint32_t attributes = reader.ReadCount(1);
        const std::u16string& tag = record.tag;
        const ParamTag* const kind = FindParamTag(tag);
        for (uint32_t k = 0; k < attributes; ++k) {
            std::u16string attribute;
            reader.ReadFields([&] { stream >> attribute; });
            reader.ReadFields([&] {
                if (attribute == u"name")
                    stream >> record.name;
                else if (attribute == u"file")
                    stream >> record.file;
                else if (attribute == u"r")
                    stream >> record.r;
                else if (attribute == u"g")
                    stream >> record.g;
                else if (attribute == u"b")
                    stream >> record.b;
                else if (attribute == u"a")
                    stream >> record.a;
                else if (attribute == u"value") {
                    reader.ExpectBytes(1);
                    if (!kind || !kind->readValue)
                        fail(tag, u" : unknown tag name");
                    else
                        kind->readValue(stream, record);
                } else if (attribute == u"anim") {
                    reader.ExpectBytes(1);
                    // A zero byte means that no animation follows. It is accepted for every tag,
                    // even one without an animation reader; only a nonzero byte requires one.
                    uint8_t present = 0;
                    stream >> present;
                    if (present) {
                        if (!kind || !kind->readAnim)
                            fail(tag, u" : unknown tag name");
                        else
                            kind->readAnim(stream, record);
                    }
                } else
                    // Nothing of it is read: the next attribute's name follows.
                    note(tag + u"." + attribute, u" : unknown attribute name", false);
            });
        }

        pf::ID3DXEffect* fx = effect_ ? effect_->GetInterface() : nullptr;
        const pf::D3DXHANDLE handle = fx ? fx->GetParameterByName(nullptr, x::ToNarrow(record.name).c_str()) : nullptr;
        // Covers a missing effect as well as a name the effect does not have. The record is
        // dropped without a message, even if its tag is unknown too.
        if (!handle)
            continue;
        if (!kind) {
            note(tag, u" : unknown parameter type", true);
            continue;
        }
        const pf::D3DXPARAMETER_DESC d = effect_->GetParameterDesc(handle);
        // An "int" record naming a float parameter, for example, has the right class but the wrong
        // type, and the default cloned from the effect stays in force.
        if (kind->takes && (d.Class != kind->takes->paramClass || d.Type != kind->takes->type))
            continue;
        // Only the texture maker can return null, when its factory makes nothing; the others
        // always build a parameter or throw.
        if (EffectParam* made = kind->make(effect_.GetPtr(), handle, d, record, reader))
            AddParam(made);
        else
            note(tag, u" : parameter type mismatch", true);
    }
    reader.ReadCloseId();
}

} // namespace zo
