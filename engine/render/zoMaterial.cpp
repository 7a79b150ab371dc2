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
    AnimControl<float> scalarAnim;
    AnimControl<V4> vectorAnim;
};

} // namespace

Material::Material(const x::H<Effect>& effect) : effect_(effect) {}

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

void Material::SetEffectName(const std::u16string& name)
{
    x::H<Effect> loaded;
    if (!name.empty())
        LoadEffect(loaded, name, false, true);
    effect_ = loaded;
}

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

void Material::AddParam(EffectParam* param)
{
    if (!param)
        return;
    params_.push_back(x::H<EffectParam>(param));
    param->Bind(effect_.GetPtr(), param->GetHandle());
    param->SetScope(EffectParamScope::Material);
}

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
    const pf::D3DXHANDLE handle = fx->GetParameterByName(nullptr, x::ToNarrow(name).c_str());
    pf::D3DXPARAMETER_DESC description{};
    if (!handle || fx->GetParameterDesc(handle, &description) < 0 || description.Class != pf::D3DXPC_OBJECT ||
        description.Type != pf::D3DXPT_TEXTURE)
        return;
    // An earlier parameter of the name stays: applied first, it loses to this one.
    AddParam(new EffectTextureParam(effect_.GetPtr(), handle, x::H<BaseTexture>(texture)));
}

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
        copy->Bind(effect_.GetPtr(), mine);
        params_.push_back(copy);
    }
}

void Material::Begin()
{
    for (const x::H<EffectParam>& p : params_)
        if (p)
            p->Apply();
    if (effect_)
        effect_->Begin(true);
}

bool Material::NextPass() { return effect_ ? effect_->NextPass() : false; }

int32_t Material::GetPass() const { return effect_ ? effect_->GetCurrentPass() : 0; }

void Material::End()
{
    if (effect_)
        effect_->End();
}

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
    const int32_t position = writer.Tell();
    writer.OpenChunk(EffectID);
    x::Stream& stream = writer.GetStream();
    stream << u"" << (effect_ ? x::file::GetFileName(effect_->GetName()) : std::u16string());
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
                    if (tag == u"int")
                        stream >> record.intValue;
                    else if (tag == u"float")
                        stream >> record.floatValue;
                    else if (tag == u"bool")
                        stream >> record.boolValue;
                    else if (tag == u"fcolor")
                        stream >> record.r >> record.g >> record.b >> record.a;
                    else if (tag == u"vector4" || tag == u"float4")
                        stream >> record.text;
                    else
                        fail(tag, u" : unknown tag name");
                } else if (attribute == u"anim") {
                    reader.ExpectBytes(1);
                    uint8_t present = 0;
                    stream >> present;
                    if (present) {
                        if (tag == u"int" || tag == u"float")
                            record.scalarAnim.Read(stream);
                        else if (tag == u"fcolor")
                            record.vectorAnim.Read(stream);
                        else
                            fail(tag, u" : unknown tag name");
                    }
                } else
                    // Nothing of it is read: the next attribute's name follows.
                    note(tag + u"." + attribute, u" : unknown attribute name", false);
            });
        }

        pf::ID3DXEffect* fx = effect_ ? effect_->GetInterface() : nullptr;
        const pf::D3DXHANDLE handle = fx ? fx->GetParameterByName(nullptr, x::ToNarrow(record.name).c_str()) : nullptr;
        if (!handle)
            continue;
        const pf::D3DXPARAMETER_DESC d = effect_->GetParameterDesc(handle);
        const bool scalar = d.Class == pf::D3DXPC_SCALAR, vector = d.Class == pf::D3DXPC_VECTOR;
        Effect* e = effect_.GetPtr();
        if (tag == u"texture" || tag == u"textureCUBE") {
            EffectTextureParamFactory factory;
            if (EffectParam* made = factory.Create(e, handle, d, record.file))
                AddParam(made);
            else
                note(tag, u" : parameter type mismatch", true);
        } else if (tag == u"vector4" || tag == u"float4") {
            if (!vector || d.Type != pf::D3DXPT_FLOAT)
                continue;
            V4 value;
            reader.ReadFields([&] {
                try {
                    x::Parser parser(record.text);
                    x::ReadVector4(parser, value);
                } catch (const x::Exception& error) {
                    reader.ThrowChunkError(error.GetText());
                }
            });
            AddParam(new EffectScalarParam<V4>(e, handle, value));
        } else if (tag == u"int") {
            if (!scalar || d.Type != pf::D3DXPT_INT)
                continue;
            if (!record.scalarAnim.GetAnims().empty()) {
                auto* made = new AnimatedEffectScalarParam<int32_t>(e, handle);
                made->anim = record.scalarAnim;
                AddParam(made);
            } else
                AddParam(new EffectScalarParam<int32_t>(e, handle, record.intValue));
        } else if (tag == u"float") {
            if (!scalar || d.Type != pf::D3DXPT_FLOAT)
                continue;
            if (!record.scalarAnim.GetAnims().empty()) {
                auto* made = new AnimatedEffectScalarParam<float>(e, handle);
                made->anim = record.scalarAnim;
                AddParam(made);
            } else
                AddParam(new EffectScalarParam<float>(e, handle, record.floatValue));
        } else if (tag == u"fcolor") {
            if (!vector || d.Type != pf::D3DXPT_FLOAT)
                continue;
            if (!record.vectorAnim.GetAnims().empty()) {
                auto* made = new AnimatedEffectScalarParam<V4>(e, handle);
                made->anim = record.vectorAnim;
                AddParam(made);
            } else
                // The colour kind writes "fcolor": it reads back as itself.
                AddParam(new EffectScalarParam<x::Color4_<float>>(e, handle,
                                                                  x::Color4_<float>(record.r, record.g, record.b, record.a)));
        } else if (tag == u"bool") {
            if (!scalar || d.Type != pf::D3DXPT_BOOL)
                continue;
            AddParam(new EffectScalarParam<bool>(e, handle, record.boolValue));
        } else
            note(tag, u" : unknown parameter type", true);
    }
    reader.ReadCloseId();
}

} // namespace zo
