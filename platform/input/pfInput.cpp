/*
 * Keeps one shared picture of the keyboard and mouse and serves it through DirectInput-style
 * devices. A backend calls the hub's feeding methods, which update the shared key and button bytes
 * and queue events in acquired, buffered devices of that kind. Reads are then answered from the
 * shared bytes, the device's own motion and its own queue. A device enters the hub's list when
 * built and leaves it when destroyed. Callers must set a data format before acquiring, and acquire
 * before reading. Nothing here takes a lock, so feeding and reading must not overlap across
 * threads.
 */
#include "platform/input/pfInput.h"

#include "platform/input/pfKeyCodes.h"
#include "platform/os/pfClock.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace pf {

// Queue, motion and acquisition belong to one device, so a reader that drains its own takes
// nothing from another of the same kind.
struct InputHub::Device {
    InputDeviceKind kind;
    InputDataFormat format = InputDataFormat::None;
    uint32_t cooperation = 0;
    uint32_t bufferSize = 0;
    bool acquired = false;
    bool lost = false;          // the next read answers that the input was lost
    bool overflow = false;
    std::deque<DeviceObjectData> buffer;
    MouseState2 motion;         // the mouse's movement since its last state read
};

struct InputHub::State {
    bool focused = true;
    LockKeys locks;
    uint8_t keys[kKeyboardKeyCount] = {};
    uint8_t buttons[kMouseButtonCount] = {};
    uint32_t sequence = 0;
    // Not owned: these point into the HubDevice objects, oldest first, and each object removes its
    // own entry when it is destroyed.
    std::vector<Device*> devices;
    // In these pairs slot 0 is the keyboard and slot 1 the mouse, as Index gives them.
    InputResult failResult[2] = {DI_OK, DI_OK};
    int32_t failTimes[2] = {0, 0};
    int32_t acquires[2] = {0, 0};
};

namespace {

int Index(InputDeviceKind kind) { return kind == InputDeviceKind::SysKeyboard ? 0 : 1; }

// The cast keeps the low 32 bits, so the stamp wraps after about 49.7 days; compare stamps by
// unsigned difference. 1,234,567,890 ns gives 1234.
uint32_t NowMilliseconds()
{
    int64_t ns = 0;
    ReadMonotonicNanoseconds(ns);
    return static_cast<uint32_t>(ns / 1'000'000);
}

} // namespace

// One device of the hub: what DirectInput keeps per device handle.
class HubDevice : public InputDevice8 {
public:
    // The hub stores the address of device_, so this object must stay where it was built for as
    // long as it is listed.
    HubDevice(InputHub::State& hub, InputDeviceKind kind) : hub_(hub) { device_.kind = kind; hub_.devices.push_back(&device_); }
    ~HubDevice() override { hub_.devices.erase(std::find(hub_.devices.begin(), hub_.devices.end(), &device_)); }

    InputResult SetDataFormat(InputDataFormat format) override
    {
        const InputDataFormat wanted =
            device_.kind == InputDeviceKind::SysKeyboard ? InputDataFormat::Keyboard : InputDataFormat::Mouse2;
        if (device_.acquired)
            return DIERR_ACQUIRED;
        if (format != wanted)
            return DIERR_INVALIDPARAM;
        device_.format = format;
        return DI_OK;
    }

    InputResult SetCooperativeLevel(InputWindow, uint32_t flags) override
    {
        // Exactly one flag of each pair must be set: 0x05 (exclusive, foreground) passes, while
        // 0x04 fails because neither sharing flag is there, and 0x07 because both are.
        const bool exclusive = flags & kDisclExclusive, shared = flags & kDisclNonExclusive;
        const bool foreground = flags & kDisclForeground, background = flags & kDisclBackground;
        if (exclusive == shared || foreground == background)
            return DIERR_INVALIDPARAM;
        device_.cooperation = flags;
        return DI_OK;
    }

    InputResult SetBufferSize(uint32_t events) override
    {
        if (device_.acquired)
            return DIERR_GENERIC;
        device_.bufferSize = events;
        device_.buffer.clear();
        return DI_OK;
    }

    InputResult Acquire() override
    {
        // Counted before any check, so refused and repeated attempts show in AcquireCount too.
        ++hub_.acquires[Index(device_.kind)];
        if (device_.format == InputDataFormat::None)
            return DIERR_INVALIDPARAM;
        // Only the foreground level depends on the focus; a background device can be acquired
        // without it.
        if ((device_.cooperation & kDisclForeground) && !hub_.focused)
            return DIERR_OTHERAPPHASPRIO;
        if (device_.acquired)
            return S_FALSE;
        device_.acquired = true;
        device_.lost = false;
        // Movement is counted from this acquisition on, so the first read does not report a jump
        // left over from an earlier one.
        device_.motion = MouseState2{};
        return DI_OK;
    }

