#pragma once
#include "base/xEvent.h"
#include "base/xSmartPtr.h"
#include "engine/frame/zoResource.h"
#include "script/console/zoDisplayModes.h"
#include "script/console/zoStringEnumVar.h"
#include "ui/uiGfxDialog.h"

#include <cstdint>
#include <memory>

namespace ui {
class Button;
}

namespace g {

class GProgressCtrl;

// The table screen's options: display mode, texture detail, room population, camera and
// aiming aid as lists, brightness, contrast, gamma, volume and mouse speed as sliders.
// The sliders act at once; the lists count with OK, and a new display mode or texture
// detail waits for the start of the next frame, where the device is reset under the
// loading screen, never inside the dialog's own event handling.
class OptionsDialog {
public:
    static constexpr char16_t kLayout[] = u"ui\\OptionsDlg.xml";
    static constexpr char16_t kReloadTiming[] = u"reload";

    // The layout's controls.
    static constexpr int32_t kDisplayModeList = 1600;
    static constexpr int32_t kTextureDetailList = 1601;
    static constexpr int32_t kPopulationList = 1602;
    static constexpr int32_t kCameraList = 1603;
    static constexpr int32_t kAimList = 1604;
    static constexpr int32_t kBrightnessSlider = 54;
    static constexpr int32_t kContrastSlider = 55;
    static constexpr int32_t kGammaSlider = 56;
    static constexpr int32_t kVolumeSlider = 57;
    static constexpr int32_t kMouseSlider = 58;
    static constexpr int32_t kNextModeButton = 13;
    static constexpr int32_t kPreviousModeButton = 14;

    // The sliders' ranges, 0 to 1 on the bar.
    static constexpr float kBrightnessMin = -40000, kBrightnessMax = 40000;
    static constexpr float kContrastMax = 1000;
    static constexpr float kGammaMax = 10;

    // A layout that is missing or whose root is no dialog leaves the options unable to
    // show; the error is logged.
    OptionsDialog();
    ~OptionsDialog();
    OptionsDialog(const OptionsDialog&) = delete;
    OptionsDialog& operator=(const OptionsDialog&) = delete;

    // Modal over the HUD, at the layout's place, with the current values.
    void Show();
    // The live sliders, while the dialog is the HUD's open modal window.
    void Update();
    // The change OK left for this frame; true when one was carried out.
    bool ApplyPending();

    // What the dialog's buttons do.
    void Ok();
    void Cancel();

    ui::GfxDialog* GetDialog() const { return dialog_.GetPtr(); }
    zo::DisplayModes* GetDisplayModes() const { return displayModes_.GetPtr(); }
    zo::StringEnumVar* GetCameraMode() const { return cameraMode_.GetPtr(); }
    bool IsChangePending() const { return changePending_; }
    bool AreTexturesChanged() const { return texturesChanged_; }

    // The bar's place for a value and the value for a place, 0 to 1; a value the bar
    // cannot show sits at the nearer end.
    static float BrightnessToSlider(double v);
    static double SliderToBrightness(float s);
    static float ContrastToSlider(double v);
    static double SliderToContrast(float s);
    static float GammaToSlider(double v);
    static double SliderToGamma(float s);
    static float MouseToSlider(double v);
    static double SliderToMouse(float s);

private:
    void OnOk(ui::GfxDialog*) { Ok(); }
    void OnCancel(ui::GfxDialog*) { Cancel(); }
    void OnNextMode(ui::Button*);
    void OnPreviousMode(ui::Button*);
    void Bind(int32_t listId, zo::StringEnumVar* variable);
    GProgressCtrl* Slider(int32_t id) const;
    void SetSlider(int32_t id, float s);
    // A live slider: when the bar left the value's place, the value follows the bar.
    void Follow(int32_t id, double& last, float (*toSlider)(double), double (*fromSlider)(float),
                const char16_t* variable);
    void StoreDisplaySettings();

    x::H<ui::GfxDialog> dialog_;
    x::H<zo::DisplayModes> displayModes_;
    x::H<zo::StringEnumVar> cameraMode_;
    double brightness_ = 0, contrast_ = 0, gamma_ = 0, volume_ = 0, mouseSensitivity_ = 0;
    int32_t displayModeIndex_ = 0, textureDetailIndex_ = 0, populationIndex_ = 0, aimIndex_ = 0;
    bool changePending_ = false;
    bool texturesChanged_ = false;
};

// Releases or reloads every texture that follows the player's quality settings; the
// interface's own images, made with the settings off, are left alone.
class TextureLoader : public x::Enumerator<zo::BaseResource> {
public:
    enum Mode { kRelease, kReload };
    explicit TextureLoader(Mode mode) : mode_(mode) {}
    void Visit(zo::BaseResource* resource) override;

private:
    Mode mode_;
};

// The table screen's options: the game state makes them and lets them go.
extern std::unique_ptr<OptionsDialog> g_OptionsDialog;

// The opener that the game state installs for the referee's menu and the HUD.
void ShowOptionsDialog();

} // namespace g
