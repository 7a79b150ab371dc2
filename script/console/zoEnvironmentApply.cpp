/*
 * Carries the values of console variables into the gamma, sound, music, mouse and graphics
 * devices, and fits the choices on offer to what the graphics device can do. AdaptToDevice needs
 * the variables registered first: it rules out unsupported entries and fills the filter capability
 * arrays that ApplySamplers reads later. Apply looks the variables up once, keeps the pointers in
 * applied_, hands over what changed and ends with the copy for other threads. TakeScreenshot also
 * serves Apply, when aviDemo asks for pictures.
 */
#include "script/console/zoConsolePrint.h"
#include "script/console/zoEnvironment.h"
#include "script/console/zoRound.h"

#include "base/xFile.h"
#include "base/xFormat.h"

#include <cmath>

namespace zo {

namespace {

constexpr uint32_t kStages = 8;

// Puts the first character in the lowest byte: 'D', 'X', 'T', '1' are 0x44, 0x58, 0x54, 0x31 and
// give 0x31545844.
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(a) | (static_cast<uint32_t>(b) << 8) | (static_cast<uint32_t>(c) << 16) |
           (static_cast<uint32_t>(d) << 24);
}

// A variable takes effect when it changed since the last frame, or always when forced;
// the flag is taken either way.
template <class V>
V* Changed(V* value, bool force)
{
    // A variable that was not found answers like an unchanged one, so callers need a single test
    // for both.
    if (!value)
        return nullptr;
    // Called before force is looked at, because a call skipped by the short circuit would leave
    // the flag set and push the same value again on the next frame.
    const bool changed = value->TestAndClearChanged();
    return changed || force ? value : nullptr;
}

void SetAllStages(ConsoleGfxDevice& device, uint32_t state, uint32_t value)
{
    for (uint32_t stage = 0; stage < kStages; ++stage)
        device.SetSamplerState(stage, state, value);
}

const char16_t* YesNo(bool yes) { return yes ? u"Yes" : u"No"; }

} // namespace

std::u16string Environment::TakeScreenshot()
{
    if (!devices_.frame)
        return u"";
    // No separator is added here, so GetDocumentsFolder has to end with one.
    const std::u16string folder = devices_.frame->GetDocumentsFolder() + u"screenshots";
    try {
        x::file::CreateDir(folder, true);
    } catch (...) {
        return u"failed to create directory for screenshots";
    }
    if (!devices_.device)
        return u"";
    std::u16string name;
    // MakeScreenshot fills name, and the condition is evaluated before either branch, so the
    // message already holds the file.
    return devices_.device->MakeScreenshot(folder, name) ? u"wrote " + name : u"failed to make screenshot";
}

// A name that is not registered, or belongs to a variable of another class, leaves a null pointer
// that the readers skip. The found flag is set even then, so the search is not repeated every
// frame; RegisterAll resets applied_ and so brings on a new search.
void Environment::FindAppliedVars()
{
    AppliedVars& v = applied_;
    v.frameTime = FindVar<x::script::RealVar>(u"frame:time");
    v.aviDemo = FindVar<x::script::RealVar>(u"aviDemo");
    v.brightness = FindVar<x::script::RealVar>(u"gfx:brightness");
    v.contrast = FindVar<x::script::RealVar>(u"gfx:contrast");
    v.gamma = FindVar<x::script::RealVar>(u"gfx:gamma");
    v.soundVolume = FindVar<x::script::RealVar>(u"snd:volume");
    v.soundMute = FindVar<x::script::BoolVar>(u"snd:mute");
    v.musicVolume = FindVar<x::script::RealVar>(u"music:volume");
    v.musicMute = FindVar<x::script::BoolVar>(u"music:mute");
    v.mouseSensitivity = FindVar<x::script::RealVar>(u"mouse:sens");
    v.mouseFlipY = FindVar<x::script::BoolVar>(u"mouse:flipY");
    v.texFilter = FindVar<StringEnumVar>(u"gfx:texFilter");
    v.mipFilter = FindVar<StringEnumVar>(u"gfx:mipFilter");
    v.maxAnisotropy = FindVar<x::script::IntVar>(u"gfx:maxAnisotropy");
    v.wireframe = FindVar<x::script::BoolVar>(u"gfx:wireframe");
    v.breakpoint = FindVar<x::script::BoolVar>(u"misc:activateBreakpoint");
    v.found = true;
}

