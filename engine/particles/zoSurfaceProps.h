#pragma once
#include "base/xClassBuilder.h"
#include "base/xContext.h"
#include "engine/devices/zoTexture.h"
#include "engine/particles/zoSurfaceEffects.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zo {

// The reflected form of "textures\SurfaceProperties.xml": rules naming two kinds of
// surface and the effects to start where they touch.
class Effector : public x::ImplementType<Effector> {
public:
    static void DescribeClass(x::StdClass& cls);

    const std::u16string& GetPropName1() const { return propName1_; }
    void SetPropName1(const std::u16string& name);
    const std::u16string& GetPropName2() const { return propName2_; }
    void SetPropName2(const std::u16string& name);

    std::vector<x::H<PropsEffect>> effects;

private:
    std::u16string propName1_;
    std::u16string propName2_;
};

class XMLSurfacePropsManager : public x::ImplementType<XMLSurfacePropsManager> {
public:
    static void DescribeClass(x::StdClass& cls);
    std::vector<x::H<Effector>> effectors;
};

// A name and an id; kept for the files that have them, used by neither context.
class SurfaceProps : public x::ImplementType<SurfaceProps> {
public:
    static void DescribeClass(x::StdClass& cls);
    std::u16string name;
    int32_t id = 0;
};

// The surface names with their ids, and the effects of every pair of surfaces.
class SurfacePropsManager : public x::Context {
public:
    using Pair = std::pair<int32_t, int32_t>;   // the smaller id first

    // Reads "textures\SurfaceProperties.xml"; a file that fails keeps what was read.
    SurfacePropsManager();

    int32_t GetSurfaceId(const std::u16string& name) const;   // -1 when unknown
    std::u16string GetSurfaceName(int32_t id) const;           // "Default" when unknown
    void Play(EffectInitiator* initiator, int32_t id1, int32_t id2);

    const std::map<Pair, std::vector<x::H<PropsEffect>>>& GetEffects() const { return effects_; }

private:
    void Read(const XMLSurfacePropsManager& file);
    int32_t Enter(const std::u16string& name);

    std::map<std::u16string, int32_t> ids_;
    std::map<int32_t, std::u16string> names_;
    std::map<Pair, std::vector<x::H<PropsEffect>>> effects_;
    int32_t nextId_ = 0;
};

// One binding of "BindSurfaces.xml": a texture file of the folder and its surface name.
class XMLSurface : public x::ImplementType<XMLSurface> {
public:
    static void DescribeClass(x::StdClass& cls);

    const std::u16string& GetFilename() const { return filename_; }
    void SetFilename(const std::u16string& name);
    const std::u16string& GetPropName() const { return propName_; }
    void SetPropName(const std::u16string& name);
    void AddTexture(Texture* texture);

    std::vector<x::H<Texture>> textures;

private:
    std::u16string filename_;
    std::u16string propName_;
};

// The bindings of one texture folder.
class SurfacesBinder : public x::ImplementType<SurfacesBinder> {
public:
    static void DescribeClass(x::StdClass& cls);
    // The index by file name: a later entry for the same file wins.
    void OnLoaded() override;

    // "Default" for a file that is not bound.
    std::u16string GetPropName(const std::u16string& fileName) const;
    XMLSurface* Find(const std::u16string& fileName) const;

    std::vector<x::H<XMLSurface>> surfaces;

private:
    std::map<std::u16string, size_t> index_;
};

// The texture-to-surface bindings, read folder by folder at the first texture of each.
class SurfacePropsMap : public x::Context {
public:
    // The names' ids come from that manager, or from the process's one when null.
    explicit SurfacePropsMap(SurfacePropsManager* manager = nullptr) : manager_(manager) {}

    // The texture's own name is used; the texture is remembered by the entry that binds it.
    int32_t GetSurfaceId(Texture* texture);
    int32_t GetSurfaceId(const std::u16string& textureName, Texture* texture = nullptr);

    const std::map<std::u16string, x::H<SurfacesBinder>>& GetFolders() const { return folders_; }

private:
    SurfacesBinder* BindFolder(const std::u16string& folder, const std::u16string& file, Texture* texture);

    SurfacePropsManager* manager_;
    std::map<std::u16string, x::H<SurfacesBinder>> folders_;
};

// The process's two contexts, made on first use.
SurfacePropsManager* GetSurfacePropsManager();
SurfacePropsMap* GetSurfacePropsMap();

} // namespace zo
