/*
 * Carries the options between the dialog and the engine's variables, and puts off the costly part.
 * Show notes the current values and binds the lists to their variables, so a choice already stands
 * in the variable when the dialog closes. Update moves the live sliders' values across while the
 * dialog is open. Ok compares the lists with the noted indices and marks a display or texture
 * change as pending, while Cancel puts the noted indices back. ApplyPending then does the marked
 * work: it releases resources, resets the device, loads them again and notes the settings afresh.
 */
#include "game/app/windows/options_dialog.h"

#include "base/xObjectXml.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoProgram.h"
#include "engine/frame/zoResourceControl.h"
#include "game/app/windows/dialog_parts.h"
#include "game/app/program/game_environment.h"
#include "game/app/program/splash_screen.h"
#include "game/app/screens/state_object.h"
#include "game/hud/hud_progress_ctrl.h"
#include "game/table/hud_window.h"
#include "ui/uiButton.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxCustomStringList.h"

#include <algorithm>
#include <cmath>

namespace g {

std::unique_ptr<OptionsDialog> g_OptionsDialog;

void ShowOptionsDialog()
{
    // Openers may call at any time: while no options exist the call does nothing.
    if (g_OptionsDialog)
        g_OptionsDialog->Show();
}

namespace {

constexpr char16_t kBrightness[] = u"gfx:brightness";
constexpr char16_t kContrast[] = u"gfx:contrast";
constexpr char16_t kGamma[] = u"gfx:gamma";
constexpr char16_t kSoundVolume[] = u"snd:volume";
constexpr char16_t kMouseSensitivity[] = u"mouse:sens";
constexpr char16_t kTextureDetail[] = u"gfx:texDetail";
constexpr char16_t kTracking[] = u"Tracking";
// Ok compares the camera list's value with this text, and Show counts on it being the second value
// added, index 1.
constexpr char16_t kFree[] = u"Free";

// The captions of the layout's labels, by their ids.
struct Caption {
    int32_t id;
    const char16_t* key;
};
const Caption kCaptions[] = {
    {1610, u"UI.Game.Options.TextDisplayMode"},
    {1611, u"UI.Game.Options.TextTextureDetail"},
    {1612, u"UI.Game.Options.TextRoom"},
    {1613, u"UI.Game.Options.TextCamera"},
    {1614, u"UI.Game.Options.TextAiming"},
    {1615, u"UI.Game.Options.TextBrightness"},
    {1616, u"UI.Game.Options.TextContrast"},
    {1617, u"UI.Game.Options.TextGamma"},
    {1618, u"UI.Game.Options.TextVolume"},
    {1619, u"UI.Game.Options.TextMouse"},
};

// Settings files may hold any number: the bar keeps to its ends and never takes a NaN.
float OnBar(double s)
{
    // A comparison with NaN is false, so NaN goes to 0 along with minus infinity; only plus
    // infinity goes to 1.
    if (!std::isfinite(s))
        return s > 0 ? 1.0f : 0.0f;
    // Clamped while still a double, so a huge number is cut to 1 before it is narrowed to float.
    return static_cast<float>(std::clamp(s, 0.0, 1.0));
}

template <class V>
V* Var(const char16_t* name)
{
    // Looked up by name at each call. Null means no environment or no variable found as a V, and
    // the callers have to allow for it.
    zo::Environment* environment = zo::GetEnvironment();
    return environment ? environment->FindVar<V>(name) : nullptr;
}

double Value(const char16_t* name)
{
    const x::script::RealVar* var = Var<x::script::RealVar>(name);
    // A missing variable reads as 0, which puts the brightness bar in the middle and the contrast,
    // gamma and volume bars at their low end.
    return var ? var->Get() : 0.0;
}

void SetValue(const char16_t* name, double value)
{
    if (x::script::RealVar* var = Var<x::script::RealVar>(name))
        var->Set(value);
}

// A missing variable gives 0 in Show and again in Ok, so it does not pass for a change.
int32_t IndexOf(const zo::StringEnumVar* var) { return var ? var->GetIndex() : 0; }

void SetBack(zo::StringEnumVar* var, int32_t index)
{
    // Set only on a difference, so cancelling without a choice assigns nothing.
    if (var && var->GetIndex() != index)
        var->SetIndex(index);
}

zo::StringEnumVar* AimChoice()
{
    Environment* environment = GetGameEnvironment();
    return environment ? environment->GetAimChoice() : nullptr;
}

// The population as the list shows it. Nothing chosen yet draws an empty room: going
// back to it means "Empty", since the variable cannot be unchosen again.
int32_t PopulationIndex(const zo::StringEnumVar* var)
{
    if (!var)
        return 0;
    // If the values hold no "Empty", the negative result of the search becomes index 0.
    return var->Get().empty() ? std::max(var->Find(u"Empty"), 0) : var->GetIndex();
}

} // namespace

float OptionsDialog::BrightnessToSlider(double v)
{
    // The range is 80000 wide and starts at -40000: a brightness of 0 gives 40000 / 80000 = 0.5,
    // and 20000 gives 0.75.
    return OnBar((v - kBrightnessMin) / (kBrightnessMax - kBrightnessMin));
}
double OptionsDialog::SliderToBrightness(float s)
{
    // The way back: 0.75 on the bar gives -40000 + 80000 * 0.75 = 20000.
    return kBrightnessMin + double(kBrightnessMax - kBrightnessMin) * s;
}
// A contrast of 250 sits at 0.25, and anything above 1000 stays at the right end.
float OptionsDialog::ContrastToSlider(double v) { return OnBar(v / kContrastMax); }
double OptionsDialog::SliderToContrast(float s) { return double(kContrastMax) * s; }
float OptionsDialog::GammaToSlider(double v) { return OnBar(v / kGammaMax); }
double OptionsDialog::SliderToGamma(float s) { return double(kGammaMax) * s; }
// A speed of zero or below has no logarithm: the bar shows the slowest.
float OptionsDialog::MouseToSlider(double v) { return v > 0 ? OnBar((std::log2(v) + 2) / 4) : 0.0f; }
// The bar moves the exponent from -2 to 2, so equal steps multiply the speed equally: 0 gives
// 0.25, 0.5 gives 1, 0.75 gives 2 and 1 gives 4. MouseToSlider undoes it: a speed of 2 has the
// logarithm 1, and (1 + 2) / 4 = 0.75.
double OptionsDialog::SliderToMouse(float s) { return std::exp2(4.0 * s - 2); }

OptionsDialog::OptionsDialog()
{
    // A failed load is logged and goes no further: dialog_ stays empty, and Show and Update return
    // at once on that.
    try {
        x::H<x::ManipulatedObject> loaded = x::LoadObject(kLayout);
        dialog_ = x::DynamicCast<ui::GfxDialog>(loaded.GetPtr());
        if (!dialog_)
            zo::ProgramLog(std::u16string(u"^1") + kLayout + u": its root is no dialog; no options\n", false);
    } catch (const x::Exception& e) {
        zo::ProgramLog(std::u16string(u"^1") + kLayout + u": " + e.GetText() + u"\n", false);
    }
    if (dialog_) {
        if (auto* next = ui::FindChildAs<ui::Button>(dialog_.GetPtr(), kNextModeButton))
            next->onClick.Connect(this, &OptionsDialog::OnNextMode);
        if (auto* previous = ui::FindChildAs<ui::Button>(dialog_.GetPtr(), kPreviousModeButton))
            previous->onClick.Connect(this, &OptionsDialog::OnPreviousMode);
        // Looked up a second time as a GfxButton for the caption; the click above needs only a
        // plain Button, so it works with either type.
        SetCaption(ui::FindChildAs<ui::GfxButton>(dialog_.GetPtr(), kNextModeButton),
                   Lookup(u"UI.Game.Options.BtnNextMode"));
        SetCaption(ui::FindChildAs<ui::GfxButton>(dialog_.GetPtr(), kPreviousModeButton),
                   Lookup(u"UI.Game.Options.BtnPreviousMode"));
        if (dialog_->label)
            dialog_->label->SetText(Lookup(u"UI.Game.Options.TextTitle"));
        SetCaption(dialog_->buttonOk.GetPtr(), Lookup(u"UI.MessageBox.Ok"));
        SetCaption(dialog_->buttonCancel.GetPtr(), Lookup(u"UI.MessageBox.Cancel"));
        dialog_->ShowButtons(3);
        for (const Caption& caption : kCaptions)
            SetLabel(dialog_.GetPtr(), caption.id, Lookup(caption.key));
    }
    // A list variable of the dialog's own, made even without a layout. The engine keeps a plain
    // switch for the camera, so Show and Ok translate between the two.
    cameraMode_ = new zo::StringEnumVar;
    cameraMode_->AddValue(kTracking);
    cameraMode_->AddValue(kFree);
    cameraMode_->SetIndex(0);
}

OptionsDialog::~OptionsDialog()
{
    // The HUD may hold the dialog a while longer: nothing of it may call back here.
    if (dialog_) {
        dialog_->onOk.Disconnect(this, &OptionsDialog::OnOk);
        dialog_->onCancel.Disconnect(this, &OptionsDialog::OnCancel);
        // Each handler the constructor connected is taken off by the same id; a button added there
        // needs its counterpart here.
        if (auto* next = ui::FindChildAs<ui::Button>(dialog_.GetPtr(), kNextModeButton))
            next->onClick.Disconnect(this, &OptionsDialog::OnNextMode);
        if (auto* previous = ui::FindChildAs<ui::Button>(dialog_.GetPtr(), kPreviousModeButton))
            previous->onClick.Disconnect(this, &OptionsDialog::OnPreviousMode);
    }
    cameraMode_.Reset();
    displayModes_.Reset();
    dialog_.Reset();
}

void OptionsDialog::Show()
{
    ui::Window* hud = GetHudWindow();
    if (!dialog_ || !hud)
        return;
    dialog_->ShowModal(hud, false);
    dialog_->onOk.Connect(this, &OptionsDialog::OnOk);
    dialog_->onCancel.Connect(this, &OptionsDialog::OnCancel);

    zo::Environment* environment = zo::GetEnvironment();
    // Made anew at each opening. Until the first one the handle is empty, which Ok and Cancel take
    // as nothing to do.
    displayModes_ = new zo::DisplayModes(environment ? environment->GetDevices().graphics : nullptr);
    Bind(kDisplayModeList, displayModes_.GetPtr());
    displayModeIndex_ = displayModes_->GetIndex();
    changePending_ = false;
    texturesChanged_ = false;

    zo::StringEnumVar* detail = Var<zo::StringEnumVar>(kTextureDetail);
    Bind(kTextureDetailList, detail);
    textureDetailIndex_ = IndexOf(detail);
    zo::StringEnumVar* population = Var<zo::StringEnumVar>(Environment::kSnookerEnv);
    Bind(kPopulationList, population);
    // Noted as the list shows it rather than by the bare index, since the variable may still be
    // unchosen; Cancel compares in the same way.
    populationIndex_ = PopulationIndex(population);

    brightness_ = Value(kBrightness);
    contrast_ = Value(kContrast);
    gamma_ = Value(kGamma);
    volume_ = Value(kSoundVolume);
    mouseSensitivity_ = Value(kMouseSensitivity);
    // The bars are placed from the values just noted, so Update finds no movement until the player
    // makes one.
    SetSlider(kBrightnessSlider, BrightnessToSlider(brightness_));
    SetSlider(kContrastSlider, ContrastToSlider(contrast_));
    SetSlider(kGammaSlider, GammaToSlider(gamma_));
    // The volume already runs from 0 to 1 and is only clamped.
    SetSlider(kVolumeSlider, OnBar(volume_));
    SetSlider(kMouseSlider, MouseToSlider(mouseSensitivity_));

    Bind(kCameraList, cameraMode_.GetPtr());
    const auto* freeCamera = Var<x::script::BoolVar>(Environment::kFreeCamera);
    // Read from the switch at each opening, so Cancel has no camera choice to put back.
    cameraMode_->SetIndex(freeCamera && freeCamera->Get() ? 1 : 0);

    zo::StringEnumVar* aim = AimChoice();
    aimIndex_ = IndexOf(aim);
    Bind(kAimList, aim);
}

void OptionsDialog::Update()
{
    // Outside the open dialog the bars are not read, so settings changed elsewhere are not
    // overwritten by old bar places.
    if (!dialog_ || !dialog_->IsActiveModal())
        return;
    Follow(kBrightnessSlider, brightness_, &BrightnessToSlider, &SliderToBrightness, kBrightness);
    Follow(kContrastSlider, contrast_, &ContrastToSlider, &SliderToContrast, kContrast);
    Follow(kGammaSlider, gamma_, &GammaToSlider, &SliderToGamma, kGamma);
    // Handled apart from Follow because one bar sets two variables. The comparison is with the
    // clamped value: a stored volume of 1.5 puts the bar at 1, which counts as unmoved, so the
    // setting stays until the bar is dragged.
    if (GProgressCtrl* slider = Slider(kVolumeSlider); slider && slider->value != OnBar(volume_)) {
        volume_ = slider->value;
        SetValue(kSoundVolume, volume_);
        SetValue(Environment::kMusicVolume, volume_);
    }
}

void OptionsDialog::Follow(int32_t id, double& last, float (*toSlider)(double), double (*fromSlider)(float),
                           const char16_t* variable)
{
    GProgressCtrl* slider = Slider(id);
    // Compared as places on the bar, not as values: a setting beyond the range matches its end of
    // the bar and is kept until the player moves it. With brightness at 0 the bar rests at 0.5;
    // dragged to 0.75 it differs, and 20000 is set.
    if (!slider || slider->value == toSlider(last))
        return;
    // The variable keeps to its own range; the bar's value stays the last one asked for,
    // so a bar held at the end does not set the variable again every frame.
    last = fromSlider(slider->value);
    SetValue(variable, last);
}

void OptionsDialog::Ok()
{
    if (!displayModes_)
        return;   // never shown: nothing was read to compare with
    zo::StringEnumVar* detail = Var<zo::StringEnumVar>(kTextureDetail);
    // The new index replaces the noted one, so a second Ok does not count the same choice again.
    if (const int32_t index = IndexOf(detail); index != textureDetailIndex_) {
        textureDetailIndex_ = index;
        changePending_ = true;
        // Only a new detail needs the textures released and reloaded; a new display mode raises
        // changePending_ alone.
        texturesChanged_ = true;
    }
    // Population and aim need no device reset: accepting them only moves the point that Cancel
    // goes back to.
    populationIndex_ = PopulationIndex(Var<zo::StringEnumVar>(Environment::kSnookerEnv));
    if (const int32_t index = IndexOf(displayModes_.GetPtr()); index != displayModeIndex_) {
        changePending_ = true;
        displayModeIndex_ = index;
    }
    aimIndex_ = IndexOf(AimChoice());
    // The mouse bar is read here and not in Update, so cancelling leaves the speed as it was.
    if (GProgressCtrl* slider = Slider(kMouseSlider)) {
        mouseSensitivity_ = SliderToMouse(slider->value);
        SetValue(kMouseSensitivity, mouseSensitivity_);
    }
    if (auto* freeCamera = Var<x::script::BoolVar>(Environment::kFreeCamera))
        freeCamera->Set(cameraMode_->Get() == kFree);
}

void OptionsDialog::Cancel()
{
    if (!displayModes_)
        return;
    // Only the selection goes back: the mode itself is applied in ApplyPending, which a cancelled
    // choice does not reach.
    SetBack(displayModes_.GetPtr(), displayModeIndex_);
    SetBack(Var<zo::StringEnumVar>(kTextureDetail), textureDetailIndex_);
    zo::StringEnumVar* population = Var<zo::StringEnumVar>(Environment::kSnookerEnv);
    // An unchosen variable counts as "Empty" on both sides, so it stays unchosen if the player did
    // not touch the list. After a choice, Cancel sets the index of "Empty".
    if (population && PopulationIndex(population) != populationIndex_)
        population->SetIndex(populationIndex_);
    SetBack(AimChoice(), aimIndex_);
}

bool OptionsDialog::ApplyPending()
{
    if (!changePending_)
        return false;
    // Lowered before the work starts, so an exception from below does not make the next call
    // repeat the whole change.
    changePending_ = false;
    // The chosen mode has to be in place before the device reset further down, which is to take it
    // up.
    if (displayModes_)
        displayModes_->ApplySelected();
    zo::ResourceControl* resources = zo::ResourceControl::Instance();
    // Textures that follow the quality settings are released here and loaded again after the
    // reset; both passes ask the same flag.
    if (texturesChanged_ && resources) {
        TextureLoader release(TextureLoader::kRelease);
        resources->Enumerate(release);
    }
    // Device resources are let go before the reset and restored only once it has succeeded.
    if (resources)
        resources->ReleaseDeviceResources();
    bool resetFailed = false;
    if (zo::GfxDevice* device = zo::GetGfxDevice()) {
        try {
            device->Reset();
        } catch (const x::Exception& e) {
            // The device is left waiting for a reset: its own check at the next present
            // resets it and restores every device resource. A loading screen now would
            // present on it and reset it a second time inside this call.
            zo::ProgramLog(u"^1" + e.GetText() + u"\n", false);
            resetFailed = true;
        }
    }
    {
        SplashScreen* splash = resetFailed ? nullptr : GetSplashScreen();
        zo::Program* program = zo::GetProgram();
        if (splash)
            splash->Begin(program ? program->GetAppDataFolder() + kReloadTiming : std::u16string());
        try {
            if (texturesChanged_ && resources) {
                TextureLoader reload(TextureLoader::kReload);
                resources->Enumerate(reload);
            }
            if (resources && !resetFailed)
                resources->RestoreDeviceResources();
        } catch (...) {
            // A loading screen left running would draw a frame at every file opened.
            if (splash)
                splash->Complete();
            throw;
        }
        // The normal way out closes the loading screen as well, before the settings are noted and
        // applied.
        if (splash)
            splash->Complete();
    }
    Environment* environment = GetGameEnvironment();
    if (environment)
        environment->ApplyPipelineSwitches();
    // Noted from the variables as they stand after the change, so a later Cancel goes back to what
    // is in use.
    StoreDisplaySettings();
    if (zo::Environment* engine = zo::GetEnvironment())
        engine->Apply(true);
    // Lowered only now, because both the release and the reload had to see it.
    texturesChanged_ = false;
    return true;
}

void OptionsDialog::StoreDisplaySettings()
{
    displayModeIndex_ = IndexOf(displayModes_.GetPtr());
    textureDetailIndex_ = IndexOf(Var<zo::StringEnumVar>(kTextureDetail));
    brightness_ = Value(kBrightness);
    contrast_ = Value(kContrast);
    gamma_ = Value(kGamma);
}

void OptionsDialog::OnNextMode(ui::Button*)
{
    // The buttons are connected from the constructor on, but there are no modes before the first
    // Show. The step moves the selection only; Ok decides whether it counts.
    if (displayModes_)
        displayModes_->SelectNext();
}

void OptionsDialog::OnPreviousMode(ui::Button*)
{
    if (displayModes_)
        displayModes_->SelectPrevious();
}

void OptionsDialog::Bind(int32_t listId, zo::StringEnumVar* variable)
{
    // A layout without this list is passed over. A null variable is stored as it is and leaves the
    // list bound to none.
    if (auto* list = ui::FindChildAs<ui::GfxCustomStringList>(dialog_.GetPtr(), listId))
        list->variable = variable;
}

// Null when the layout has no such slider; the callers test for it, so a bar can be left out of
// the layout.
GProgressCtrl* OptionsDialog::Slider(int32_t id) const { return ui::FindChildAs<GProgressCtrl>(dialog_.GetPtr(), id); }

void OptionsDialog::SetSlider(int32_t id, float s)
{
    if (GProgressCtrl* slider = Slider(id))
        slider->SetValue(s);
}

void TextureLoader::Visit(zo::BaseResource* resource)
{
    // The enumeration hands over resources of all kinds; those that are no textures are passed
    // over.
    auto* texture = dynamic_cast<zo::Texture*>(resource);
    if (!texture)
        return;
    const zo::Texture::Quality& quality = texture->GetQuality();
    // One of the two flags is enough to leave a texture out. The test comes before the mode is
    // looked at, so the release and the reload pick textures by the same rule.
    if (quality.skipSizeReduction || quality.skipColourDepth)
        return;
    if (mode_ == kRelease) {
        texture->ReleaseDeviceObjects();
        return;
    }
    // One texture whose file went away must not leave the others unloaded.
    try {
        texture->RestoreDeviceObjects();
    } catch (const x::Exception& e) {
        zo::ProgramLog(u"^1" + e.GetText() + u"\n", false);
    }
}

} // namespace g