    InputResult Unacquire() override
    {
        if (!device_.acquired)
            return S_FALSE;
        device_.acquired = false;
        return DI_OK;
    }

    InputResult GetDeviceState(uint32_t size, void* data) override
    {
        if (const InputResult failure = ReadFailure(); failure != DI_OK)
            return failure;
        if (device_.kind == InputDeviceKind::SysKeyboard) {
            if (size != kKeyboardStateSize || !data)
                return DIERR_INVALIDPARAM;
            std::memcpy(data, hub_.keys, kKeyboardStateSize);
            return DI_OK;
        }
        if (size != kMouseState2Size || !data)
            return DIERR_INVALIDPARAM;
        // Movement comes from this device but buttons from the hub, so a button already held
        // before acquisition still reads as down. Clearing the motion makes the next read relative
        // to this one; queued events are not touched.
        MouseState2 state = device_.motion;
        std::memcpy(state.buttons, hub_.buttons, sizeof state.buttons);
        device_.motion = MouseState2{};
        std::memcpy(data, &state, sizeof state);
        return DI_OK;
    }

    InputResult GetDeviceData(uint32_t objectSize, DeviceObjectData* data, uint32_t& count, uint32_t flags) override
    {
        if (objectSize != kDeviceObjectDataSize) {
            count = 0;
            return DIERR_INVALIDPARAM;
        }
        // The size check comes first, so a call with a wrong object size does not use up an
        // injected failure or the one-time lost report.
        if (const InputResult failure = ReadFailure(); failure != DI_OK) {
            count = 0;
            return failure;
        }
        if (device_.bufferSize == 0) {
            count = 0;
            return DIERR_NOTBUFFERED;
        }
        // With 5 events queued and room for 3, the oldest 3 are handed out and 2 stay for the next
        // call. A null data pointer copies nothing but still counts, and without the peek flag
        // removes, those events, which lets a caller flush the queue.
        const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(device_.buffer.size()));
        for (uint32_t i = 0; i < n && data; ++i)
            data[i] = device_.buffer[i];
        if (!(flags & kDiGddPeek))
            device_.buffer.erase(device_.buffer.begin(), device_.buffer.begin() + n);
        count = n;
        // The overflow is reported once, even by a peek, and the events read along with it are
        // valid.
        const bool overflowed = device_.overflow;
        device_.overflow = false;
        return overflowed ? DI_BUFFEROVERFLOW : DI_OK;
    }

private:
    // Both kinds of read pass through here first. Injected failures win over the real state and
    // are counted per kind, so all devices of a kind share them. A lost device answers
    // DIERR_INPUTLOST once and DIERR_NOTACQUIRED after that, until it is acquired again.
    InputResult ReadFailure()
    {
        const int i = Index(device_.kind);
        if (hub_.failTimes[i] > 0) {
            --hub_.failTimes[i];
            return hub_.failResult[i];
        }
        if (!device_.acquired) {
            if (device_.lost) {
                device_.lost = false;
                return DIERR_INPUTLOST;
            }
            return DIERR_NOTACQUIRED;
        }
        return DI_OK;
    }

    InputHub::State& hub_;
    InputHub::Device device_{};
};

class HubDirectInput : public DirectInput8 {
public:
    explicit HubDirectInput(InputHub& hub) : hub_(hub) {}
    InputResult CreateDevice(InputDeviceKind kind, std::unique_ptr<InputDevice8>& device) override
    {
        // The device keeps a reference to the hub's state, not to this object: it may outlive the
        // DirectInput8 that made it, but not the hub.
        device = std::make_unique<HubDevice>(*hub_.state_, kind);
        return DI_OK;
    }

private:
    InputHub& hub_;
};

namespace {

// Each acquired device of the kind gets the event; a full buffer keeps its oldest events
// and reports the overflow at the next read.
void Post(InputHub::State& hub, InputDeviceKind kind, uint32_t ofs, uint32_t data)
{
    // Built once before the loop, so every receiver sees the same stamp and sequence number. The
    // number advances even when no device takes the event.
    const DeviceObjectData event{ofs, data, NowMilliseconds(), ++hub.sequence, 0};
    for (InputHub::Device* device : hub.devices) {
        if (device->kind != kind || !device->acquired || device->bufferSize == 0)
            continue;
        if (device->buffer.size() >= device->bufferSize) {
            device->overflow = true;
            continue;
        }
        device->buffer.push_back(event);
    }
}

} // namespace

InputHub::InputHub() : state_(std::make_unique<State>()) {}
InputHub::~InputHub() = default;

