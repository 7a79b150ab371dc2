/*
 * Answers questions about the product version and the operating system, and hands text to the
 * platform's clipboard.
 */
#include "base/xSystem.h"

#include "base/xFile.h"
#include "platform/os/pfClipboard.h"
#include "platform/os/pfSystemName.h"
#include "platform/os/pfUtf8.h"

namespace x {

const char16_t kProductVersion[] = u"1.0.0.0";

std::u16string GetProductVersion(const std::u16string& fileName)
{
    // The file's contents are not consulted: a file that exists gets the built-in version, another
    // name an empty string.
    return file::ExistsOnDisk(fileName) ? std::u16string(kProductVersion) : std::u16string();
}

std::u16string GetOSName()
{
    const pf::SystemName system = pf::GetSystemName();
    if (!system.known)
        return u"Unknown Windows";
    return pf::Utf8ToUtf16(system.name + " " + system.release + " build " + system.build + " " + system.machine);
}

void SetClipboardText(const std::u16string& text)
{
    pf::GetClipboard().SetText(text);
}

} // namespace x
