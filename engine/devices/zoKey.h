#pragma once
#include "script/console/zoScript.h"

#include <array>
#include <cstdint>
#include <string>

namespace zo {

class KeyDevice;

// Buffered event kinds.
enum KeyEventKind : int32_t { kKeyEventPress = 1, kKeyEventRelease = 2 };

// One key of the keyboard or one mouse button: what happened to it this frame, whether
// it is held, and the scripts bound to it. Reading may consume, so that one press drives
// one action; what a key gives up, its device's any key gives up too.
class Key {
public:
    Key() = default;
    Key(const Key&) = default;
    Key& operator=(const Key&) = default;
    virtual ~Key() = default;

    virtual bool IsAnyKey() const { return false; }
    virtual void OnStateRead() {}
    virtual void OnEvent(int32_t code, int32_t kind, uint32_t timeStamp);
    virtual void NewFrame();
    virtual void SetDown(bool down) { down_ = down; }
    virtual void SetToggled(bool toggled) { toggled_ = toggled; }
    virtual bool IsDown(bool consume);
    virtual bool WasPressed(bool consume);
    virtual bool IsDoubleClick(bool consume);
    virtual bool WasPressedOrRepeated(bool consume);
    virtual bool WasReleased(bool consume);
    virtual bool IsToggled() const { return toggled_; }
    virtual uint8_t TakePressCount(bool consume);
    virtual uint8_t TakeReleaseCount(bool consume);
    virtual void Clear();
    virtual uint8_t SubtractPressed(uint8_t n);
    virtual uint8_t SubtractReleased(uint8_t n);
    virtual void ClearPressed() { pressed_ = 0; }
    virtual void ClearReleased() { released_ = 0; }

    // Runs the bound scripts of this frame; answers whether the held state was there to
    // consume after a hold script ran.
    bool RunScripts();

    const std::u16string& GetName() const { return name_; }
    void SetName(const std::u16string& name) { name_ = name; }
    KeyDevice* GetDevice() const { return device_; }
    void SetDevice(KeyDevice* device) { device_ = device; }
    Script& GetScript(KeyCondition condition) { return scripts_[condition]; }
    uint8_t GetPressed() const { return pressed_; }
    uint8_t GetReleased() const { return released_; }
    // Later presses of any key have higher numbers: the order in which keys went down.
    uint64_t GetPressOrder() const { return pressOrder_; }

protected:
    std::array<Script, kKeyConditionCount> scripts_;
    KeyDevice* device_ = nullptr;
    std::u16string name_;
    int64_t lastPressTime_ = 0;   // ticks of the high-resolution clock
    uint64_t pressOrder_ = 0;
    bool down_ = false;
    bool toggled_ = false;
    bool doubleClick_ = false;
    uint8_t pressed_ = 0;
    uint8_t released_ = 0;
};

// The device's summary key: fed every event and every down state of the device's keys.
class AnyKey : public Key {
public:
    bool IsAnyKey() const override { return true; }
    void NewFrame() override;
    void SetDown(bool down) override;
    void Clear() override;
    bool IsDown(bool consume) override;
    bool WasPressed(bool consume) override;
    bool WasReleased(bool consume) override;
    uint8_t TakePressCount(bool consume) override;
    uint8_t TakeReleaseCount(bool consume) override;

    uint8_t GetDownCount() const { return downCount_; }
    void DecrementDownCount()
    {
        if (downCount_ > 0)
            --downCount_;
    }

private:
    uint8_t downCount_ = 0;
};

} // namespace zo
