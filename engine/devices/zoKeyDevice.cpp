/*
 * Holds a device's keys together with their any key and passes each event, state and new frame to
 * both. The consuming reads in Key and AnyKey come back through the bulk methods here, which
 * change the keys but not the any key.
 */
#include "engine/devices/zoKeyDevice.h"

namespace zo {

KeyDevice::KeyDevice(pf::InputDeviceKind kind, int32_t keyCount)
    : InputDevice(kind), keys_(static_cast<size_t>(keyCount))
{
    // The keys point back at this object and rely on it for as long as they are read.
    for (Key& key : keys_)
        key.SetDevice(this);
    anyKey_.SetDevice(this);
}

void KeyDevice::SubtractPressedAll()
{
    for (Key& key : keys_)
        key.SubtractPressed(1);
}

void KeyDevice::SubtractReleasedAll()
{
    for (Key& key : keys_)
        key.SubtractReleased(1);
}

void KeyDevice::ClearAll()
{
    for (Key& key : keys_)
        key.Clear();
}

void KeyDevice::ClearPressedAll()
{
    for (Key& key : keys_)
        key.ClearPressed();
}

void KeyDevice::ClearReleasedAll()
{
    for (Key& key : keys_)
        key.ClearReleased();
}

void KeyDevice::RunBindings()
{
    for (Key& key : keys_)
        key.RunScripts();
    // The any key runs last and sees what the keys' scripts left: a press taken by a key's own
    // script is already subtracted here.
    anyKey_.RunScripts();
}

std::u16string KeyDevice::ListKeyNames() const
{
    std::u16string text;
    for (const Key& key : keys_) {
        if (!key.GetName().empty())
            text += u"Key" + key.GetName() + u" = \"" + key.GetName() + u"\"\n";
    }
    return text;
}

void KeyDevice::FeedEvent(int32_t code, int32_t kind, uint32_t timeStamp)
{
    // A code out of range is ignored here, while FeedDown leaves it to GetKey, whose at() throws.
    if (code < 0 || code >= GetKeyCount())
        return;
    GetKey(code).OnEvent(code, kind, timeStamp);
    anyKey_.OnEvent(code, kind, timeStamp);
}

void KeyDevice::FeedDown(int32_t code, bool down)
{
    Key& key = GetKey(code);
    key.SetDown(down);
    key.OnStateRead();
    anyKey_.SetDown(down);
}

void KeyDevice::NewFrameAll()
{
    for (Key& key : keys_)
        key.NewFrame();
    anyKey_.NewFrame();
}

} // namespace zo
