/*
 * Maps key names to a device and a code, so that console bindings can reach a key's scripts.
 * Devices must be added after their keys are named, since the names are read once, in AddDevice.
 */
#include "engine/devices/zoKeyBinder.h"

namespace zo {

void KeyBinder::AddDevice(KeyDevice& device)
{
    for (int32_t code = 0; code < device.GetKeyCount(); ++code) {
        KeyRef& entry = keysByName_[device.GetKey(code).GetName()];
        entry.device = &device;
        entry.code = code;
    }
}

std::pair<KeyDevice*, int32_t> KeyBinder::Find(const std::u16string& name) const
{
    const auto found = keysByName_.find(name);
    if (found == keysByName_.end())
        return {nullptr, 0};
    return {found->second.device.Get(), found->second.code};
}

void KeyBinder::Bind(const std::u16string& name, int32_t condition, const std::u16string& text)
{
    // A bad condition or an unknown name is dropped silently, without touching any script.
    if (condition < 0 || condition >= kKeyConditionCount)
        return;
    const auto [device, code] = Find(name);
    if (!device || code < 0 || code >= device->GetKeyCount())
        return;
    device->GetKey(code).GetScript(static_cast<KeyCondition>(condition)).SetScript(text);
}

} // namespace zo
