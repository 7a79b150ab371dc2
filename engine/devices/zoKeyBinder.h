#pragma once
#include "base/xSmartPtr.h"
#include "engine/devices/zoKeyDevice.h"
#include "script/console/zoKeyBindings.h"

#include <map>
#include <string>

namespace zo {

// Finds keys by name, case-sensitively, to bind scripts to them. A later key of the same
// name replaces an earlier one: "Slash" finds the numeric pad's divide key, which
// "game.cfg" files rely on.
class KeyBinder : public x::RefCount, public ConsoleKeyBinder {
public:
    void AddDevice(KeyDevice& device);
    void Bind(const std::u16string& name, int32_t condition, const std::u16string& text) override;

    // The device and code the name finds; null device when none.
    std::pair<KeyDevice*, int32_t> Find(const std::u16string& name) const;

private:
    struct KeyRef {
        x::WH<KeyDevice> device;
        int32_t code = 0;
    };
    std::map<std::u16string, KeyRef> keysByName_;
};

} // namespace zo
