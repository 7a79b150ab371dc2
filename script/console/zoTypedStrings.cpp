/*
 * Reads and changes the language, adapter, device type and display mode through the objects the
 * environment holds, with no copy of the value kept here. Each setter matches the text against the
 * object's names or hands it over, raises changed_ on success and otherwise prints a message; an
 * unknown name also sets the environment's failed flag. A missing object makes a setter return
 * silently, while a getter prints a message and returns an empty text.
 */
#include "script/console/zoTypedStrings.h"

#include "base/xFormat.h"
#include "script/console/zoEnvironment.h"

namespace zo {

namespace {
void Say(const std::u16string& text) { x::script::PrintFunc(text); }
} // namespace

const ConsoleGraphics* EngineString::GraphicsToRead(const char16_t* missing) const
{
    const ConsoleGraphics* graphics = environment_->GetDevices().graphics;
    if (!graphics)
        Say(missing);
    return graphics;
}

std::u16string DeviceTypeName(int32_t type)
{
    switch (type) {
    case kDeviceHAL: return u"HAL";
    case kDeviceREF: return u"REF";
    case kDeviceSW: return u"SW";
    default: return u"Unknown";
    }
}

LanguageString::~LanguageString() = default;

void LanguageString::Set(const std::u16string& value)
{
    LangInfo* languages = environment_->GetLangInfo();
    if (!languages)
        return;
    for (int32_t i = 0; i < languages->GetCount(); ++i) {
        if (languages->GetName(i) != value)
            continue;
        // SetCurrent refuses once the list is locked; that is reported but, unlike an unknown
        // name, does not set the failed flag.
        if (languages->SetCurrent(i))
            changed_ = true;
        else
            Say(u"can't change language");
        return;
    }
    Say(u"'" + value + u"': unknown language");
    environment_->SetConfigFailed(true);
}

std::u16string LanguageString::Get() const
{
    const LangInfo* languages = environment_->GetLangInfo();
    if (!languages) {
        Say(u"failed to get language name");
        return {};
    }
    return languages->GetName(languages->GetCurrent());
}

AdapterString::~AdapterString() = default;

void AdapterString::Set(const std::u16string& value)
{
    ConsoleGraphics* graphics = environment_->GetDevices().graphics;
    if (!graphics)
        return;
    for (int32_t i = 0; i < graphics->GetAdapterCount(); ++i) {
        // The description has to match exactly, and of two adapters with the same description the
        // first is chosen.
        if (graphics->GetAdapterDescription(i) == value) {
            graphics->SelectAdapter(i);
            changed_ = true;
            return;
        }
    }
    Say(u"'" + value + u"': unknown adapter");
    environment_->SetConfigFailed(true);
    // Unlike the device and mode setters, this one also resets the graphics defaults.
    environment_->ResetGraphicsDefaults();
}

std::u16string AdapterString::Get() const
{
    const ConsoleGraphics* graphics = GraphicsToRead(u"failed to get adapter name");
    if (!graphics)
        return {};
    return graphics->GetAdapterDescription(graphics->GetCurrentAdapter());
}

DeviceString::~DeviceString() = default;

void DeviceString::Set(const std::u16string& value)
{
    ConsoleGraphics* graphics = environment_->GetDevices().graphics;
    if (!graphics)
        return;
    const std::vector<int32_t> types = graphics->GetDeviceTypes();
    for (size_t i = 0; i < types.size(); ++i) {
        if (DeviceTypeName(types[i]) == value) {
            // SelectDevice takes the position in the list, not the type's own number: SW listed
            // second is passed as 1.
            graphics->SelectDevice(static_cast<int32_t>(i));
            changed_ = true;
            return;
        }
    }
    Say(u"'" + value + u"': unknown device");
    environment_->SetConfigFailed(true);
}

std::u16string DeviceString::Get() const
{
    const ConsoleGraphics* graphics = GraphicsToRead(u"failed to get device name");
    if (!graphics)
        return {};
    const std::vector<int32_t> types = graphics->GetDeviceTypes();
    const int32_t current = graphics->GetCurrentDevice();
    // The current device is a position too, so it is checked against this list before use; outside
    // it, type 0 is named instead.
    return DeviceTypeName(current >= 0 && current < static_cast<int32_t>(types.size()) ? types[static_cast<size_t>(current)] : 0);
}

DisplayModeString::~DisplayModeString() = default;

void DisplayModeString::Set(const std::u16string& value)
{
    ConsoleGraphics* graphics = environment_->GetDevices().graphics;
    if (!graphics)
        return;
    // The text goes to the graphics object whole; the matching of modes happens there.
    if (graphics->SelectMode(value)) {
        changed_ = true;
        return;
    }
    Say(u"'" + value + u"': unknown display mode");
    environment_->SetConfigFailed(true);
}

std::u16string DisplayModeString::Get() const
{
    const ConsoleGraphics* graphics = GraphicsToRead(u"failed to get display mode");
    if (!graphics)
        return {};
    const DisplayModeInfo mode = graphics->GetCurrentMode();
    // A mode of 800 by 600 with 32 bits and 60 Hz gives "800 x 600 x 32 x 60".
    return x::FormatString(u"%d x %d x %d x %d", mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate);
}

} // namespace zo
