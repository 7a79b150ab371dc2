/*
 * Passes each UTF-8 line from the platform layer to the caller's event as UTF-16, converted one
 * line at a time.
 */
#include "base/xSystemLists.h"

#include "platform/os/pfSystemLists.h"
#include "platform/os/pfUtf8.h"

namespace x {

void ListServices(Event<const std::u16string&>& line)
{
    pf::ListServiceUnits([&line](const std::string& text) { line.Fire(pf::Utf8ToUtf16(text)); });
}

void ListProcesses(Event<const std::u16string&>& line)
{
    pf::ListProcessNames([&line](const std::string& text) { line.Fire(pf::Utf8ToUtf16(text)); });
}

} // namespace x
