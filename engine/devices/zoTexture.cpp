/*
 * Loads textures by name, either as one image or as an animation whose frames are textures
 * themselves, and binds the right one when drawing. Load puts the search settings in force and
 * LoadFile picks the route by extension. For an animation, the XML reader drives AnimationBuilder,
 * which fills the texture's animation control and loads each frame through LoadTexture, so loading
 * can recurse. The quality switches are shared by the process and copied into each texture by the
 * constructors here.
 */
#include "engine/devices/zoTexture.h"

#include "base/xCase.h"
#include "base/xException.h"
#include "base/xObjectXml.h"
#include "base/xPackManager.h"
#include "base/xPath.h"
#include "base/xScopeExit.h"
#include "base/xml/xXmlDocument.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoSurfacePropertiesMap.h"
#include "engine/devices/zoTextureAnimFile.h"
#include "engine/frame/zoResourceLoader.h"
#include "script/console/zoEnvironment.h"

#include <algorithm>
#include <vector>

namespace zo {

namespace {

SurfacePropertiesMap* gSurfaceProperties = nullptr;

// The animation files being read: a file that names itself, or one that names it back,
// would otherwise load without end.
std::vector<std::u16string>& AnimationsInProgress()
{
    static std::vector<std::u16string> files;
    return files;
}

// True for a leading slash of either kind or a colon in second place, as in "c:x".
bool IsAbsoluteName(const std::u16string& name)
{
    return !name.empty() && (name[0] == u'\\' || name[0] == u'/' || (name.size() > 1 && name[1] == u':'));
}

// Feeds what the reader finds into the texture's animations.
class AnimationBuilder : public TextureAnimationSink {
public:
    AnimationBuilder(FAnimControl<Texture>& control, std::u16string folder)
        : control_(control), folder_(std::move(folder))
    {
    }

    void BeginAnim(int32_t loopCount, bool infiniteLoops) override
    {
        anim_ = new FAnim<Texture>;
        anim_->SetLoops(loopCount, infiniteLoops);
        // The control shares this object, so frames added by EndFrame appear in it later.
        control_.GetAnims().emplace_back(anim_.GetPtr());
    }
    void BeginFrame() override { frame_ = new Texture; }
    void FrameSource(const std::u16string& src) override
    {
        const std::u16string name = folder_ + src;
        // The source is tested by itself as well, because a leading slash or drive letter no
        // longer stands first once the folder is put in front.
        if (IsAbsoluteName(src) || !x::file::CheckDataName(x::file::NormalizePath(name.c_str())))
            throw x::Exception(u"Texture::LoadAnimation() - '" + src + u"' is outside the data folders");
        LoadTexture(frame_, name, false, true);
    }
    void FrameDelay(float seconds) override
    {
        if (frame_)
            frame_->SetFrameDelay(seconds);
    }
    void EndFrame() override { anim_->GetFrames().push_back(frame_); }
    void End(int32_t autoplay) override
    {
        // With two animations only 0 and 1 are accepted; other values, -1 included, leave none
        // active. Restart matters because a new animation has index -1, for which GetCurrent
        // returns null.
        if (autoplay >= 0 && autoplay < static_cast<int32_t>(control_.GetAnims().size())) {
            control_.GetAnims()[static_cast<size_t>(autoplay)]->Restart();
            control_.SetActive(autoplay);
        }
    }

private:
    FAnimControl<Texture>& control_;
    std::u16string folder_;
    x::H<FAnim<Texture>> anim_;
    x::H<Texture> frame_;
};

} // namespace

SurfacePropertiesMap* GetSurfacePropertiesMap() { return gSurfaceProperties; }
void SetSurfacePropertiesMap(SurfacePropertiesMap* map) { gSurfaceProperties = map; }

Texture::Quality& Texture::QualitySwitches()
{
    static Quality switches;
    return switches;
}

void Texture::DisableQualitySettings()
{
    // Textures that already exist keep the copy they took when made.
    QualitySwitches() = Quality{true, true, true, false};
}

void Texture::EnableQualitySettings()
{
    QualitySwitches() = Quality{};
}

// The copy is taken before the switches change, so nested scopes unwind to the outer scope's
// state.
NoTextureQualityScope::NoTextureQualityScope() : saved_(Texture::QualitySwitches())
{
    Texture::DisableQualitySettings();
}

NoTextureQualityScope::~NoTextureQualityScope()
{
    Texture::QualitySwitches() = saved_;
}

Texture::Texture() : quality_(QualitySwitches()) {}

Texture::Texture(pf::IDirect3DBaseTexture9* texture) : BaseTexture(texture), quality_(QualitySwitches()) {}

Texture::~Texture()
{
    ReleaseInterface();
    animControl_.Clear();
}

void Texture::Apply(uint32_t stage)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    FBaseAnim<Texture>* anim = animControl_.GetActiveAnim();
    Texture* frame = anim ? anim->GetCurrent() : nullptr;
    // The frame goes to the device directly, not through its own Apply, so a frame's own animation
    // is not consulted here.
    device->SetTexture(stage, frame ? frame : this);
}

