/*
 * Implements the console's device interfaces in memory, so a test sets what a device reports and
 * reads back what it was told. Public fields work both ways: capabilities, modes and frame time
 * are input, while call lists, state maps and counters are output. The recorders keep calls in
 * order and go on adding until the test clears them. Keys hold one script per condition, and the
 * binder reaches them by name through pointers. FakeDevices owns the set and passes it to the
 * environment as plain pointers, so it must outlive that use.
 */
#pragma once
#include "script/console/zoConsoleDevices.h"
#include "script/console/zoConsolePrint.h"
#include "script/console/zoKeyBindings.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace test {

// Recording stand-ins for the devices the console environment drives.

struct FakeAdapter {
    std::u16string description;
    std::vector<int32_t> deviceTypes;
    std::vector<zo::DisplayModeInfo> modes;
};

class FakeGraphics : public zo::ConsoleGraphics {
public:
    std::vector<FakeAdapter> adapters;
    // An index into adapters. SelectAdapter stores it unchecked, so a bad one shows up later, when
    // at() throws in GetDeviceTypes or GetModes.
    int32_t adapter = 0;
    int32_t device = 0;
    // Starts as a mode of its own and is not checked against the adapter's list; a failed
    // SelectMode leaves it as it was.
    zo::DisplayModeInfo mode{800, 600, 32, 60};
    // Empty at the start, so no texture format can be created until a test adds its code.
    std::set<uint32_t> textureFormats;

    int32_t GetAdapterCount() const override { return static_cast<int32_t>(adapters.size()); }
    std::u16string GetAdapterDescription(int32_t i) const override { return adapters.at(static_cast<size_t>(i)).description; }
    int32_t GetCurrentAdapter() const override { return adapter; }
    void SelectAdapter(int32_t i) override { adapter = i; }
    std::vector<int32_t> GetDeviceTypes() const override { return adapters.at(static_cast<size_t>(adapter)).deviceTypes; }
    int32_t GetCurrentDevice() const override { return device; }
    void SelectDevice(int32_t i) override { device = i; }
    // Takes a mode of the adapter whose leading numbers equal those of the text.
    bool SelectMode(const std::u16string& text) override;
    zo::DisplayModeInfo GetCurrentMode() const override { return mode; }
    std::vector<zo::DisplayModeInfo> GetModes() const override { return adapters.at(static_cast<size_t>(adapter)).modes; }
    bool CanCreateTexture(uint32_t fourcc) const override { return textureFormats.count(fourcc) != 0; }
};

class FakeGfxDevice : public zo::ConsoleGfxDevice {
public:
    zo::GraphicsCaps caps;
    // A later write to the same pair replaces the earlier one, so the map shows the last state and
    // not how often it was set. Clearing it lets a test see what is written anew.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> samplers;   // (stage, state) -> value
    std::map<uint32_t, uint32_t> renderStates;
    int32_t screenshots = 0;

    zo::GraphicsCaps GetCaps() const override { return caps; }
    void SetSamplerState(uint32_t stage, uint32_t state, uint32_t value) override { samplers[{stage, state}] = value; }
    void SetRenderState(uint32_t state, uint32_t value) override { renderStates[state] = value; }
    std::u16string lastFolder;
    bool MakeScreenshot(const std::u16string& folder, std::u16string& fileName) override
    {
        lastFolder = folder;
        fileName = u"shot.bmp";
        // Counts the call and reports success; no file is written, so the name is the same each
        // time.
        return ++screenshots > 0;
    }
    // The value every one of the eight stages holds, or -1 when they differ or miss it.
    int64_t AllStages(uint32_t state) const;
};

// Every device call as one text line: "volume 0.5", "mute 1", "contrast 255".
class FakeRecorder {
public:
    std::vector<std::string> calls;
};

class FakeGamma : public zo::ConsoleGamma, public FakeRecorder {
public:
    bool hasRamp = true;
    bool HasBrightContrastRamp() const override { return hasRamp; }
    void SetBrightness(int32_t v) override { calls.push_back("brightness " + std::to_string(v)); }
    void SetContrast(int32_t v) override { calls.push_back("contrast " + std::to_string(v)); }
    void SetGamma(float v) override;
};

class FakeVolume : public zo::ConsoleVolume, public FakeRecorder {
public:
    void SetVolume(float v) override;
    void SetMute(bool m) override { calls.push_back(std::string("mute ") + (m ? "1" : "0")); }
};

class FakeMouse : public zo::ConsoleMouse, public FakeRecorder {
public:
    void SetSensitivity(float v) override;
    void SetFlipY(bool f) override { calls.push_back(std::string("flipY ") + (f ? "1" : "0")); }
};

class FakeFrame : public zo::ConsoleFrame {
public:
    float frameTime = 0.02f;
    bool debugInfo = false;
    int32_t quits = 0;
    int32_t logsShown = 0;
    float GetFrameTime() const override { return frameTime; }
    bool IsDebugInfo() const override { return debugInfo; }
    void Quit() override { ++quits; }
    void ShowLog() override { ++logsShown; }
    std::u16string documents;   // the test's working folder
    std::u16string GetDocumentsFolder() override { return documents; }
};

// A keyboard (256 keys named as the real one) or a mouse (8 buttons).
class FakeKeys : public zo::ConsoleKeyDevice {
public:
    explicit FakeKeys(bool mouse);
    int32_t GetKeyCount() const override { return static_cast<int32_t>(names_.size()); }
    std::u16string GetKeyName(int32_t code) const override { return names_.at(static_cast<size_t>(code)); }
    // The code is checked by at(), but the condition is not: it has to be 0 to 3, which
    // FakeBinder::Bind makes sure of before it calls.
    zo::Script& GetScript(int32_t code, zo::KeyCondition c) override { return scripts_.at(static_cast<size_t>(code))[c]; }

private:
    std::vector<std::u16string> names_;
    std::vector<std::array<zo::Script, 4>> scripts_;
};

// Finds keys by name as the real binder does: a later key of the same name wins.
class FakeBinder : public zo::ConsoleKeyBinder {
public:
    void AddDevice(FakeKeys& device);
    void Bind(const std::u16string& name, int32_t condition, const std::u16string& text) override;

private:
    // The pointers are not owned: a device must stay where it is and live as long as the binder is
    // used. Copying a FakeDevices would leave the copy's binder pointing at the keys of the first.
    std::map<std::u16string, std::pair<FakeKeys*, int32_t>> keys_;
};

class FakeConsole : public zo::ConsoleOutput {
public:
    bool shown = true;
    std::vector<std::u16string> lines;
    bool IsShown() const override { return shown; }
    void Print(const std::u16string& text) override { lines.push_back(text); }
};

// Everything at once, wired as the program will wire it.
struct FakeDevices {
    FakeGraphics graphics;
    FakeGfxDevice device;
    FakeGamma gamma;
    FakeVolume sound;
    FakeVolume music;
    FakeMouse mouse;
    FakeFrame frame;
    FakeKeys keyboard{false};
    FakeKeys mouseKeys{true};
    FakeBinder binder;

    FakeDevices();
    zo::ConsoleDevices All();
};

} // namespace test
