#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zo {

// What the console environment asks of the devices: the Direct3D object with its
// adapters, devices and display modes, the graphics device, the gamma ramp, the sound,
// the music player, the mouse and the program frame. Each is null while it does not
// exist, and the environment then skips what needs it.

struct DisplayModeInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t refreshRate = 0;
};

// Direct3D device types.
enum DeviceType : int32_t { kDeviceHAL = 1, kDeviceREF = 2, kDeviceSW = 3 };

// The Direct3D object: its adapters, the current adapter's devices and the current
// device's display modes.
class ConsoleGraphics {
public:
    virtual ~ConsoleGraphics() = default;
    virtual int32_t GetAdapterCount() const = 0;
    virtual std::u16string GetAdapterDescription(int32_t adapter) const = 0;
    virtual int32_t GetCurrentAdapter() const = 0;
    virtual void SelectAdapter(int32_t adapter) = 0;
    // The device types of the current adapter, in its order.
    virtual std::vector<int32_t> GetDeviceTypes() const = 0;
    virtual int32_t GetCurrentDevice() const = 0;
    virtual void SelectDevice(int32_t device) = 0;
    // The current device picks the mode that best matches "w x h x bits x rate".
    virtual bool SelectMode(const std::u16string& text) = 0;
    virtual DisplayModeInfo GetCurrentMode() const = 0;
    // The display modes of the current adapter's list, in list order.
    virtual std::vector<DisplayModeInfo> GetModes() const = 0;
    virtual bool CanCreateTexture(uint32_t fourcc) const = 0;
};

// The capabilities the console narrows its graphics variables to.
struct GraphicsCaps {
    int32_t maxAnisotropy = 1;
    bool mipMaps = false;          // texture caps: mip-maps
    bool mipPoint = false;         // mip filter caps
    bool mipLinear = false;
    bool magPoint = false, magLinear = false, magAnisotropic = false;
    bool minPoint = false, minLinear = false, minAnisotropic = false;
    bool wBuffer = false;
    bool dither = false;
    int32_t maxSimultaneousTextures = 0;
    int32_t vertexShaderMajor = 0, vertexShaderMinor = 0;
    int32_t pixelShaderMajor = 0, pixelShaderMinor = 0;
};

// Direct3D 9 sampler and render states and values the environment sets.
enum SamplerState : uint32_t { kSampMagFilter = 5, kSampMinFilter = 6, kSampMipFilter = 7, kSampMaxAnisotropy = 10 };
enum RenderState : uint32_t { kRsFillMode = 8, kRsDitherEnable = 26, kRsLighting = 137 };
enum FillMode : uint32_t { kFillWireframe = 2, kFillSolid = 3 };

// The graphics device: its capabilities and the states the variables drive. Failing
// calls leave their result with the device and are not reported.
class ConsoleGfxDevice {
public:
    virtual ~ConsoleGfxDevice() = default;
    virtual GraphicsCaps GetCaps() const = 0;
    virtual void SetSamplerState(uint32_t stage, uint32_t state, uint32_t value) = 0;
    virtual void SetRenderState(uint32_t state, uint32_t value) = 0;
    // The next free "shot%04d" file in the folder; its name when it was written.
    virtual bool MakeScreenshot(const std::u16string& folder, std::u16string& fileName) = 0;
};

// The gamma object's brightness-contrast ramp; each call sets the red, green and blue
// channels, recomputes the ramp and applies it to the device.
class ConsoleGamma {
public:
    virtual ~ConsoleGamma() = default;
    virtual bool HasBrightContrastRamp() const = 0;
    virtual void SetBrightness(int32_t value) = 0;
    virtual void SetContrast(int32_t value) = 0;
    virtual void SetGamma(float value) = 0;
};

// The sound device and the music player alike.
class ConsoleVolume {
public:
    virtual ~ConsoleVolume() = default;
    virtual void SetVolume(float volume) = 0;
    virtual void SetMute(bool mute) = 0;
};

class ConsoleMouse {
public:
    virtual ~ConsoleMouse() = default;
    virtual void SetSensitivity(float sensitivity) = 0;
    virtual void SetFlipY(bool flip) = 0;
};

// The program frame: its frame time, whether it runs with "/debuginfo", and the two
// program commands that the default key bindings use.
class ConsoleFrame {
public:
    virtual ~ConsoleFrame() = default;
    virtual float GetFrameTime() const = 0;
    virtual bool IsDebugInfo() const = 0;
    virtual void Quit() = 0;
    virtual void ShowLog() = 0;
    // The player's documents folder, ending with a separator.
    virtual std::u16string GetDocumentsFolder() = 0;
};

class ConsoleKeyDevice;
class ConsoleKeyBinder;

struct ConsoleDevices {
    ConsoleGraphics* graphics = nullptr;
    ConsoleGfxDevice* device = nullptr;
    ConsoleGamma* gamma = nullptr;
    ConsoleVolume* sound = nullptr;
    ConsoleVolume* music = nullptr;
    ConsoleMouse* mouse = nullptr;
    ConsoleFrame* frame = nullptr;
    ConsoleKeyDevice* keyboard = nullptr;
    ConsoleKeyDevice* mouseKeys = nullptr;
    ConsoleKeyBinder* binder = nullptr;
};

} // namespace zo
