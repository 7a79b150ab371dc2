/*
 * Copies the strings uname fills into a SystemName; if the call fails, known stays false and they
 * stay empty.
 */
#include "platform/os/pfSystemName.h"

#include <sys/utsname.h>

namespace pf {

SystemName GetSystemName()
{
    SystemName result;
    struct utsname u;
    if (::uname(&u) != 0)
        return result;
    result.known = true;
    result.name = u.sysname;
    result.release = u.release;
    result.build = u.version;
    result.machine = u.machine;
    return result;
}

} // namespace pf