void InputHub::Key(int32_t code, bool down)
{
    // Code 0 is refused as no key, and the upper bound keeps the index inside the 256 key bytes.
    if (code <= 0 || code >= kKeyboardKeyCount)
        return;
    state_->keys[code] = down ? 0x80 : 0;
    Post(*state_, InputDeviceKind::SysKeyboard, static_cast<uint32_t>(code), down ? 0x80 : 0);
}

void InputHub::MouseButton(int32_t button, bool down)
{
    if (button < 0 || button >= kMouseButtonCount)
        return;
    state_->buttons[button] = down ? 0x80 : 0;
    Post(*state_, InputDeviceKind::SysMouse, kMouseOffsetButton0 + static_cast<uint32_t>(button), down ? 0x80 : 0);
}

void InputHub::MouseMove(int32_t dx, int32_t dy)
{
    // Motion is added up whether or not the device has a buffer, so immediate reads work with a
    // buffer size of 0.
    for (Device* device : state_->devices) {
        if (device->kind == InputDeviceKind::SysMouse && device->acquired) {
            device->motion.lX += dx;
            device->motion.lY += dy;
        }
    }
    // An axis that did not move posts nothing. A move of (3, -2) posts X with 3, then Y with
    // 0xFFFFFFFE, which the reader casts back to a signed value; the two carry consecutive
    // sequence numbers.
    if (dx != 0)
        Post(*state_, InputDeviceKind::SysMouse, kMouseOffsetX, static_cast<uint32_t>(dx));
    if (dy != 0)
        Post(*state_, InputDeviceKind::SysMouse, kMouseOffsetY, static_cast<uint32_t>(dy));
}

void InputHub::MouseWheel(int32_t units)
{
    for (Device* device : state_->devices) {
        if (device->kind == InputDeviceKind::SysMouse && device->acquired)
            device->motion.lZ += units;
    }
    if (units != 0)
        Post(*state_, InputDeviceKind::SysMouse, kMouseOffsetZ, static_cast<uint32_t>(units));
}

void InputHub::SetFocus(bool focused)
{
    state_->focused = focused;
    if (focused)
        return;
    // The bytes are cleared directly and no release events are queued, so a buffered reader learns
    // of the change from the lost input. Regaining the focus acquires nothing: each device has to
    // call Acquire again.
    std::memset(state_->keys, 0, sizeof state_->keys);
    std::memset(state_->buttons, 0, sizeof state_->buttons);
    for (Device* device : state_->devices) {
        if (device->acquired && (device->cooperation & kDisclForeground)) {
            device->acquired = false;
            device->lost = true;
            device->buffer.clear();
        }
    }
}

bool InputHub::HasFocus() const { return state_->focused; }
void InputHub::SetLockKeys(const LockKeys& keys) { state_->locks = keys; }
LockKeys InputHub::GetLockKeys() const { return state_->locks; }

void InputHub::FailReads(InputDeviceKind kind, InputResult result, int32_t times)
{
    state_->failResult[Index(kind)] = result;
    state_->failTimes[Index(kind)] = times;
}

int32_t InputHub::AcquireCount(InputDeviceKind kind) const { return state_->acquires[Index(kind)]; }

uint32_t InputHub::CooperativeLevel(InputDeviceKind kind) const
{
    // Devices are appended as they are created, so walking backwards meets the newest first.
    for (auto device = state_->devices.rbegin(); device != state_->devices.rend(); ++device) {
        if ((*device)->kind == kind)
            return (*device)->cooperation;
    }
    return 0;
}

void InputHub::Reset()
{
    state_->focused = true;
    state_->locks = LockKeys{};
    std::memset(state_->keys, 0, sizeof state_->keys);
    std::memset(state_->buttons, 0, sizeof state_->buttons);
    for (int i = 0; i < 2; ++i) {
        state_->failTimes[i] = 0;
        state_->acquires[i] = 0;
    }
    // Devices stay listed and keep their acquisition, format, buffer size and cooperative level;
    // the sequence counter also runs on.
    for (Device* device : state_->devices) {
        device->buffer.clear();
        device->overflow = false;
        device->motion = MouseState2{};
    }
}

InputHub& GetInputHub()
{
    // Never destroyed: devices held in other globals may go after it at exit.
    static InputHub* hub = new InputHub;
    return *hub;
}

InputResult DirectInput8Create(std::unique_ptr<DirectInput8>& input)
{
    // Every DirectInput8 made here shares the one process hub, so their devices all see the same
    // keys and buttons.
    input = std::make_unique<HubDirectInput>(GetInputHub());
    return DI_OK;
}

LockKeys GetLockKeyState() { return GetInputHub().GetLockKeys(); }

} // namespace pf
