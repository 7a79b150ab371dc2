/*
 * Decides which effects start when two surfaces touch, and which surface a texture stands for. The
 * manager reads the rules once, gives each surface name a number and files the effects under the
 * pair of numbers. The map turns a texture name into a folder and a file, reads that folder's
 * bindings at its first texture, and asks the manager for the number of the bound surface name.
 * Names are lowercased on both sides, by the property setters and by the lookups, because the maps
 * compare them exactly.
 */
#include "engine/particles/zoSurfaceProps.h"

#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xObjectXml.h"
#include "base/xPath.h"
#include "base/xStr.h"
#include "engine/frame/zoResourceControl.h"
#include "script/console/zoConsolePrint.h"

#include <algorithm>

namespace zo {

namespace {

const char16_t kPropertiesFile[] = u"textures\\SurfaceProperties.xml";
const char16_t kBindingFile[] = u"BindSurfaces.xml";
const char16_t kDefault[] = u"Default";

x::ContextPtr<SurfacePropsManager> managerContext;
x::ContextPtr<SurfacePropsMap> mapContext;

} // namespace

SurfacePropsManager* GetSurfacePropsManager() { return managerContext.Get(); }
SurfacePropsMap* GetSurfacePropsMap() { return mapContext.Get(); }

void Effector::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Effector", &x::NewObject<Effector>);
    cls.AddChildHandleList(u"Effects", &Effector::effects);
    cls.AddProtectedProperty(u"PropName1", &Effector::GetPropName1, &Effector::SetPropName1, u"");
    cls.AddProtectedProperty(u"PropName2", &Effector::GetPropName2, &Effector::SetPropName2, u"");
}

// Lowercased here because Enter stores the name as it comes, while GetSurfaceId searches with a
// lowercased one.
void Effector::SetPropName1(const std::u16string& name) { propName1_ = x::ToLower(name); }
void Effector::SetPropName2(const std::u16string& name) { propName2_ = x::ToLower(name); }

void XMLSurfacePropsManager::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"XMLSurfacePropsManager", &x::NewObject<XMLSurfacePropsManager>);
    cls.AddChildHandleList(u"Effectors", &XMLSurfacePropsManager::effectors);
}

void SurfaceProps::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SurfaceProps", &x::NewObject<SurfaceProps>);
    cls.AddPublicProperty(u"Name", &SurfaceProps::name, u"");
    cls.AddPublicProperty(u"Id", &SurfaceProps::id, u"");
}

SurfacePropsManager::SurfacePropsManager()
{
    // A load that throws does not stop construction: the tables stay empty, so GetSurfaceId
    // answers -1 and Play finds no effects.
    try {
        x::H<x::ManipulatedObject> loaded = x::LoadObject(kPropertiesFile);
        if (auto* file = x::DynamicCast<XMLSurfacePropsManager>(loaded.GetPtr()))
            Read(*file);
    } catch (const std::exception&) {
        ConsolePrint(u"Continue without surfaces`s properties!");
    }
}

// Numbers run from 0 in the order names are first met, and a repeated name gets its old number
// back. ids_ and names_ are written together so that they stay inverse to each other.
int32_t SurfacePropsManager::Enter(const std::u16string& name)
{
    const auto found = ids_.find(name);
    if (found != ids_.end())
        return found->second;
    const int32_t id = nextId_++;
    ids_[name] = id;
    names_[id] = name;
    return id;
}

void SurfacePropsManager::Read(const XMLSurfacePropsManager& file)
{
    for (const x::H<Effector>& effector : file.effectors) {
        if (!effector)
            continue;
        const int32_t id1 = Enter(effector->GetPropName1());
        const int32_t id2 = Enter(effector->GetPropName2());
        // The smaller number goes first, so a rule reads the same in either order: names numbered
        // 4 and 1 are filed under {1, 4}. A later rule for the same pair replaces the earlier list
        // and does not add to it.
        effects_[{std::min(id1, id2), std::max(id1, id2)}] = effector->effects;
    }
}

int32_t SurfacePropsManager::GetSurfaceId(const std::u16string& name) const
{
    const auto found = ids_.find(x::ToLower(name));
    return found == ids_.end() ? -1 : found->second;
}

std::u16string SurfacePropsManager::GetSurfaceName(int32_t id) const
{
    const auto found = names_.find(id);
    return found == names_.end() ? std::u16string(kDefault) : found->second;
}