int32_t Texture::GetSurfacePropertiesIndex() const
{
    const SurfacePropertiesMap* map = GetSurfacePropertiesMap();
    return map ? map->Find(GetName()) : -1;
}

const x::H<x::ResourceTypeSettings>& GetTextureSearchSettings()
{
    static x::H<x::ResourceTypeSettings> settings;
    if (!settings) {
        settings = new x::ResourceTypeSettings;
        settings->AddFolder(u"textures\\");
        if (Environment* environment = GetEnvironment())
            settings->AddFolder(u"language\\" + environment->Text(u"language").value_or(u"") + u"\\textures\\");
        for (const char16_t* extension : {u"bmp", u"jpg", u"tga", u"png", u"dds", u"ppm", u"dib", u"hdr", u"pfm", u"xml"})
            settings->AddExtension(extension);
    }
    return settings;
}

void Texture::Load(const char16_t* name)
{
    x::PackManager* packs = x::g_PackManager.GetPtr();
    if (packs)
        packs->SetResourceTypeSettings(GetTextureSearchSettings());
    // Runs when LoadFile throws too, so later lookups do not inherit the texture folders.
    x::ScopeExit restore([packs] {
        if (packs)
            packs->SetResourceTypeSettings(nullptr);
    });
    LoadFile(name ? name : u"");
}

void Texture::LoadFile(const std::u16string& name)
{
    // The old content goes first, so a failed load cannot leave the previous image showing.
    // Without a device the function then returns quietly, and the base class's Load is not
    // reached.
    animControl_.Clear();
    ReleaseInterface();
    if (!GetGfxDevice())
        return;
    const std::u16string extension = x::ToLower(x::file::GetExtension(name));
    const std::u16string path = x::file::NormalizePath(name.c_str());
    if (!x::file::CheckDataName(path))
        throw x::Exception(u"Error loading " + name + u". The name is outside the data folders");
    // Animation errors leave as they were raised; image errors below get the requested name put in
    // front.
    if (extension == u"xml" || extension == u"anim") {
        LoadAnimation(path);
        kind_ = kAnimated;
    } else {
        try {
            LoadImage(path, extension);
        } catch (const x::Exception& e) {
            throw x::Exception(u"Error loading " + name + u". " + e.GetText());
        }
    }
    Resource::Load(path.c_str());
}

void Texture::LoadAnimation(const std::u16string& name)
{
    // If a.xml names b.xml and b.xml names a.xml, the list holds both when a.xml comes up again,
    // and the search throws. Entries are compared as exact strings, which is why LoadFile passes
    // the normalized path.
    std::vector<std::u16string>& reading = AnimationsInProgress();
    if (std::find(reading.begin(), reading.end(), name) != reading.end())
        throw x::Exception(u"Texture::LoadAnimation() - '" + name + u"' names itself as a frame");
    reading.push_back(name);
    // Pops on exceptions as well. Nested loads remove their own entries first, so the last one is
    // this file's.
    x::ScopeExit done([&reading] { reading.pop_back(); });

    x::xml::Document document;
    x::ReadXmlFile(name, document);
    // Frame names are taken relative to the animation file's own folder.
    AnimationBuilder builder(animControl_, x::file::ExtractPath(name));
    ReadTextureAnimation(document, builder);
}

void LoadTexture(x::H<Texture>& handle, const std::u16string& name, bool skipLookup, bool loadWhenNotInPacks)
{
    LoadResource<Texture>(handle, name, skipLookup, loadWhenNotInPacks);
}

} // namespace zo
