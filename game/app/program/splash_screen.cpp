/*
 * Draws a wait screen in layers: the background window, the progress bar over it and, with debug
 * info on, the current step's name on top. The bar is loaded at creation and the background is
 * handed in separately; a layer that is missing is skipped.
 */
#include "game/app/program/splash_screen.h"

#include "base/xException.h"
#include "base/xObjectXml.h"
#include "engine/frame/zoProgram.h"
#include "game/app/screens/state_object.h"
#include "ui/2d/zoGlobalData.h"
#include "ui/uiFindChildAs.h"

namespace g {

namespace {

constexpr int32_t kMaxDots = 3;
constexpr float kStepNameScale = 0.6f;

x::ContextPtr<SplashScreen> g_Splash;

} // namespace

SplashScreen* GetSplashScreen() { return g_Splash.Get(); }

void SplashScreen::OnCreated()
{
    try {
        x::H<x::ManipulatedObject> loaded = x::LoadObject(kProgressFile);
        progress_ = x::DynamicCast<ui::GfxProgress>(loaded.GetPtr());
    } catch (const x::Exception& e) {
        zo::ProgramLog(u"^1" + std::u16string(kProgressFile) + u": " + e.GetText() + u"\n", false);
    }
}

void SplashScreen::SetBackground(ui::Window* background)
{
    background_ = background;
    waitLabel_ = ui::FindChildAs<ui::GfxLabel>(background, kWaitLabelId);
}

void SplashScreen::OnRenderMenu()
{
    if (waitLabel_) {
        // Advances once per drawn frame, not by time: 2 becomes 3, then 3 wraps to 0 and the dots
        // vanish.
        dots_ = dots_ == kMaxDots ? 0 : dots_ + 1;
        waitLabel_->SetText(Lookup(u"UI.Menu.Start.TextWait") + std::u16string(size_t(dots_), u'.'));
    }
    // Both updates write here and nothing reads it, so their events have no effect.
    ui::EventList ignored;
    if (const x::H<ui::Window> background = background_) {
        background->Update(ignored);
        background->Render(0);
    }
    if (const x::H<ui::GfxProgress> progress = progress_) {
        progress->SetValue(GetProgress());
        progress->Update(ignored);
        progress->Render(0);
    }
    const zo::Program* program = zo::GetProgram();
    zo::GlobalData* global = zo::g_GlobalData.Get();
    if (program && program->debugInfo && global && global->consoleFont) {
        zo::Font& font = *global->consoleFont;
        const x::Color4_<float> colour = font.GetTextColor();
        font.SetTextColor({0, 0, 0, 1});
        font.DrawText(0, 0, GetStepName().c_str(), kStepNameScale);
        // The font is shared, so its earlier colour is put back for other users.
        font.SetTextColor(colour);
    }
}

} // namespace g
