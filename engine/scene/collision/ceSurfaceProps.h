#pragma once
#include <string>

namespace ce {

// The surface-property names the running program knows, by id; installed by whoever
// owns them. Without one every name is unknown.
class SurfaceProps {
public:
    virtual ~SurfaceProps() = default;
    virtual int GetId(const std::u16string& name) const = 0;     // -1 when unknown
    virtual std::u16string GetName(int id) const = 0;            // "Default" when unknown
};

void SetSurfaceProps(const SurfaceProps* props);
int GetSurfaceId(const std::u16string& name);
std::u16string GetSurfaceName(int id);

} // namespace ce
