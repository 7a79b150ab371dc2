#pragma once
#include "base/xContext.h"
#include "base/xSmartPtr.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxProgress.h"
#include "ui/uiSplashScreen.h"
#include "ui/uiWindow.h"

#include <cstdint>

namespace g {

// The game's loading screen: the start layout behind a progress bar, its waiting text
// followed by one to three dots that move on with every frame drawn.
class SplashScreen : public ui::SplashScreen {
public:
    static constexpr char16_t kProgressFile[] = u"ui\\LoadProgress.xml";
    static constexpr int32_t kWaitLabelId = 100;

    // Loads the progress bar; a missing or foreign file leaves the bar out.
    void OnCreated() override;
    // The window behind the bar and its waiting label; null drops both.
    void SetBackground(ui::Window* background);
    void OnRenderMenu() override;

    ui::Window* GetBackground() const { return background_.GetPtr(); }
    ui::GfxProgress* GetProgressBar() const { return progress_.GetPtr(); }
    ui::GfxLabel* GetWaitLabel() const { return waitLabel_.GetPtr(); }

private:
    x::H<ui::GfxProgress> progress_;
    x::H<ui::Window> background_;
    x::H<ui::GfxLabel> waitLabel_;
    int32_t dots_ = 0;
};

// The process's one loading screen, made on first use; null once released at exit.
SplashScreen* GetSplashScreen();

} // namespace g
