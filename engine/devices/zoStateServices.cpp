#include "engine/devices/zoStateServices.h"

namespace zo {

StateServices& GetStateServices()
{
    static StateServices services;
    return services;
}

void SetStateServices(const StateServices& services) { GetStateServices() = services; }

StateSection::StateSection(const char16_t* name) : tools_(GetStateServices().tools)
{
    if (tools_)
        tools_->BeginSection(name);
}

StateSection::~StateSection()
{
    if (tools_)
        tools_->EndSection();
}

} // namespace zo
