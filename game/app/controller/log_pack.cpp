/*
 * Turns the held state of left Ctrl and R into a single true when both are first found down
 * together, by comparing with the state kept from the last call; letting either key go arms it
 * again.
 */
#include "game/app/controller/log_pack.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/input/pfKeyCodes.h"

namespace g {

namespace {

bool Held(zo::Keyboard& keyboard, int32_t code)
{
    return code < keyboard.GetKeyCount() && keyboard.GetKey(code).IsDown(false);
}

} // namespace

bool LogPackKeys::Check()
{
    zo::Keyboard* keyboard = zo::GetKeyboard();
    const bool held = keyboard && Held(*keyboard, pf::kKeyLeftCtrl) && Held(*keyboard, pf::kKeyR);
    if (held == held_)
        return false;
    held_ = held;
    return held;
}

} // namespace g
