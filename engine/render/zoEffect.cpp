/*
 * Loads a D3DX effect file, chooses the techniques this device can run, and drives their passes
 * while drawing. Loading compiles the file, sorts usable techniques into a table with three
 * complexity slots per technique type, fills the gaps from neighbouring slots and then builds the
 * parameter objects. Drawing goes through Begin, NextPass until it answers false, and End, all of
 * which work on the current technique set by SetTechnique. Most D3DX results are only recorded
 * through SetLastDXResult, while loading failures are thrown.
 */
#include "engine/render/zoEffect.h"

#include "base/xException.h"
#include "base/xPackManager.h"
#include "base/xPath.h"
#include "base/xStr.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoGfxDeviceState.h"
#include "engine/devices/zoSceneHooks.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoProgram.h"
#include "engine/frame/zoResourceLoader.h"
#include "engine/render/zoEffectManager.h"
#include "engine/render/zoEffectPartFactory.h"
#include "script/console/zoEnvironment.h"

#include <algorithm>

namespace zo {

namespace {

constexpr int32_t kTechniqueAttempts = 5;
constexpr uint32_t kNoPixelShaders = 0xFFFF0000;    // ps 0.0
constexpr uint32_t kNoVertexShaders = 0xFFFE0000;   // vs 0.0
constexpr char kEffectSource[] = "zoEffect";

// Every effect file sees this one macro, defined as nothing.
const pf::D3DXMACRO kMacros[] = {{"Zorvane", ""}, {nullptr, nullptr}};

// One settings object is built at the first call and shared by all later loads.
const x::H<x::ResourceTypeSettings>& EffectSettings()
{
    static const x::H<x::ResourceTypeSettings> settings = [] {
        x::H<x::ResourceTypeSettings> made(new x::ResourceTypeSettings);
        made->AddFolder(u"effects\\pipeline\\");
        made->AddFolder(u"effects\\");
        made->AddExtension(u"fx");
        made->AddExtension(u"fxh");
        return made;
    }();
    return settings;
}

// The pack manager searches the effects' folders while it lives.
class ScopedEffectSettings {
public:
    ScopedEffectSettings()
    {
        if (x::g_PackManager)
            x::g_PackManager->SetResourceTypeSettings(EffectSettings());
    }
    // Runs on a throw from the load as well, so a failed effect does not leave the effects'
    // folders in force. It sets null and not the former settings, so these scopes are not meant to
    // nest.
    ~ScopedEffectSettings()
    {
        if (x::g_PackManager)
            x::g_PackManager->SetResourceTypeSettings(nullptr);
    }
    ScopedEffectSettings(const ScopedEffectSettings&) = delete;
    ScopedEffectSettings& operator=(const ScopedEffectSettings&) = delete;
};

// The compiler's text (ANSI, up to its first zero), and the buffer released.
std::u16string TakeText(pf::ID3DXBuffer* buffer)
{
    if (!buffer)
        return {};
    const char* bytes = static_cast<const char*>(buffer->GetBufferPointer());
    // Without bytes the size is 0, which makes the search below cover an empty range and the text
    // come out empty.
    const uint32_t size = bytes ? buffer->GetBufferSize() : 0;
    std::string text(bytes, std::find(bytes, bytes + size, '\0'));
    buffer->Release();
    return x::ToWide(text.c_str());
}

void SetSoftwareVertexProcessing(bool on)
{
    if (GfxDevice* device = GetGfxDevice())
        SetLastDXResult(device->GetInterface()->SetSoftwareVertexProcessing(on ? 1 : 0));
}

// An unset variable reads as empty text and so does not count as off.
bool IsOff(Environment* environment, const char16_t* name)
{
    return environment->Text(name).value_or(u"") == u"off";
}

} // namespace

// Gives the annotation only when it exists with exactly the wanted type, and null otherwise. A
// complexity written as a float, for example, is passed over when an int is asked for, and the
// caller keeps its default.
pf::D3DXHANDLE TypedAnnotation(pf::ID3DXEffect* fx, pf::D3DXHANDLE object, const char* name, pf::D3DXPARAMETER_TYPE type)
{
    const pf::D3DXHANDLE annotation = fx->GetAnnotationByName(object, name);
    pf::D3DXPARAMETER_DESC description{};
    if (!annotation || fx->GetParameterDesc(annotation, &description) < 0 || description.Type != type)
        return nullptr;
    return annotation;
}

Effect::Effect() = default;

Effect::~Effect()
{
    // An index is handed back only if one was taken, and only while the manager still exists.
    if (orderIndex_ != -1)
        if (EffectManager* manager = GetEffectManager())
            manager->ReleaseOrderIndex(this);
    defaultTechnique_ = nullptr;
    currentTechnique_ = nullptr;
    techniques_.clear();
    fileName_.clear();
    effectParameters_.clear();
    materialParameters_.clear();
    // The registration goes with the resource base, then the interface with its holder.
}

void Effect::Load(const char16_t* name)
{
    const std::u16string text = name ? name : u"";
    ScopedEffectSettings settings;
    LoadFromFile(text);
}

void Effect::LoadFromFile(const std::u16string& name)
{
    ProgramLog(u"Loading " + name + u"\n");
    ReleaseInterface();
    Compile(name);
    if (!GetInterface())
        return;
    Resource::Load(name.c_str());
    fileName_ = x::file::GetFileName(name);
    // Taken once for the object's life: a reload finds the index already set and keeps it.
    if (orderIndex_ == -1)
        if (EffectManager* manager = GetEffectManager())
            orderIndex_ = manager->GetOrderIndex(this);

    // A file without a single technique (one cut short, say) is the file's fault: no
    // device could run it, and the player is told which file it is.
    pf::D3DXEFFECT_DESC description{};
    if (pf::SUCCEEDED(GetInterface()->GetDesc(&description)) && description.Techniques == 0)
        throw x::Exception(u"Effect - no technique in file \"" + name + u"\"", 1, true);
    bool found = false;
    // Validation can fail merely because the device is lost, so the search is tried up to five
    // times, with the device restored and the program pumped in between when a reset is needed.
    // The fifth failure skips the restore and goes on to the error below.
    for (int32_t attempt = 1; attempt <= kTechniqueAttempts && !found; ++attempt) {
        found = FindTechniques();
        if (found || attempt == kTechniqueAttempts)
            continue;
        GfxDevice* device = GetGfxDevice();
        if (device && device->IsResetNeeded()) {
            ProgramLog(u"Device lost. Trying again.\n");
            device->RestoreIfLost();
            if (Program* program = GetProgram())
                program->Pump(false);
        }
    }
    if (!found) {
        if (Program* program = GetProgram())
            program->ReportError(u"Error: no valid technique found (" + GetName() + u")", false);
        throw x::Exception(u"Failed to load effect. Perhaps your videocard doesn't meet minimum system requirements",
                           1, true);
    }
    // The gaps are filled first, so that the lookup of Default can find a substitute when its own
    // slot had no usable technique.
    FillMissingTechniques();
    defaultTechnique_ = GetTechnique(u"Default");
    SetTechnique(defaultTechnique_.GetPtr());
    CreateParameters();
}

void Effect::Compile(const std::u16string& name)
{
    // Names come from data files: one that leaves the data roots is refused (logged).
    if (!x::file::CheckDataName(name))
        throw x::LightException(u"Failed to open file " + name);
    GfxDevice* gfx = GetGfxDevice();
    pf::IDirect3DDevice9* device = gfx ? gfx->GetInterface() : nullptr;
    EffectManager* manager = GetEffectManager();
    pf::ID3DXInclude* include = manager ? manager->GetInclude() : nullptr;
    pf::ID3DXEffectPool* pool = manager ? manager->GetEffectPool() : nullptr;

    Environment* environment = GetEnvironment();
    const std::u16string fileName = x::file::GetFileName(name);
    // Compared with the bare file name: for effects\water.fx the variable must read water.fx. The
    // debug path compiles straight from the file, unoptimised and with debug information, while
    // the usual path reads the bytes first and compiles them from memory.
    const bool debug = environment && !fileName.empty() && environment->Text(u"gfx:debugEffects") == fileName;
    pf::ID3DXEffect* fx = nullptr;
    pf::ID3DXBuffer* errors = nullptr;
    pf::HResult hr;
    if (debug) {
        hr = pf::D3DXCreateEffectFromFileW(device, name.c_str(), kMacros, include,
                                           pf::D3DXSHADER_DEBUG | pf::D3DXSHADER_SKIPOPTIMIZATION, pool, &fx, &errors);
    } else {
        std::vector<uint8_t> bytes = ReadWholeFile(name);
        hr = pf::D3DXCreateEffect(device, bytes.data(), uint32_t(bytes.size()), kMacros, include, 0, pool, &fx,
                                  &errors);
    }
    SetLastDXResult(hr);
    const bool failed = pf::FAILED(hr) || !fx;
    if (failed && fx) {
        fx->Release();
        fx = nullptr;
    }
    // The interface is handed over and the message buffer released before anything is thrown, so
    // neither leaks. After a failure the pointer adopted here is null.
    Adopt(fx);
    const std::u16string text = TakeText(errors);
    const std::u16string quoted = u"\"" + name + u"\"";
    // The compiler's text means a warning when the effect was created, which is logged, and the
    // reason for the failure otherwise, which goes into the exception.
    if (!text.empty()) {
        if (failed)
            throw DXException(u"Effect - failed to load file " + quoted + u"\n" + text, hr);
        ProgramLog(u"^1Effect - warning in file " + quoted + u"\n" + text + u"\n");
    } else if (failed) {
        throw DXException(u"Effect - failed to load file " + quoted, hr);
    }
}

// Fills the table with the techniques that can run and answers whether this call stored at least
// one. The entries are worked out before any technique is tested, so highestIndex_ also counts
// techniques that turn out unusable, and their slots can be given a substitute later.
bool Effect::FindTechniques()
{
    highestIndex_ = 0;
    pf::ID3DXEffect* fx = GetInterface();
    pf::D3DXEFFECT_DESC description{};
    if (pf::FAILED(fx->GetDesc(&description)))
        return false;
    std::vector<FoundTechnique> found;
    for (uint32_t i = 0; i < description.Techniques; ++i) {
        const pf::D3DXHANDLE handle = fx->GetTechnique(i);
        found.push_back({handle, GetTechniqueIndex(handle)});
    }
    int32_t stored = 0;
    // The first technique in the file that fits an entry keeps it. When vertex shader emulation is
    // switched off, the first sweep takes only what the hardware runs and the second lets emulated
    // techniques into entries still empty. Otherwise emulation is already allowed in the first
    // sweep.
    for (int32_t sweep = 0; sweep < 2; ++sweep) {
        for (const FoundTechnique& technique : found) {
            if (!technique.entry)
                continue;
            const uint32_t entry = *technique.entry;
            if (entry < techniques_.size() && techniques_[entry])
                continue;
            bool software = false;
            if (!IsTechniqueUsable(technique.handle, sweep, software))
                continue;
            SetLastDXResult(fx->SetTechnique(technique.handle));
            x::H<EffectTechnique> made(new EffectTechnique(this, technique.handle, int32_t(entry), software));
            // Grows to at least double the size to save on repeated resizing: entry 4 in a table
            // of 4 gives max(5, 8) = 8. The spare slots stay null, and tableSize_ holds the size
            // that counts.
            if (entry >= techniques_.size())
                techniques_.resize(std::max<size_t>(entry + 1, techniques_.size() * 2));
            techniques_[entry] = made;
            ++stored;
        }
    }
    // Rounds the number of entries up to whole groups of three: a highest index of 4 gives 7 / 3 *
    // 3 = 6, and an index of 6 gives 9.
    tableSize_ = (highestIndex_ + 3) / 3 * 3;
    return stored > 0;
}

// Turns a technique's annotations into its table entry. Without them it counts as type Default
// with complexity 0, and there is no entry when there is no manager or the manager gives none.
std::optional<uint32_t> Effect::GetTechniqueIndex(pf::D3DXHANDLE technique)
{
    pf::ID3DXEffect* fx = GetInterface();
    std::u16string typeName = u"Default";
    int32_t complexity = 0;
    // Both spellings are read in turn, so the capitalised one wins if a technique carries both.
    for (const char* key : {"complexity", "Complexity"})
        if (const pf::D3DXHANDLE annotation = TypedAnnotation(fx, technique, key, pf::D3DXPT_INT))
            fx->GetInt(annotation, &complexity);
    if (const pf::D3DXHANDLE annotation = TypedAnnotation(fx, technique, "Type", pf::D3DXPT_STRING)) {
        const char* text = nullptr;
        if (fx->GetString(annotation, &text) >= 0 && text)
            typeName = x::ToWide(text);
    }
    EffectManager* manager = GetEffectManager();
    // A negative complexity is as far above 2 as the unsigned word says.
    const std::optional<uint32_t> entry = manager ? manager->GetTechniqueIndex(typeName, uint32_t(complexity))
                                                  : std::nullopt;
    if (entry)
        highestIndex_ = std::max(highestIndex_, *entry);
    return entry;
}

// Answers whether a technique can run here, and reports through the last parameter whether it
// needs software vertex processing. It checks the Ignore annotation, then each pass's shader
// versions, and leaves the final word to D3DX validation.
bool Effect::IsTechniqueUsable(pf::D3DXHANDLE technique, int32_t sweep, bool& needsSoftwareVertexProcessing)
{
    pf::ID3DXEffect* fx = GetInterface();
    needsSoftwareVertexProcessing = false;
    GfxDevice* device = GetGfxDevice();
    // The limits start from the device's capabilities and can only be lowered, by the console
    // variables or by the manager's maximum. Without a device they start at version 0.0, which
    // leaves room only for passes without shaders.
    uint32_t vsLimit = device ? device->caps.VertexShaderVersion : kNoVertexShaders;
    uint32_t psLimit = device ? device->caps.PixelShaderVersion : kNoPixelShaders;
    bool softwareAllowed = true;
    if (Environment* environment = GetEnvironment()) {
        if (IsOff(environment, u"gfx:pixelShaders"))
            psLimit = kNoPixelShaders;
        if (IsOff(environment, u"gfx:vertexShaders"))
            vsLimit = kNoVertexShaders;
        if (EffectManager* manager = GetEffectManager()) {
            psLimit = std::min(psLimit, manager->GetMaxPixelShaderVersion());
            vsLimit = std::min(vsLimit, manager->GetMaxVertexShaderVersion());
        }
        if (sweep == 0 && IsOff(environment, u"gfx:vertexShadersEmulation"))
            softwareAllowed = false;
    }

    pf::D3DXTECHNIQUE_DESC description{};
    if (pf::FAILED(fx->GetTechniqueDesc(technique, &description)))
        return false;
    const std::u16string name = x::ToWide(description.Name);
    ProgramLog(u"Trying (Effect = " + GetName() + u", Technique = " + name + u")\n");

    if (const pf::D3DXHANDLE ignore = TypedAnnotation(fx, technique, "Ignore", pf::D3DXPT_BOOL)) {
        int32_t value = 0;
        if (fx->GetBool(ignore, &value) >= 0 && value)
            return false;
    }
    for (uint32_t i = 0; i < description.Passes; ++i) {
        pf::D3DXPASS_DESC pass{};
        const pf::D3DXHANDLE handle = fx->GetPass(technique, i);
        if (!handle || pf::FAILED(fx->GetPassDesc(handle, &pass))) {
            ProgramLog(u"Failed to get pass desc\n");
            return false;
        }
        // Version words compare as plain numbers within one shader kind: vs 2.0 is 0xFFFE0200 and
        // exceeds vs 1.1, 0xFFFE0101. A pass without a shader gives 0 and passes any limit.
        const uint32_t vs = pf::D3DXGetShaderVersion(pass.pVertexShaderFunction);
        const uint32_t ps = pf::D3DXGetShaderVersion(pass.pPixelShaderFunction);
        if (vs > vsLimit)
            needsSoftwareVertexProcessing = true;
        // A vertex shader above the limit can still run in software if that is allowed, but a
        // pixel shader above its limit rules the technique out. One such pass is enough to refuse
        // the whole technique.
        if ((vs > vsLimit && !softwareAllowed) || ps > psLimit) {
            ProgramLog(u"Shaders version too high\n");
            return false;
        }
    }
    // Validation depends on the device's current mode, so the technique is checked in the mode
    // Begin will use for it. The mode is switched back before the result is looked at, so that
    // failure restores it too.
    if (needsSoftwareVertexProcessing)
        SetSoftwareVertexProcessing(true);
    const pf::HResult hr = fx->ValidateTechnique(technique);
    SetLastDXResult(hr);
    if (needsSoftwareVertexProcessing)
        SetSoftwareVertexProcessing(false);
    if (pf::SUCCEEDED(hr))
        return true;
    // The exception is raised and caught on the spot to obtain its text for the log, and does not
    // leave the method. The details are logged only when there is a debug panel.
    try {
        throw DXException(u"Failed to validate technique (Effect = " + GetName() + u", Technique = " + name + u")", hr);
    } catch (const DXException& e) {
        if (GetDebugPanel())
            ProgramLog(u"^3" + e.GetText() + u"\n");
    }
    ProgramLog(u"Can't validate\n");
    return false;
}

// Gives each empty slot the nearest technique of the same type, looking at lower complexities
// before higher ones. If only complexity 1 is present, slots 0 and 2 both share it; with 0 and 2
// present, slot 1 takes 0. A type with no technique at all keeps null slots, and each of them is
// logged.
void Effect::FillMissingTechniques()
{
    if (techniques_.size() < tableSize_)
        techniques_.resize(tableSize_);
    EffectManager* manager = GetEffectManager();
    for (uint32_t type = 0; type < tableSize_ / 3; ++type) {
        const uint32_t base = type * 3;
        for (uint32_t c = 0; c < 3; ++c) {
            if (techniques_[base + c])
                continue;
            x::H<EffectTechnique> nearest;
            for (int32_t down = int32_t(c) - 1; down >= 0 && !nearest; --down)
                nearest = techniques_[base + uint32_t(down)];
            for (uint32_t up = c + 1; up < 3 && !nearest; ++up)
                nearest = techniques_[base + up];
            if (nearest)
                techniques_[base + c] = nearest;
            else
                ProgramLog(u"^1Missing technique (Effect = " + GetName() + u", TechniqueType = " +
                    (manager ? manager->GetTechniqueTypeName(type) : std::u16string()) + u")\n");
        }
    }
}

// Rebuilds the parameter objects from the compiled effect, dropping those of an earlier load.
// Parameters for which the factories make nothing are skipped.
void Effect::CreateParameters()
{
    EffectPartFactoryGroup<EffectParam>* factories = GetEffectParamFactories();
    if (!factories)
        return;
    effectParameters_.clear();
    materialParameters_.clear();
    pf::ID3DXEffect* fx = GetInterface();
    pf::D3DXEFFECT_DESC description{};
    if (pf::FAILED(fx->GetDesc(&description)))
        return;
    for (uint32_t i = 0; i < description.Parameters; ++i) {
        const pf::D3DXHANDLE handle = fx->GetParameter(nullptr, i);
        pf::D3DXPARAMETER_DESC parameter{};
        if (!handle || pf::FAILED(fx->GetParameterDesc(handle, &parameter)))
            continue;
        x::H<EffectParam> made(factories->Create(this, handle, parameter));
        if (!made)
            continue;
        // The scope decides the list a parameter joins: those of Effect scope are applied together
        // by ApplyParameters, and the rest gather in materialParameters_.
        if (const pf::D3DXHANDLE scope = TypedAnnotation(fx, handle, "Scope", pf::D3DXPT_STRING)) {
            const std::u16string text = GetString(scope);
            if (!made->SetScopeByName(text))
                ProgramLog(u"^3'" + text + u"': invalid scope\n");
        }
        (made->GetScope() == EffectParamScope::Effect ? effectParameters_ : materialParameters_).push_back(made);
    }
}

// D3DX effects hold device resources that have to be let go before the device is reset, and
// RestoreDeviceObjects takes them up again after the reset.
void Effect::ReleaseDeviceObjects()
{
    if (pf::ID3DXEffect* fx = GetInterface())
        SetLastDXResult(fx->OnLostDevice());
}

void Effect::RestoreDeviceObjects()
{
    if (pf::ID3DXEffect* fx = GetInterface())
        SetLastDXResult(fx->OnResetDevice());
}

void Effect::Begin(bool applyParameters)
{
    pf::ID3DXEffect* fx = GetInterface();
    if (!fx)
        return;
    // Applied before the first pass opens, so that the pass picks the values up without a
    // CommitChanges.
    if (applyParameters)
        ApplyParameters();
    // With flags of 0, D3DX saves the device state here and restores it in End.
    SetLastDXResult(fx->Begin(nullptr, 0));
    active_ = true;
    // Rewinds the technique's script, so NextPass starts again from its first pass.
    if (currentTechnique_ && currentTechnique_->script)
        currentTechnique_->script->Reset();
    // Software mode lasts for all passes of the technique until End switches it off, so the
    // current technique should stay the same in between.
    if (currentTechnique_ && currentTechnique_->needsSoftwareVertexProcessing)
        SetSoftwareVertexProcessing(true);
}

bool Effect::NextPass()
{
    if (!currentTechnique_ || !currentTechnique_->script)
        return false;
    // A pass that BeginPass declines, for instance because its condition fails, is skipped and the
    // script is asked for the next one. The value -1 marks the script's end.
    for (;;) {
        const int32_t pass = currentTechnique_->script->NextPass();
        if (pass == -1)
            return false;
        if (BeginPass(pass))
            return true;
    }
}

void Effect::EndCurrentPass()
{
    // A currentPass of -1 means no pass is open, so a second call does nothing. That lets both
    // BeginPass and End call this without checking first.
    if (currentTechnique_ && currentTechnique_->currentPass != -1) {
        currentTechnique_->currentPass = -1;
        if (pf::ID3DXEffect* fx = GetInterface())
            SetLastDXResult(fx->EndPass());
    }
}

// Opens one pass and answers false if it is not to be drawn. The previous pass is closed before
// the condition is tested, so it is over even when the new one is declined.
bool Effect::BeginPass(int32_t index)
{
    pf::ID3DXEffect* fx = GetInterface();
    if (!fx || !currentTechnique_)
        return false;
    EndCurrentPass();
    EffectTechnique& technique = *currentTechnique_;
    // Conditions and scripts are matched to passes by index, and a pass beyond the end of either
    // list has none. The script runs ahead of the D3DX call, while no pass is open.
    if (index >= 0 && size_t(index) < technique.passConditions.size() && !technique.passConditions[size_t(index)].Test())
        return false;
    if (index >= 0 && size_t(index) < technique.passScripts.size() && technique.passScripts[size_t(index)])
        technique.passScripts[size_t(index)]->RunAll();
    technique.currentPass = index;
    SetLastDXResult(fx->BeginPass(uint32_t(index)));
    // The pass binds its own textures and buffers behind the device's caches.
    if (GfxDevice* device = GetGfxDevice())
        device->InvalidateBindingCaches();
    return true;
}

void Effect::End()
{
    // D3DX expects the open pass to be closed before the effect itself is ended.
    EndCurrentPass();
    if (pf::ID3DXEffect* fx = GetInterface())
        SetLastDXResult(fx->End());
    if (currentTechnique_ && currentTechnique_->needsSoftwareVertexProcessing)
        SetSoftwareVertexProcessing(false);
    active_ = false;
}

// Needed when parameters change while a pass is open, since D3DX does not send such changes to the
// device by itself. Without an interface the answer is D3DERR_INVALIDCALL.
pf::HResult Effect::CommitChanges()
{
    pf::ID3DXEffect* fx = GetInterface();
    const pf::HResult hr = fx ? fx->CommitChanges() : pf::D3DERR_INVALIDCALL;
    SetLastDXResult(hr);
    if (GfxDevice* device = GetGfxDevice())
        device->InvalidateBindingCaches();
    return hr;
}

void Effect::ApplyParameters()
{
    for (const x::H<EffectParam>& parameter : effectParameters_)
        parameter->Apply();
}

void Effect::SetTechnique(EffectTechnique* technique)
{
    currentTechnique_ = technique;
    // Null only clears the choice on this side: the index goes to 0 and the D3DX interface keeps
    // the technique it had.
    if (!technique) {
        currentTechniqueIndex_ = 0;
        return;
    }
    currentTechniqueIndex_ = technique->tableIndex;
    if (pf::ID3DXEffect* fx = GetInterface())
        SetLastDXResult(fx->SetTechnique(technique->handle));
}

EffectTechnique* Effect::GetTechnique(const std::u16string& typeName)
{
    EffectManager* manager = GetEffectManager();
    // Asks for complexity 2, the highest of the three slots. A file that offers only simpler
    // techniques still answers here, because FillMissingTechniques has put the nearest one in that
    // slot.
    const std::optional<uint32_t> entry = manager ? manager->GetTechniqueIndex(typeName, 2) : std::nullopt;
    if (!entry || *entry >= techniques_.size() || *entry >= tableSize_)
        return nullptr;
    return techniques_[*entry].GetPtr();
}

bool Effect::LogsRenderCalls() const
{
    Environment* environment = GetEnvironment();
    return environment && environment->IsLogRenderCallsRequested();
}

// Each typed setter: the call's label in the run log while render calls are logged, then
// the call with its result kept.
#define ZO_EFFECT_CALL(label, call)                                                                                   \
    do {                                                                                                               \
        if (LogsRenderCalls())                                                                                         \
            ProgramLog(u"" label u"\n");                                                                                      \
        pf::ID3DXEffect* fx = GetInterface();                                                                          \
        SetLastDXResult(fx ? fx->call : pf::D3DERR_INVALIDCALL);                                                       \
    } while (false)

void Effect::SetMatrix(pf::D3DXHANDLE handle, const x::Matrix4x4& matrix)
{
    const pf::D3DXMATRIX m = ToD3D(matrix);
    ZO_EFFECT_CALL("Effect::SetMatrix()", SetMatrix(handle, &m));
}

void Effect::SetMatrixTranspose(pf::D3DXHANDLE handle, const x::Matrix4x4& matrix)
{
    const pf::D3DXMATRIX m = ToD3D(matrix);
    ZO_EFFECT_CALL("Effect::SetMatrixTranspose()", SetMatrixTranspose(handle, &m));
}

x::Vector4_<float> Effect::GetVector(pf::D3DXHANDLE handle)
{
    // Zeros are the answer when there is no interface, as the call is then not made.
    pf::D3DXVECTOR4 v{0, 0, 0, 0};
    ZO_EFFECT_CALL("Effect::GetVector()", GetVector(handle, &v));
    return {v.x, v.y, v.z, v.w};
}

void Effect::SetVector(pf::D3DXHANDLE handle, const x::Vector4_<float>& vector)
{
    const pf::D3DXVECTOR4 v{vector.x, vector.y, vector.z, vector.w};
    ZO_EFFECT_CALL("Effect::SetVector()", SetVector(handle, &v));
}

void Effect::SetInt(pf::D3DXHANDLE handle, int32_t value) { ZO_EFFECT_CALL("Effect::SetInt()", SetInt(handle, value)); }

void Effect::SetFloat(pf::D3DXHANDLE handle, float value)
{
    ZO_EFFECT_CALL("Effect::SetFloat()", SetFloat(handle, value));
}

void Effect::SetTexture(pf::D3DXHANDLE handle, pf::IDirect3DBaseTexture9* texture)
{
    ZO_EFFECT_CALL("Effect::SetTexture()", SetTexture(handle, texture));
}

#undef ZO_EFFECT_CALL

// The verifying readers keep the places their errors have always named.
pf::D3DXTECHNIQUE_DESC Effect::GetTechniqueDesc(pf::D3DXHANDLE technique)
{
    pf::D3DXTECHNIQUE_DESC description{};
    pf::ID3DXEffect* fx = GetInterface();
    VerifyDX(fx ? fx->GetTechniqueDesc(technique, &description) : pf::D3DERR_INVALIDCALL, kEffectSource, 506);
    return description;
}

pf::D3DXPARAMETER_DESC Effect::GetParameterDesc(pf::D3DXHANDLE handle)
{
    pf::D3DXPARAMETER_DESC description{};
    pf::ID3DXEffect* fx = GetInterface();
    VerifyDX(fx ? fx->GetParameterDesc(handle, &description) : pf::D3DERR_INVALIDCALL, kEffectSource, 519);
    return description;
}

int32_t Effect::GetInt(pf::D3DXHANDLE handle)
{
    int32_t value = 0;
    pf::ID3DXEffect* fx = GetInterface();
    VerifyDX(fx ? fx->GetInt(handle, &value) : pf::D3DERR_INVALIDCALL, kEffectSource, 549);
    return value;
}

bool Effect::GetBool(pf::D3DXHANDLE handle)
{
    // D3DX passes booleans as 32-bit integers, so the value is read into one and any nonzero value
    // counts as true.
    int32_t value = 0;
    pf::ID3DXEffect* fx = GetInterface();
    VerifyDX(fx ? fx->GetBool(handle, &value) : pf::D3DERR_INVALIDCALL, kEffectSource, 557);
    return value != 0;
}

void Effect::SetBool(pf::D3DXHANDLE handle, bool value)
{
    pf::ID3DXEffect* fx = GetInterface();
    VerifyDX(fx ? fx->SetBool(handle, value ? 1 : 0) : pf::D3DERR_INVALIDCALL, kEffectSource, 564);
}

float Effect::GetFloat(pf::D3DXHANDLE handle)
{
    float value = 0;
    pf::ID3DXEffect* fx = GetInterface();
    VerifyDX(fx ? fx->GetFloat(handle, &value) : pf::D3DERR_INVALIDCALL, kEffectSource, 571);
    return value;
}

std::u16string Effect::GetString(pf::D3DXHANDLE handle)
{
    // The characters belong to the effect, so the text is converted into a string of its own
    // before it is returned.
    const char* text = nullptr;
    pf::ID3DXEffect* fx = GetInterface();
    VerifyDX(fx ? fx->GetString(handle, &text) : pf::D3DERR_INVALIDCALL, kEffectSource, 579);
    return x::ToWide(text);
}

void LoadEffect(x::H<Effect>& handle, const std::u16string& name, bool skipLookup, bool loadWhenNotInPacks)
{
    LoadResource(handle, name, skipLookup, loadWhenNotInPacks);
}

} // namespace zo