// Force pushes unchanged values too, which a new device needs, since it has seen none of them.
void Environment::Apply(bool force)
{
    if (!applied_.found)
        FindAppliedVars();
    const AppliedVars& v = applied_;

    // Written on every call, so a value typed in the console lasts only until the next Apply.
    if (v.frameTime && devices_.frame)
        v.frameTime->Set(static_cast<double>(devices_.frame->GetFrameTime()));

    // A value of 1 or less takes nothing; above 1, each call takes one picture and drops its
    // message.
    if (v.aviDemo && v.aviDemo->Get() > 1)
        TakeScreenshot();

    // A request lives from the moment it is made until the next Apply.
    showStencilRequest_ = false;
    logRenderCallsRequest_ = false;

    ApplyDevices(force);
    ApplySamplers(force);

    if (v.breakpoint)
        v.breakpoint->Set(false);

    // Comes last so that the copy holds this frame's time and the cleared breakpoint.
    TakeSnapshot();
}

void Environment::ApplyDevices(bool force)
{
    const AppliedVars& v = applied_;
    // A device without the ramp is treated as absent. Changed still runs in each condition below
    // before the device is tested, so a change made while a device is missing is used up; it
    // reaches a later device through a forced Apply or another change.
    ConsoleGamma* gamma = devices_.gamma && devices_.gamma->HasBrightContrastRamp() ? devices_.gamma : nullptr;
    if (auto* var = Changed(v.brightness, force); var && gamma)
        gamma->SetBrightness(RoundToInt(var->Get()));
    if (auto* var = Changed(v.contrast, force); var && gamma)
        gamma->SetContrast(RoundToInt(var->Get()));
    if (auto* var = Changed(v.gamma, force); var && gamma)
        gamma->SetGamma(static_cast<float>(var->Get()));

    if (auto* var = Changed(v.soundVolume, force); var && devices_.sound)
        devices_.sound->SetVolume(static_cast<float>(var->Get()));
    if (auto* var = Changed(v.soundMute, force); var && devices_.sound)
        devices_.sound->SetMute(var->Get());
    if (auto* var = Changed(v.musicVolume, force); var && devices_.music)
        devices_.music->SetVolume(static_cast<float>(var->Get()));
    if (auto* var = Changed(v.musicMute, force); var && devices_.music)
        devices_.music->SetMute(var->Get());
    if (auto* var = Changed(v.mouseSensitivity, force); var && devices_.mouse)
        devices_.mouse->SetSensitivity(static_cast<float>(var->Get()));
    if (auto* var = Changed(v.mouseFlipY, force); var && devices_.mouse)
        devices_.mouse->SetFlipY(var->Get());
}

void Environment::ApplySamplers(bool force)
{
    const AppliedVars& v = applied_;
    ConsoleGfxDevice* device = devices_.device;
    if (auto* var = Changed(v.texFilter, force); var && device) {
        // Each direction takes the best filter at or below the chosen one that it can do.
        const int32_t chosen = var->GetIndex();
        // Walks down from the chosen index and answers 0 without asking, also for a negative
        // index. With 2 chosen, a device that minifies at 2 but magnifies only up to 1 gets minify
        // 2 and magnify 1, sent below as 3 and 2.
        auto best = [chosen](auto can) {
            for (int32_t i = chosen; i > 0; --i) {
                if (can(i))
                    return i;
            }
            return 0;
        };
        // Both tests look into arrays filled by AdaptToDevice; until it has run they hold false
        // and both directions come out as 0.
        const int32_t minify = best([this](int32_t i) { return CanMinify(i); });
        const int32_t magnify = best([this](int32_t i) { return CanMagnify(i); });
        SetAllStages(*device, kSampMinFilter, static_cast<uint32_t>(minify + 1));
        SetAllStages(*device, kSampMagFilter, static_cast<uint32_t>(magnify + 1));
    }
    // Unlike the two filters above, the index is sent without adding one. A negative index, which
    // the cast would turn into a huge number, becomes 0.
    if (auto* var = Changed(v.mipFilter, force); var && device)
        SetAllStages(*device, kSampMipFilter, static_cast<uint32_t>(std::max(var->GetIndex(), 0)));
    if (auto* var = Changed(v.maxAnisotropy, force); var && device)
        SetAllStages(*device, kSampMaxAnisotropy, static_cast<uint32_t>(var->Get()));
    if (auto* var = Changed(v.wireframe, force); var && device)
        device->SetRenderState(kRsFillMode, var->Get() ? kFillWireframe : kFillSolid);
}

