#pragma once
#include "base/xSmartPtr.h"
#include "engine/frame/zoDXException.h"
#include "platform/input/pfInput.h"

#include <memory>

namespace zo {

// One DirectInput device of the input object. Without an input object the device stays
// empty and every call on it does nothing. It is not acquired when made: its first read
// reports so, and the update acquires it then.
class InputDevice : public x::RefCount {
public:
    explicit InputDevice(pf::InputDeviceKind kind);
    ~InputDevice() override;   // unacquires before it lets go

    pf::InputDevice8* GetInterface() const { return device_.get(); }
    virtual void Update() {}

    void SetDataFormat(pf::InputDataFormat format);
    // Exclusive in "/debug"; shared without the Windows key while text comes from the
    // window's character messages; else exclusive without the Windows key.
    void SetCooperativeLevel();
    void SetBufferSize(uint32_t events);
    bool IsBuffered() const { return buffered_; }

protected:
    // Reads the buffered events one at a time, acquiring once when the device was lost
    // or not acquired; calls `event` for each until the buffer is empty or a read fails.
    template <class F>
    void ReadBuffered(F&& event);
    // Reads the immediate state; re-acquires once only while the program is active.
    // True when the final read answered exactly DI_OK.
    bool ReadState(uint32_t size, void* data);

    std::unique_ptr<pf::InputDevice8> device_;
    bool buffered_ = false;
};

inline bool IsLostOrUnacquired(pf::InputResult result)
{
    return result == pf::DIERR_INPUTLOST || result == pf::DIERR_NOTACQUIRED;
}

template <class F>
void InputDevice::ReadBuffered(F&& event)
{
    if (!device_ || !buffered_)
        return;
    for (;;) {
        pf::DeviceObjectData data;
        uint32_t count = 1;
        pf::InputResult result = device_->GetDeviceData(pf::kDeviceObjectDataSize, &data, count, 0);
        SetLastDXResult(result);
        if (IsLostOrUnacquired(result)) {
            SetLastDXResult(device_->Acquire());
            count = 1;
            result = device_->GetDeviceData(pf::kDeviceObjectDataSize, &data, count, 0);
            SetLastDXResult(result);
        }
        if (pf::FAILED(result) || count != 1)
            return;
        event(data);
    }
}

} // namespace zo
