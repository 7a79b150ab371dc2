#pragma once
#include "script/xScriptVar.h"

#include <string>

namespace zo {

class ConsoleGraphics;
class Environment;

// Text variables that store nothing themselves: their value is what an engine object
// says at the moment, and setting one asks that object to change. A name the object does
// not know changes nothing and marks the settings as failed, so that the start-up offers
// the video options.
class EngineString : public x::script::StringVar {
public:
    explicit EngineString(Environment* environment) : environment_(environment) {}

protected:
    // The Direct3D object, or null after printing what could not be read.
    const ConsoleGraphics* GraphicsToRead(const char16_t* missing) const;

    Environment* environment_;
};

// "language": the language list.
class LanguageString : public EngineString {
public:
    using EngineString::EngineString;
    ~LanguageString() override;
    void Set(const std::u16string& value) override;
    std::u16string Get() const override;
};

// "gfx:adapter": the Direct3D object's adapters, by description.
class AdapterString : public EngineString {
public:
    using EngineString::EngineString;
    ~AdapterString() override;
    void Set(const std::u16string& value) override;
    std::u16string Get() const override;
};

// "gfx:device": the current adapter's device types ("HAL", "REF", "SW").
class DeviceString : public EngineString {
public:
    using EngineString::EngineString;
    ~DeviceString() override;
    void Set(const std::u16string& value) override;
    std::u16string Get() const override;
};

// "gfx:mode": the current device's display mode, "%d x %d x %d x %d".
class DisplayModeString : public EngineString {
public:
    using EngineString::EngineString;
    ~DisplayModeString() override;
    void Set(const std::u16string& value) override;
    std::u16string Get() const override;
};

// The name of a Direct3D device type: "HAL", "REF", "SW", else "Unknown".
std::u16string DeviceTypeName(int32_t type);

} // namespace zo
