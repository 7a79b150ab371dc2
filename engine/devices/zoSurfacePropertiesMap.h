#pragma once
#include <cstdint>
#include <string>

namespace zo {

// The surface properties of the particle layer as textures ask for them: the index of
// the properties registered under a texture's name, or -1.
class SurfacePropertiesMap {
public:
    virtual ~SurfacePropertiesMap() = default;
    virtual int32_t Find(const std::u16string& textureName) const = 0;
};

// The process's map; null until the particle layer makes one.
SurfacePropertiesMap* GetSurfacePropertiesMap();
void SetSurfacePropertiesMap(SurfacePropertiesMap* map);   // not owned

} // namespace zo
