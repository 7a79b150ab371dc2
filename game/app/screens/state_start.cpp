#include "game/app/screens/state_start.h"

#include "engine/frame/zoProgram.h"
#include "game/app/controller/game.h"
#include "game/app/program/splash_screen.h"
#include "ui/uiFindChildAs.h"

#ifdef VK_TEST_HOOKS
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>
#endif

namespace g {

namespace {

#ifdef VK_TEST_HOOKS
// The tests' way to look at the loading screen, which else shows for a moment: once the
// states are loaded it stays while the file named by VK_TEST_HOLD_LOADING exists, for a
// minute at most.
void HoldLoadingScreen(SplashScreen& splash)
{
    const char* file = std::getenv("VK_TEST_HOLD_LOADING");
    if (!file || !*file)
        return;
    constexpr auto kLongestHold = std::chrono::seconds(60);
    constexpr auto kFrameGap = std::chrono::milliseconds(50);
    const auto end = std::chrono::steady_clock::now() + kLongestHold;
    std::error_code error;
    while (std::filesystem::exists(file, error) && std::chrono::steady_clock::now() < end) {
        zo::Program* program = zo::GetProgram();
        if (program && program->quitting)
            return;
        splash.RenderFrame();
        std::this_thread::sleep_for(kFrameGap);
    }
}
#endif

} // namespace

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
    GetGame().LoadStates();
#ifdef VK_TEST_HOOKS
    if (splash)
        HoldLoadingScreen(*splash);
#endif
    if (splash)
        splash->Complete();
    OnCommand1();
}

} // namespace g
