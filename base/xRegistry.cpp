/*
 * Opening copies the key's values into memory, and reads search that copy, so a successful Open
 * must come before ReadString.
 */
#include "base/xRegistry.h"

#include "base/xException.h"
#include "base/xStr.h"

#include <cerrno>

namespace x {

void RegistryKey::Open(const std::u16string& subKey, uint32_t access)
{
    Close();
    // Both masks share 0x20000, so only the bits 0x00006 count as asking to write; plain kRead
    // gives 0 here and passes.
    int error = (access & kWrite & ~kRead) ? EROFS : 0;
    if (!error)
        error = pf::ReadRegistryKey(parent, subKey, values_);
    if (error)
        throw WinException(u"Failed to open registry key (" + subKey + u")", error);
    open_ = true;
}

std::u16string RegistryKey::ReadString(const std::u16string& valueName)
{
    if (!open_)
        throw WinException(u"Failed to obtain registry key value size(" + valueName + u")", EBADF);
    const pf::RegistryValue* value = pf::FindRegistryValue(values_, valueName);
    if (!value)
        throw WinException(u"Failed to obtain registry key value size(" + valueName + u")", ENOENT);
    switch (value->type) {
    case pf::RegistryType::ExpandString:
        return ExpandEnvironment(value->text.c_str());
    case pf::RegistryType::String:
        // Text ends at its first null; without one, find gives npos and substr keeps everything.
        return value->text.substr(0, value->text.find(u'\0'));
    default:
        throw WinException(u"Invalid registry key value type(" + valueName + u")", 0);
    }
}

// Works on a key that was never opened, as Open and the destructor need.
void RegistryKey::Close()
{
    open_ = false;
    values_.clear();
}

} // namespace x
