/*
 * Feeds the system keyboard's events and state to its keys, collects typed text and tracks the
 * text-entry layout. Update goes from buffered events to the immediate state, then the lock keys,
 * and looks for the layout switch last, as that needs this frame's presses and held flags.
 */
#include "engine/devices/zoKeyboard.h"

#include "engine/devices/zoInputHost.h"
#include "engine/frame/zoProgram.h"
#include "platform/input/pfKeyCodes.h"
#include "platform/input/pfKeyNames.h"

#include <cstring>

namespace zo {

Keyboard::Keyboard() : KeyDevice(pf::InputDeviceKind::SysKeyboard, pf::kKeyboardKeyCount)
{
    InputLog(u"Initializing Keyboard...");
    SetDataFormat(pf::InputDataFormat::Keyboard);
    SetCooperativeLevel();
    for (int32_t code = 0; code < pf::kKeyboardKeyCount; ++code)
        GetKey(code).SetName(pf::KeyboardKeyName(code));
    InputLog(u"^2Ok\n");
}

std::u16string Keyboard::TakeTypedText(bool clear)
{
    // The program's window procedure collects the character messages of this pump; the
    // pump drops them before the next one.
    Program* program = GetProgram();
    // Text appended to this object comes before the program's; clearing empties both, so the next
    // call does not return it again.
    std::u16string text = typedText_ + (program ? program->typedText : std::u16string());
    if (clear) {
        typedText_.clear();
        if (program)
            program->typedText.clear();
    }
    return text;
}

void Keyboard::Update()
{
    NewFrameAll();
    ReadBuffered([this](const pf::DeviceObjectData& data) {
        // The low byte of the offset is the key code, and the top bit of the data byte tells a
        // press from a release.
        FeedEvent(static_cast<int32_t>(data.ofs & 0xFF), (data.data & 0x80) ? kKeyEventPress : kKeyEventRelease,
                  data.timeStamp);
    });

    uint8_t state[pf::kKeyboardStateSize];
    // After a failed read the kept state and the held flags stay as they were.
    if (ReadState(sizeof state, state)) {
        std::memcpy(state_, state, sizeof state_);
        for (int32_t code = 0; code < pf::kKeyboardKeyCount; ++code)
            FeedDown(code, (state_[code] & 0x80) != 0);
    }

    // The lock states come from the system, not from the read above, so they are refreshed even
    // when it failed.
    const pf::LockKeys locks = pf::GetLockKeyState();
    GetKey(pf::kKeyCapsLock).SetToggled(locks.capsLock);
    GetKey(pf::kKeyNumLock).SetToggled(locks.numLock);
    GetKey(pf::kKeyScrollLock).SetToggled(locks.scrollLock);

    // Shift pressed while Alt is held switches the layout; Alt pressed under Shift does not.
    const bool alt = GetKey(pf::kKeyLeftAlt).IsDown(false) || GetKey(pf::kKeyRightAlt).IsDown(false);
    // Shift's press is consumed only while Alt is held; otherwise it stays for other readers.
    if (alt && (GetKey(pf::kKeyLeftShift).WasPressed(true) || GetKey(pf::kKeyRightShift).WasPressed(true))) {
        // Both Alt keys are spent as well, so the switch does not also act as a held Alt this
        // frame.
        GetKey(pf::kKeyLeftAlt).IsDown(true);
        GetKey(pf::kKeyRightAlt).IsDown(true);
        layout_ = (layout_ + 1) % 2;
    }
}

} // namespace zo
