#pragma once
#include "base/xPackManager.h"
#include "base/xPath.h"
#include "base/xSmartPtr.h"
#include "engine/frame/zoResourceControl.h"

#include <string>

namespace zo {

// The one loader of every resource type shared by name (textures, effects, sound
// buffers, sound groups, character sets): finds the resource already loaded under the
// name, or makes a new one and loads it. The name is normalised first; an empty one
// loads nothing. Unless skipLookup, a name the packs know becomes the name they give,
// and a name they do not know loads nothing unless loadWhenNotInPacks.
template <class T>
void LoadResource(x::H<T>& handle, const std::u16string& fileName, bool skipLookup, bool loadWhenNotInPacks)
{
    std::u16string name = x::file::NormalizePath(fileName.c_str());
    if (name.empty())
        return;
    if (!skipLookup) {
        x::PackFileRef found;
        if (x::g_PackManager && x::g_PackManager->Find(name, found))
            name = found.GetFileName();
        else if (!loadWhenNotInPacks)
            return;
        // A resource of another type under the name is not this one: a new one is made.
        ResourceControl* control = ResourceControl::Instance();
        if (T* existing = control ? dynamic_cast<T*>(control->Find(name)) : nullptr) {
            handle = existing;
            return;
        }
    }
    x::H<T> created(new T);
    handle = created;
    created->Load(name.c_str());
}

} // namespace zo
