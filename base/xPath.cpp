#include "base/xPath.h"

#include "base/xStr.h"
#include "platform/os/pfPath.h"

namespace x::file {

std::string NativePath(const std::u16string& path)
{
    return pf::ResolvePath(path, &ToLower);
}

} // namespace x::file
