/*
 * Keeps the process-wide network settings and the program name; the name sits behind a mutex and
 * is handed out as a copy, since the discovery worker reads it too.
 */
#include "engine/net/zoNetSettings.h"

#include "engine/frame/zoCheckDirectX.h"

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
