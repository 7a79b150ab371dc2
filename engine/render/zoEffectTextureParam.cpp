/*
 * Binds textures to effect parameters: the factory reads a parameter's annotations, chooses
 * between a file, a dynamically rendered texture and an empty slot, and the resulting parameter
 * hands its texture to the effect in Apply. File names from effects pass through
 * LoadEffectTexture, which resolves the folder, and then LoadTextureFile, which checks the path
 * and turns load errors into a log line and a null texture. A missing texture therefore does not
 * stop an effect from being built; its parameter just sets nothing. Names set through the
 * "texture" property skip the folder step.
 */
#include "engine/render/zoEffectTextureParam.h"

#include "base/xException.h"
#include "base/xPath.h"
#include "base/xStr.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectDynamicTextureParam.h"
#include "engine/scene/sff/zoSffWriter.h"

namespace zo {

namespace {

// The texture quality switch "skip compression" set for a scope, then put back.
class CompressionSwitch {
public:
    // Remembers the shared switch on entry. Since the destructor restores it, an early return or
    // an exception during loading cannot leave the setting changed for later textures.
    CompressionSwitch() : saved_(Texture::QualitySwitches().skipCompression) {}
    ~CompressionSwitch() { Texture::QualitySwitches().skipCompression = saved_; }
    CompressionSwitch(const CompressionSwitch&) = delete;
    CompressionSwitch& operator=(const CompressionSwitch&) = delete;
    void Set(bool skip) { Texture::QualitySwitches().skipCompression = skip; }

private:
    bool saved_;
};

// Loads a texture by its full name, or gives null. Engine exceptions end here as a log line;
// exceptions of other types pass through to the caller.
x::H<BaseTexture> LoadTextureFile(const std::u16string& path)
{
    // The loader keeps what follows the last ';': check the name it will read.
    if (!x::file::CheckDataName(x::file::NormalizePath(path.c_str()))) {
        ProgramLog(u"^1Texture " + path + u": the name leaves the data folders\n");
        return {};
    }
    x::H<Texture> texture;
    try {
        LoadTexture(texture, path, false, true);
    } catch (const x::Exception& e) {
        ProgramLog(u"^1" + e.GetText() + u"\n");
        return {};
    }
    // A switching texture (a banner, a season's variant) is no file of its own: its frames
    // are the loaded ones.
    if (!texture || (texture->GetKind() == Texture::kNotLoaded && !texture->GetAnimControl().GetActiveAnim()))
        return {};
    return x::H<BaseTexture>(texture.GetPtr());
}

} // namespace

x::H<BaseTexture> LoadEffectTexture(Effect* effect, const std::u16string& fileName)
{
    if (fileName.empty())
        return {};
    // The folder is put before the name with no separator added, so it has to bring its own. A
    // leading ';' or a null effect leaves the name as it is. The emptiness test above must come
    // first, because front() needs a character.
    const std::u16string folder = effect && fileName.front() != u';' ? x::file::ExtractPath(effect->GetName()) : u"";
    return LoadTextureFile(folder + fileName);
}

EffectTextureParam::EffectTextureParam() { SetScope(EffectParamScope::Material); }

EffectTextureParam::EffectTextureParam(Effect* effect, pf::D3DXHANDLE handle, const x::H<BaseTexture>& texture)
    : x::ImplementType<EffectTextureParam, EffectParam>(effect, handle), texture_(texture)
{
    SetScope(EffectParamScope::Material);
}

void EffectTextureParam::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectTextureParam", &x::NewObject<EffectTextureParam>);
    cls.AddProtectedProperty(u"texture", &EffectTextureParam::GetTextureName, &EffectTextureParam::SetTextureName);
}

std::u16string EffectTextureParam::GetTextureName() const
{
    // The cast gives null for an empty slot and for a texture that is not a Texture, so both cases
    // report an empty name.
    const auto* texture = dynamic_cast<const Texture*>(texture_.GetPtr());
    return texture ? texture->GetName() : std::u16string();
}

