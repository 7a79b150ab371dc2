#pragma once
#include "platform/os/pfResult.h"

#include <cstdint>
#include <memory>

namespace pf {

// The keyboard and the mouse as DirectInput 8 offers them: devices that are acquired,
// read as an immediate state or as a buffer of events, and lost when the window loses
// the focus. Every backend (SDL's events, a test's script) feeds one InputHub; the
// devices read what it was fed.

// Results are DirectInput's HRESULTs (platform/os/pfResult.h).
using InputResult = HResult;

// Cooperative levels.
constexpr uint32_t kDisclExclusive = 0x01;
constexpr uint32_t kDisclNonExclusive = 0x02;
constexpr uint32_t kDisclForeground = 0x04;
constexpr uint32_t kDisclBackground = 0x08;
constexpr uint32_t kDisclNoWinKey = 0x10;

// GetDeviceData flags.
constexpr uint32_t kDiGddPeek = 0x01;

enum class InputDeviceKind { SysKeyboard, SysMouse };
enum class InputDataFormat { None, Keyboard, Mouse2 };

// One buffered event: the key code (keyboard) or the field offset (mouse: 0, 4, 8 for
// the axes, 12 + n for button n), the data (0x80 = down for keys and buttons, the
// movement for an axis), a time stamp in milliseconds and a sequence number.
struct DeviceObjectData {
    uint32_t ofs = 0;
    uint32_t data = 0;
    uint32_t timeStamp = 0;
    uint32_t sequence = 0;
    uint32_t appData = 0;
};
constexpr uint32_t kDeviceObjectDataSize = 20;
static_assert(sizeof(DeviceObjectData) == kDeviceObjectDataSize);

// The mouse's immediate state: movement since the last read, wheel units (120 a notch,
// positive away from the user) and eight button bytes (0x80 = down).
struct MouseState2 {
    int32_t lX = 0;
    int32_t lY = 0;
    int32_t lZ = 0;
    uint8_t buttons[8] = {};
};
constexpr uint32_t kMouseState2Size = 20;
static_assert(sizeof(MouseState2) == kMouseState2Size);

constexpr uint32_t kMouseOffsetX = 0;
constexpr uint32_t kMouseOffsetY = 4;
constexpr uint32_t kMouseOffsetZ = 8;
constexpr uint32_t kMouseOffsetButton0 = 12;
constexpr int32_t kWheelDelta = 120;

constexpr uint32_t kKeyboardStateSize = 256;

// The window a device is bound to; no more than a tag here.
using InputWindow = void*;

// IDirectInputDevice8.
class InputDevice8 {
public:
    virtual ~InputDevice8() = default;
    virtual InputResult SetDataFormat(InputDataFormat format) = 0;
    virtual InputResult SetCooperativeLevel(InputWindow window, uint32_t flags) = 0;
    virtual InputResult SetBufferSize(uint32_t events) = 0;   // DIPROP_BUFFERSIZE of the device
    virtual InputResult Acquire() = 0;
    virtual InputResult Unacquire() = 0;
    virtual InputResult GetDeviceState(uint32_t size, void* data) = 0;
    // `count` is how many fit in `data` on the way in and how many were read on the way out.
    virtual InputResult GetDeviceData(uint32_t objectSize, DeviceObjectData* data, uint32_t& count,
                                      uint32_t flags) = 0;
};

// IDirectInput8.
class DirectInput8 {
public:
    virtual ~DirectInput8() = default;
    virtual InputResult CreateDevice(InputDeviceKind kind, std::unique_ptr<InputDevice8>& device) = 0;
};

// DirectInput8Create over the process's input hub.
InputResult DirectInput8Create(std::unique_ptr<DirectInput8>& input);

// The system's double-click time in milliseconds.
constexpr uint32_t kDoubleClickMilliseconds = 500;
inline uint32_t GetDoubleClickTime() { return kDoubleClickMilliseconds; }

// The lock keys as GetKeyState reports them (bit 0 = on).
struct LockKeys {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
};

// Where the devices' events and states come from. One a process (GetInputHub); the
// main window's pump feeds it SDL's events, tests feed it by hand.
class InputHub {
public:
    InputHub();
    ~InputHub();
    InputHub(const InputHub&) = delete;
    InputHub& operator=(const InputHub&) = delete;

    // What the backends feed. Events reach only the devices that are acquired.
    void Key(int32_t code, bool down);
    void MouseButton(int32_t button, bool down);
    void MouseMove(int32_t dx, int32_t dy);
    void MouseWheel(int32_t units);
    // Losing the focus makes every acquired foreground device lose its input, and lets
    // go of every key and button, as the system does.
    void SetFocus(bool focused);
    bool HasFocus() const;
    void SetLockKeys(const LockKeys& keys);
    LockKeys GetLockKeys() const;

    // Test hooks: the next reads of one kind of device answer `result` (its state is
    // not written); how often each kind was asked to acquire.
    void FailReads(InputDeviceKind kind, InputResult result, int32_t times = 1);
    int32_t AcquireCount(InputDeviceKind kind) const;
    // The cooperative level of the newest device of the kind; 0 when there is none.
    uint32_t CooperativeLevel(InputDeviceKind kind) const;
    // Forgets every key, button, movement and hook; the focus comes back.
    void Reset();

    struct Device;   // what the hub keeps of each device
    struct State;

private:
    friend class HubDirectInput;
    std::unique_ptr<State> state_;
};

InputHub& GetInputHub();

// GetKeyState of the lock keys, from the process's hub.
LockKeys GetLockKeyState();

} // namespace pf