void Environment::AdaptToDevice()
{
    ConsoleGfxDevice* device = devices_.device;
    ConsoleGraphics* graphics = devices_.graphics;
    if (!device || !graphics)
        return;
    const GraphicsCaps caps = device->GetCaps();

    if (auto* anisotropy = FindVar<RangedIntVar>(u"gfx:maxAnisotropy"))
        anisotropy->SetMax(caps.maxAnisotropy);

    auto* mip = FindVar<StringEnumVar>(u"gfx:mipFilter");
    if (mip) {
        const int32_t nearest = mip->Find(u"nearest");
        const int32_t linear = mip->Find(u"linear");
        // Without mip maps, or with neither mip filter, both entries go; if linear alone is
        // missing, nearest stays.
        if (!caps.mipMaps || (!caps.mipLinear && !caps.mipPoint)) {
            mip->SetSupported(nearest, false);
            mip->SetSupported(linear, false);
        } else if (!caps.mipLinear) {
            mip->SetSupported(linear, false);
        }
    }

    // The order point, linear, anisotropic must match the entries of gfx:texFilter, since
    // ApplySamplers uses the variable's index to look into these arrays.
    magFilterCaps_[0] = caps.magPoint;
    magFilterCaps_[1] = caps.magLinear;
    magFilterCaps_[2] = caps.magAnisotropic;
    minFilterCaps_[0] = caps.minPoint;
    minFilterCaps_[1] = caps.minLinear;
    minFilterCaps_[2] = caps.minAnisotropic;
    if (auto* filter = FindVar<StringEnumVar>(u"gfx:texFilter")) {
        static const char16_t* const kFilters[] = {u"point", u"bilinear", u"anisotropic"};
        for (int32_t i = 0; i < 3; ++i) {
            // An entry goes only when neither direction can do it. A filter that works for
            // minifying alone stays on offer, and ApplySamplers lowers the magnifying side by
            // itself.
            if (!magFilterCaps_[i] && !minFilterCaps_[i])
                filter->SetSupported(filter->Find(kFilters[i]), false);
        }
    }

    bool compression = false;
    // One format that can be created is enough; after the first hit the short circuit spares the
    // remaining calls.
    for (uint32_t format : {FourCC('D', 'X', 'T', '4'), FourCC('D', 'X', 'T', '1'), FourCC('D', 'X', 'T', '5'),
                            FourCC('D', 'X', 'T', '3'), FourCC('D', 'X', 'T', '2')})
        compression = compression || graphics->CanCreateTexture(format);
    auto* compress = FindVar<StringEnumVar>(u"gfx:texCompress");
    if (compress && !compression)
        compress->SetSupported(compress->Find(u"on"), false);

    device->SetRenderState(kRsLighting, 0);
    if (caps.dither)
        device->SetRenderState(kRsDitherEnable, 1);

    // Asked after the entries have been ruled out, so the log reports what can still be chosen; a
    // variable that was not found counts as No.
    const bool mipNearest = mip && mip->IsSupported(mip->Find(u"nearest"));
    const bool mipLinear = mip && mip->IsSupported(mip->Find(u"linear"));
    const bool compressOn = compress && compress->IsSupported(compress->Find(u"on"));
    ProgramLog(u"Device capabilities:\n");
    ProgramLog(x::FormatString(u"        Maximum Anisotropy: %d\n", caps.maxAnisotropy));
    ProgramLog(std::u16string(u"        W-Buffer: ") + YesNo(caps.wBuffer) + u"\n");
    ProgramLog(std::u16string(u"        Mip Mapping: ") + YesNo(mipNearest) + u"\n");
    ProgramLog(std::u16string(u"        Trilinear Filtering: ") + YesNo(mipLinear) + u"\n");
    ProgramLog(std::u16string(u"        Texture Compression: ") + YesNo(compressOn) + u"\n");
    ProgramLog(x::FormatString(u"        Max Simultaneous Textures: %d\n", caps.maxSimultaneousTextures));
    ProgramLog(x::FormatString(u"        Vertex Shaders: %d.%d\n", caps.vertexShaderMajor, caps.vertexShaderMinor));
    ProgramLog(x::FormatString(u"        Pixel Shaders: %d.%d\n", caps.pixelShaderMajor, caps.pixelShaderMinor));
}

} // namespace zo
