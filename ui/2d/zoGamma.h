#pragma once
#include "base/xSmartPtr.h"
#include "engine/devices/zoStateServices.h"
#include "platform/gfx/pfGfxTypes.h"
#include "script/console/zoConsoleDevices.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zo {

// One function from an 8-bit input to a 16-bit output per channel (0 red, 1 green,
// 2 blue), chained by the compound ramp into the device's gamma table.
class GammaRamp : public x::RefCount {
public:
    ~GammaRamp() override = default;
    virtual uint16_t GetValue(int32_t index, int32_t channel) const = 0;
    // The curves over the rectangle 50..300 of the virtual screen, while
    // "gfx:showGammaRamp" is on.
    virtual void Render() const;
};

// Brightness, contrast and a gamma exponent per channel, from the console variables.
class BrightContrastRamp : public GammaRamp {
public:
    BrightContrastRamp();
    uint16_t GetValue(int32_t index, int32_t channel) const override;

    void SetBrightness(int32_t r, int32_t g, int32_t b);   // clamped to -65535..65535
    void SetContrast(int32_t r, int32_t g, int32_t b);     // clamped to 0..1000
    void SetGamma(float r, float g, float b);              // clamped to 0.1..10

    int32_t brightness[3];
    int32_t contrast[3];
    float gamma[3];
};

// A table per channel, derived from an original picture and a colour-corrected copy of it
// and kept in a cache file of 1536 bytes (red, green, blue; 256 little-endian 16-bit
// values each). The images and the cache are read inside the data roots or the per-user
// data folder; the cache is written only under the per-user data folder.
class CurvesRamp : public GammaRamp {
public:
    static constexpr uint32_t kCacheBytes = 3 * 256 * 2;

    CurvesRamp();
    // A table derived from images is written to the cache here.
    ~CurvesRamp() override;
    uint16_t GetValue(int32_t index, int32_t channel) const override;

    virtual void Reset();
    virtual void Load(const std::u16string& cache, const std::u16string& original, const std::u16string& curved);
    virtual void Reload();
    virtual void LoadTable(const std::u16string& file);
    virtual void SaveTable(const std::u16string& file);

    bool save = false;
    std::u16string cacheName, originalName, curvedName;
    uint16_t table[3][256];

private:
    void Derive(const std::u16string& original, const std::u16string& curved);
};

// The parts in order; each takes the high byte of the one before as its input.
class CompoundRamp : public GammaRamp {
public:
    uint16_t GetValue(int32_t index, int32_t channel) const override;

    template <class T>
    T* Find() const
    {
        for (const x::H<GammaRamp>& part : parts)
            if (auto* found = dynamic_cast<T*>(part.GetPtr()))
                return found;
        return nullptr;
    }

    std::vector<x::H<GammaRamp>> parts;
};

// The device's gamma table from the compound ramp. It is sent while the program is
// active; in the background the identity goes out, so the desktop keeps its colours.
class Gamma : public x::RefCount {
public:
    Gamma();
    ~Gamma() override;

    void Update();
    void Apply(bool calibrate);
    void OnActivate(bool active);
    void RenderDebug();
    CompoundRamp* GetCompoundRamp() const { return compound_.GetPtr(); }
    const pf::D3DGAMMARAMP& GetTable() const { return table_; }

private:
    pf::D3DGAMMARAMP table_{};
    x::H<CompoundRamp> compound_;
    bool connected_ = false;
};

// The process's gamma object, made with the device and released with it.
Gamma* GetGamma();
void SetGamma(Gamma* gamma);

// What the program state and the console reach of the process's gamma object.
class GammaServices : public StateGamma, public ConsoleGamma {
public:
    void AddCurvesRampIfMissing() override;
    void DrawCurves() override;
    bool HasBrightContrastRamp() const override;
    void SetBrightness(int32_t value) override;
    void SetContrast(int32_t value) override;
    void SetGamma(float value) override;
};
GammaServices& GetGammaServices();

// Puts the body of "gfx:UpdateCurves" into the console's commands.
void InstallGammaCommands();

} // namespace zo
