/*
 * Lends its layout to the loading screen as a background, loads the other states when made
 * current, then requests the login.
 */
#include "game/app/state_start.h"

#include "engine/frame/zoProgram.h"
#include "game/app/game.h"
#include "game/app/splash_screen.h"
#include "ui/uiFindChildAs.h"

namespace g {

StartState::StartState(Game* game) : StateObject(game, kStateStart)
{
    SetDrawCursor(false);
    LoadMenu(kLayout);
    if (auto* label = ui::FindChildAs<ui::GfxLabel>(GetMenu(), kWaitLabelId)) {
        label->SetText(Lookup(u"UI.Menu.Start.TextWait"));
        label->SetVisible(showWaitText_);
    }
    if (SplashScreen* splash = GetSplashScreen())
        splash->SetBackground(GetMenu());
}

// The loading screen outlives the states: it must not keep drawing a layout whose
// textures go with the device.
StartState::~StartState()
{
    // A background that is no longer this menu belongs to someone else and stays.
    if (SplashScreen* splash = GetSplashScreen(); splash && splash->GetBackground() == GetMenu())
        splash->SetBackground(nullptr);
}

int32_t StartState::OnCommand1()
{
    GoTo(kStateLogin);
    return -1;
}

int32_t StartState::OnCommand2()
{
    ConfirmExit();
    return -1;
}

void StartState::OnActivate()
{
    SplashScreen* splash = GetSplashScreen();
    zo::Program* program = zo::GetProgram();
    if (splash)
        splash->Begin(program ? program->GetAppDataFolder() + kTimingName : u"");
    // The loading runs inside this call, between Begin and Complete, and goes ahead without a
    // loading screen too.
    GetGame().LoadStates();
    if (splash)
        splash->Complete();
    // Goes on by the same path as command 1, once the states are loaded.
    OnCommand1();
}

} // namespace g
