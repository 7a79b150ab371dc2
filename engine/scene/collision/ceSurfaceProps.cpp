/*
 * Forwards surface name and id lookups to one installed table, held by plain pointer: replace it
 * or set null before destroying it.
 */
#include "engine/scene/collision/ceSurfaceProps.h"

namespace ce {

namespace {

const SurfaceProps* installed = nullptr;

} // namespace

void SetSurfaceProps(const SurfaceProps* props)
{
    installed = props;
}

int GetSurfaceId(const std::u16string& name)
{
    return installed ? installed->GetId(name) : -1;
}

std::u16string GetSurfaceName(int id)
{
    return installed ? installed->GetName(id) : u"Default";
}

} // namespace ce
