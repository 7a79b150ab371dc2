#pragma once
#include "script/console/zoScript.h"

#include <cstdint>
#include <string>

namespace zo {

// What the console needs of the keyboard and the mouse: the keys in code order, each
// with its name and its four scripts in condition order.
class ConsoleKeyDevice {
public:
    virtual ~ConsoleKeyDevice() = default;
    virtual int32_t GetKeyCount() const = 0;
    virtual std::u16string GetKeyName(int32_t code) const = 0;
    virtual Script& GetScript(int32_t code, KeyCondition condition) = 0;
};

// The key binder: finds a key of the keyboard or the mouse by its name and sets the
// script of one of its conditions. Unknown names and conditions outside 0 to 3 do nothing.
class ConsoleKeyBinder {
public:
    virtual ~ConsoleKeyBinder() = default;
    virtual void Bind(const std::u16string& name, int32_t condition, const std::u16string& text) = 0;
};

} // namespace zo