void EffectTextureParam::SetTextureName(const std::u16string& name)
{
    // An empty name clears the slot without going to the loader, so no error is logged for it.
    texture_ = name.empty() ? x::H<BaseTexture>() : LoadTextureFile(name);
}

// Returns early without a texture, leaving whatever the effect's parameter held before.
void EffectTextureParam::Apply()
{
    if (!texture_ || !GetEffect())
        return;
    BaseTexture* chosen = texture_.GetPtr();
    if (auto* texture = dynamic_cast<Texture*>(chosen)) {
        // An index past the animations is forgotten here, and the texture itself is used.
        if (FBaseAnim<Texture>* anim = texture->GetAnimControl().GetActiveAnim()) {
            Texture* frame = anim->GetCurrent();
            // An active animation with no current frame also leaves the parameter unchanged,
            // instead of falling back to the texture itself.
            if (!frame)
                return;
            chosen = frame;
        }
    }
    GetEffect()->SetTexture(GetHandle(), chosen->GetInterface());
}

void EffectTextureParam::WriteAttributes(SffWriter& writer)
{
    EffectParam::WriteAttributes(writer);
    // The ';' marks the name as starting at the data root, so LoadEffectTexture would not put an
    // effect's folder before it. Without a texture name the value is a lone ';'.
    writer.GetStream() << u"file" << (u";" + GetTextureName());
}

EffectParam* EffectTextureParamFactory::Create(Effect* effect, pf::D3DXHANDLE handle,
                                               const pf::D3DXPARAMETER_DESC& description)
{
    return Create(effect, handle, description, u"");
}

// Returns null for a missing effect or a type other than texture and cube texture. The default
// file name stands until a "filename" annotation replaces it, and an empty annotation clears it.
EffectParam* EffectTextureParamFactory::Create(Effect* effect, pf::D3DXHANDLE handle,
                                               const pf::D3DXPARAMETER_DESC& description,
                                               const std::u16string& defaultFileName)
{
    pf::ID3DXEffect* fx = effect ? effect->GetInterface() : nullptr;
    if (!fx || (description.Type != pf::D3DXPT_TEXTURE && description.Type != pf::D3DXPT_TEXTURECUBE))
        return nullptr;
    std::u16string fileName = defaultFileName, effectName, pipelineName;
    // Declared outside the loop so that the setting lasts until the function returns. The file is
    // loaded after all annotations have been read, so "ignoreCompression" works before or after
    // "filename". Its value is copied as it is: false switches skipping off even if it was on
    // before.
    CompressionSwitch compression;
    for (uint32_t i = 0; i < description.Annotations; ++i) {
        const pf::D3DXHANDLE annotation = fx->GetAnnotation(handle, i);
        pf::D3DXPARAMETER_DESC a{};
        if (!annotation || fx->GetParameterDesc(annotation, &a) < 0 || !a.Name)
            continue;
        const std::string name = a.Name;
        const bool text = a.Type == pf::D3DXPT_STRING;
        if (name == "filename" && text)
            fileName = effect->GetString(annotation);
        else if (name == "Effect" && text)
            effectName = effect->GetString(annotation);
        else if (name == "Pipeline" && text)
            pipelineName = effect->GetString(annotation);
        else if (name == "ignoreCompression" && a.Type == pf::D3DXPT_BOOL)
            compression.Set(effect->GetBool(annotation));
    }
    // A file name takes precedence over "Pipeline" and "Effect". The scope becomes Effect in place
    // of the constructor's Material even when the load failed, so a missing file still yields a
    // parameter, only without a texture.
    if (!fileName.empty()) {
        auto* made = new EffectTextureParam(effect, handle, LoadEffectTexture(effect, fileName));
        made->SetScope(EffectParamScope::Effect);
        return made;
    }
    if (!pipelineName.empty() || !effectName.empty())
        return new EffectDynamicTextureParam(effect, handle, description, pipelineName, effectName);
    return new EffectTextureParam(effect, handle, nullptr);
}

} // namespace zo
