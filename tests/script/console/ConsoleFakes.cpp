/*
 * Turns what the console environment sends to its devices into things a test can compare: text
 * lines for calls, stored values for sampler states, and a chosen mode for a mode text.
 * FakeDevices ties the parts together: its constructor registers the keys of mouse and keyboard
 * with the binder, and All hands out pointers to its members, which stay valid as long as the
 * FakeDevices does.
 */
#include "ConsoleFakes.h"

#include "platform/input/pfKeyCodes.h"
#include "platform/input/pfKeyNames.h"

#include <cstdio>

namespace test {

namespace {
std::string Real(const char* what, float v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %g", what, static_cast<double>(v));
    return text;
}
} // namespace

bool FakeGraphics::SelectMode(const std::u16string& text)
{
    std::vector<int32_t> numbers;
    int32_t current = -1;
    // The added x closes the last number, so "800x600" gives 800 and 600 and then matches the
    // first mode with those leading fields, whatever its depth and rate. An empty number, as in
    // "800x" or an empty text, is refused.
    for (char16_t c : text + u"x") {
        if (c >= u'0' && c <= u'9') {
            current = (current < 0 ? 0 : current * 10) + (c - u'0');
        } else if (c == u'x') {
            if (current < 0)
                return false;
            numbers.push_back(current);
            current = -1;
        }
    }
    for (const zo::DisplayModeInfo& m : GetModes()) {
        const int32_t fields[4] = {m.width, m.height, m.bitsPerPixel, m.refreshRate};
        bool same = !numbers.empty() && numbers.size() <= 4;
        for (size_t i = 0; same && i < numbers.size(); ++i)
            same = fields[i] == numbers[i];
        if (same) {
            mode = m;
            return true;
        }
    }
    return false;
}

int64_t FakeGfxDevice::AllStages(uint32_t state) const
{
    int64_t value = -1;
    for (uint32_t stage = 0; stage < 8; ++stage) {
        const auto it = samplers.find({stage, state});
        // Stage 0 sets the value and the others must equal it. The result has 64 bits so that -1
        // cannot be mistaken for a stored 0xFFFFFFFF.
        if (it == samplers.end() || (stage > 0 && it->second != value))
            return -1;
        value = it->second;
    }
    return value;
}

void FakeGamma::SetGamma(float v) { calls.push_back(Real("gamma", v)); }
void FakeVolume::SetVolume(float v) { calls.push_back(Real("volume", v)); }
void FakeMouse::SetSensitivity(float v) { calls.push_back(Real("sens", v)); }

FakeKeys::FakeKeys(bool mouse)
{
    const int32_t count = mouse ? pf::kMouseButtonCount : pf::kKeyboardKeyCount;
    for (int32_t code = 0; code < count; ++code)
        names_.push_back(mouse ? pf::MouseButtonName(code) : pf::KeyboardKeyName(code));
    scripts_.resize(static_cast<size_t>(count));
}

void FakeBinder::AddDevice(FakeKeys& device)
{
    for (int32_t code = 0; code < device.GetKeyCount(); ++code)
        keys_[device.GetKeyName(code)] = {&device, code};
}

void FakeBinder::Bind(const std::u16string& name, int32_t condition, const std::u16string& text)
{
    const auto it = keys_.find(name);
    if (condition < 0 || condition > 3 || it == keys_.end())
        return;
    it->second.first->GetScript(it->second.second, static_cast<zo::KeyCondition>(condition)).SetScript(text);
}

FakeDevices::FakeDevices()
{
    // AddDevice overwrites equal names, so the keyboard, added last, wins a name both devices
    // have.
    binder.AddDevice(mouseKeys);
    binder.AddDevice(keyboard);
    graphics.adapters.push_back({u"Recording Adapter", {zo::kDeviceHAL, zo::kDeviceREF},
                                 {{640, 480, 32, 60}, {800, 600, 32, 60}, {800, 600, 32, 75}, {1024, 768, 16, 60}}});
}

zo::ConsoleDevices FakeDevices::All()
{
    zo::ConsoleDevices all;
    all.graphics = &graphics;
    all.device = &device;
    all.gamma = &gamma;
    all.sound = &sound;
    all.music = &music;
    all.mouse = &mouse;
    all.frame = &frame;
    all.keyboard = &keyboard;
    all.mouseKeys = &mouseKeys;
    all.binder = &binder;
    return all;
}

} // namespace test
