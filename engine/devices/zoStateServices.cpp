/*
 * Holds one table of service pointers, all null until the setter copies a whole table in.
 */
#include "engine/devices/zoStateServices.h"

namespace zo {

StateServices& GetStateServices()
{
    static StateServices services;
    return services;
}

void SetStateServices(const StateServices& services) { GetStateServices() = services; }

} // namespace zo