// The ids may come in either order, as Play(4, 1) and Play(1, 4) both look up {1, 4}. An unknown
// surface's -1 matches no stored pair, since the numbers start at 0.
void SurfacePropsManager::Play(EffectInitiator* initiator, int32_t id1, int32_t id2)
{
    const auto found = effects_.find({std::min(id1, id2), std::max(id1, id2)});
    if (found == effects_.end())
        return;
    // A copy: an effect may reach back into the manager.
    const std::vector<x::H<PropsEffect>> effects = found->second;
    for (const x::H<PropsEffect>& effect : effects)
        if (effect)
            effect->Play(initiator);
}

void XMLSurface::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"XMLSurface", &x::NewObject<XMLSurface>);
    cls.AddProtectedProperty(u"Filename", &XMLSurface::GetFilename, &XMLSurface::SetFilename, u"");
    cls.AddProtectedProperty(u"PropName", &XMLSurface::GetPropName, &XMLSurface::SetPropName, u"");
}

void XMLSurface::SetFilename(const std::u16string& name) { filename_ = x::ToLower(name); }
void XMLSurface::SetPropName(const std::u16string& name) { propName_ = x::ToLower(name); }

// Textures are compared by pointer, so the same one is held once however often it is added.
void XMLSurface::AddTexture(Texture* texture)
{
    if (texture && std::none_of(textures.begin(), textures.end(),
                                [&](const x::H<Texture>& held) { return held.GetPtr() == texture; }))
        textures.emplace_back(texture);
}

void SurfacesBinder::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SurfacesBinder", &x::NewObject<SurfacesBinder>);
    cls.AddChildHandleList(u"Surfaces", &SurfacesBinder::surfaces);
}

// The index keeps positions in surfaces, so it has to be rebuilt by another call after the list
// changes.
void SurfacesBinder::OnLoaded()
{
    index_.clear();
    for (size_t i = 0; i < surfaces.size(); ++i)
        if (surfaces[i])
            index_[surfaces[i]->GetFilename()] = i;
}

// The name is compared as given and must already be lowercase, like the keys that come from
// XMLSurface::GetFilename.
XMLSurface* SurfacesBinder::Find(const std::u16string& fileName) const
{
    const auto found = index_.find(fileName);
    return found == index_.end() ? nullptr : surfaces[found->second].GetPtr();
}

std::u16string SurfacesBinder::GetPropName(const std::u16string& fileName) const
{
    const XMLSurface* surface = Find(fileName);
    return surface ? surface->GetPropName() : std::u16string(kDefault);
}

int32_t SurfacePropsMap::GetSurfaceId(Texture* texture)
{
    return texture ? GetSurfaceId(texture->GetName(), texture) : -1;
}

SurfacesBinder* SurfacePropsMap::BindFolder(const std::u16string& folder, const std::u16string& file,
                                            Texture* texture)
{
    x::H<SurfacesBinder> binder;
    try {
        binder = x::DynamicCast<SurfacesBinder>(x::LoadObject(folder + kBindingFile).GetPtr());
    } catch (const std::exception& e) {
        // Asked again at every texture of the folder it would fail every time.
        x::LogOutput(u"^1" + folder + kBindingFile + u": " + x::ToWide(e.what()) + u"\n");
    }
    // A folder without usable bindings still gets an empty binder. It is then filed like the
    // others, so the folder is not read again, and the caller gets a binder it can use without a
    // null check.
    if (!binder)
        binder = new SurfacesBinder;
    folders_[folder] = binder;
    if (XMLSurface* surface = binder->Find(file))
        surface->AddTexture(texture);
    return binder.GetPtr();
}

int32_t SurfacePropsMap::GetSurfaceId(const std::u16string& textureName, Texture* texture)
{
    const std::u16string name = x::ToLower(textureName);
    const std::u16string folder = x::file::ExtractPath(name);
    const std::u16string file = x::file::GetFileName(name);
    const auto found = folders_.find(folder);
    SurfacesBinder* binder = found != folders_.end() ? found->second.GetPtr() : BindFolder(folder, file, texture);
    SurfacePropsManager* manager = manager_ ? manager_ : GetSurfacePropsManager();
    // A file without a binding goes by the name Default, which has a number if some rule names it
    // and gives -1 otherwise.
    return manager ? manager->GetSurfaceId(binder->GetPropName(file)) : -1;
}

} // namespace zo
