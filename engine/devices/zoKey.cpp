/*
 * Keeps what one key did in the current frame and hands it out to readers, who may consume it.
 * Events raise the press and release counts, the state read sets the held flag, and NewFrame drops
 * the counts before the next events arrive. A consuming read of a key also lowers its device's any
 * key, and a consuming read of the any key lowers the device's keys through KeyDevice. The bound
 * scripts are one more consumer of the same counts.
 */
#include "engine/devices/zoKey.h"

#include "base/xClock.h"
#include "engine/devices/zoKeyDevice.h"
#include "platform/input/pfInput.h"

namespace zo {

namespace {

// A key held longer than this repeats once a frame.
constexpr double kRepeatDelaySeconds = 0.5;

// Counts never go below zero: a key and its any key may each have lost presses to the
// other's consumption, and what one takes back must not wrap the other to 255.
uint8_t Minus(uint8_t count, uint8_t n) { return count > n ? static_cast<uint8_t>(count - n) : 0; }

} // namespace

void Key::OnEvent(int32_t, int32_t kind, uint32_t)
{
    // Shared by all keys, any keys included. FeedEvent feeds the key and then the any key, so one
    // press takes two numbers, yet a later press still gets a higher one.
    static uint64_t presses = 0;
    if (kind == kKeyEventPress) {
        pressOrder_ = ++presses;
        if (pressed_ < 255)
            ++pressed_;
        const int64_t now = x::GetTicks();
        // The double-click time is in milliseconds, so 500 becomes 0.5 seconds. The interval runs
        // between the moments the events are handled, not their time stamps. The any key sees
        // every key's presses, so two different keys pressed quickly make a double click there.
        if (x::GetSeconds(lastPressTime_, now) < pf::GetDoubleClickTime() * 0.001)
            doubleClick_ = true;
        lastPressTime_ = now;
    } else if (kind == kKeyEventRelease) {
        if (released_ < 255)
            ++released_;
    }
}

void Key::NewFrame()
{
    // The held flag stays as it is: the next successful state read sets it, and after a failed
    // read the last known state still holds.
    pressed_ = 0;
    released_ = 0;
    doubleClick_ = false;
}

bool Key::IsDown(bool consume)
{
    const bool result = down_;
    if (consume) {
        // The key reads as up until the next state read finds it held again, and its presses and
        // releases of this frame are gone too.
        down_ = false;
        released_ = 0;
        pressed_ = 0;
        if (device_)
            device_->GetAnyKey().DecrementDownCount();
    }
    return result;
}

bool Key::WasPressed(bool consume)
{
    // One consuming call takes one press: with two presses in a frame, two calls answer true and
    // the third false.
    const bool result = pressed_ > 0;
    if (consume) {
        down_ = false;
        if (result) {
            if (device_)
                device_->GetAnyKey().SubtractPressed(1);
            pressed_ = Minus(pressed_, 1);
        }
    }
    return result;
}

bool Key::IsDoubleClick(bool consume)
{
    const bool result = doubleClick_;
    if (consume)
        doubleClick_ = false;
    return result;
}

bool Key::WasPressedOrRepeated(bool consume)
{
    // A press at 10.0 s adds nothing at 10.3 s and one press at 10.6 s. A consuming read then
    // clears the held flag, so a second reader in the same frame gets no repeat. The any key never
    // counted this added press, which is one reason why Minus stops at zero.
    if (IsDown(false) && x::GetSeconds(lastPressTime_, x::GetTicks()) > kRepeatDelaySeconds && pressed_ < 255)
        ++pressed_;
    return WasPressed(consume);
}

bool Key::WasReleased(bool consume)
{
    const bool result = released_ > 0;
    if (consume) {
        down_ = false;
        if (result) {
            if (device_)
                device_->GetAnyKey().SubtractReleased(1);
            released_ = Minus(released_, 1);
        }
    }
    return result;
}

uint8_t Key::TakePressCount(bool consume)
{
    // Takes all presses at once, where WasPressed takes one, and leaves the held flag alone. The
    // any key gives up the same number.
    const uint8_t result = pressed_;
    if (consume) {
        pressed_ = 0;
        if (result > 0 && device_)
            device_->GetAnyKey().SubtractPressed(result);
    }
    return result;
}

uint8_t Key::TakeReleaseCount(bool consume)
{
    const uint8_t result = released_;
    if (consume) {
        released_ = 0;
        if (result > 0 && device_)
            device_->GetAnyKey().SubtractReleased(result);
    }
    return result;
}

void Key::Clear()
{
    // The any key is not told, because its own consuming IsDown comes here through ClearAll. The
    // subtracting methods below keep to this too.
    down_ = false;
    released_ = 0;
    pressed_ = 0;
}

uint8_t Key::SubtractPressed(uint8_t n)
{
    if (pressed_ != 0 && n > 0)
        pressed_ = Minus(pressed_, n);
    return pressed_;
}

uint8_t Key::SubtractReleased(uint8_t n)
{
    if (released_ != 0 && n > 0)
        released_ = Minus(released_, n);
    return released_;
}

bool Key::RunScripts()
{
    // Presses are taken only when a script will use them, so an unbound key keeps them for later
    // readers. Three presses run the script three times.
    if (scripts_[kKeyPressed].IsCompiled()) {
        for (uint8_t n = TakePressCount(true); n > 0; --n)
            scripts_[kKeyPressed].Run();
    }
    if (scripts_[kKeyUnpressed].IsCompiled()) {
        for (uint8_t n = TakeReleaseCount(true); n > 0; --n)
            scripts_[kKeyUnpressed].Run();
    }
    // Taking the counts left the held flag alone, so a key pressed and still held can run its
    // press script and its hold script in the same frame.
    Script& held = scripts_[IsDown(false) ? kKeyHolding : kKeyNonHolding];
    if (!held.IsCompiled())
        return false;
    held.Run();
    // A hold script's key is spent for the frame: readers after the bindings see nothing.
    return IsDown(true);
}

void AnyKey::NewFrame()
{
    Key::NewFrame();
    // The state read adds up the held keys from zero in each frame.
    downCount_ = 0;
}

void AnyKey::SetDown(bool down)
{
    // A key that is up adds nothing and takes nothing away, so the order of the keys does not
    // matter.
    if (down && downCount_ < 255)
        ++downCount_;
}

void AnyKey::Clear() { DecrementDownCount(); }

bool AnyKey::IsDown(bool consume)
{
    const bool result = downCount_ != 0;
    if (consume) {
        DecrementDownCount();
        if (device_)
            device_->ClearAll();
    }
    return result;
}

bool AnyKey::WasPressed(bool consume)
{
    // Each key loses one press, and so does this summary: counts of 2 and 1 with a sum of 3 become
    // 1 and 0 with 2.
    if (consume && device_)
        device_->SubtractPressedAll();
    const bool result = pressed_ > 0;
    if (consume) {
        down_ = false;
        if (result)
            pressed_ = Minus(pressed_, 1);
    }
    return result;
}

bool AnyKey::WasReleased(bool consume)
{
    if (consume && device_)
        device_->SubtractReleasedAll();
    const bool result = released_ > 0;
    if (consume) {
        down_ = false;
        if (result)
            released_ = Minus(released_, 1);
    }
    return result;
}

uint8_t AnyKey::TakePressCount(bool consume)
{
    // The keys are emptied along with the summary, so no press taken here can drive a second
    // action through its own key.
    if (consume && device_)
        device_->ClearPressedAll();
    const uint8_t result = pressed_;
    if (consume)
        pressed_ = 0;
    return result;
}

uint8_t AnyKey::TakeReleaseCount(bool consume)
{
    if (consume && device_)
        device_->ClearReleasedAll();
    const uint8_t result = released_;
    if (consume)
        released_ = 0;
    return result;
}

} // namespace zo
