#pragma once
#include "engine/devices/zoInputDevice.h"
#include "engine/devices/zoKey.h"
#include "script/console/zoKeyBindings.h"

#include <string>
#include <vector>

namespace zo {

// A device with keys: one Key per code and one AnyKey, fed by the device's update. The
// console sees it as a list of named keys with their scripts.
class KeyDevice : public InputDevice, public ConsoleKeyDevice {
public:
    KeyDevice(pf::InputDeviceKind kind, int32_t keyCount);
    KeyDevice(const KeyDevice&) = delete;
    KeyDevice& operator=(const KeyDevice&) = delete;

    virtual void SubtractPressedAll();
    virtual void SubtractReleasedAll();
    virtual void ClearAll();
    virtual void ClearPressedAll();
    virtual void ClearReleasedAll();
    // Every key's scripts in code order, then the any key's.
    virtual void RunBindings();

    // "Key<name> = \"<name>\"\n" for every named key in code order.
    std::u16string ListKeyNames() const;

    Key& GetKey(int32_t code) { return keys_.at(static_cast<size_t>(code)); }
    const Key& GetKey(int32_t code) const { return keys_.at(static_cast<size_t>(code)); }
    AnyKey& GetAnyKey() { return anyKey_; }

    int32_t GetKeyCount() const override { return static_cast<int32_t>(keys_.size()); }
    std::u16string GetKeyName(int32_t code) const override { return GetKey(code).GetName(); }
    Script& GetScript(int32_t code, KeyCondition condition) override { return GetKey(code).GetScript(condition); }

protected:
    // One event or one read down state, for the key and for the any key.
    void FeedEvent(int32_t code, int32_t kind, uint32_t timeStamp);
    void FeedDown(int32_t code, bool down);
    void NewFrameAll();

    std::vector<Key> keys_;
    AnyKey anyKey_;
};

} // namespace zo
