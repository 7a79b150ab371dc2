#include "engine/net/zoNetSettings.h"

#include <mutex>

namespace zo {

namespace {

std::mutex nameMutex;
std::u16string programName;

} // namespace

NetSettings& GetNetSettings()
{
    static NetSettings settings;
    return settings;
}

const std::u16string& GetEngineBrand()
{
    static const std::u16string brand = u"Pellmark";
    return brand;
}

std::u16string GetProgramName()
{
    std::lock_guard lock(nameMutex);
    return programName.empty() ? GetEngineBrand() : programName;
}

void SetProgramName(const std::u16string& name)
{
    std::lock_guard lock(nameMutex);
    programName = name;
}

} // namespace zo
