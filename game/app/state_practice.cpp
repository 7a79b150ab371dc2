#include "game/app/state_practice.h"

#include "game/app/game.h"
#include "platform/input/pfSdlInput.h"

namespace g {

PracticeTableState::PracticeTableState(Game* game)
    : StateObject(game, kStateGame), table_(std::make_unique<PracticeState>())
{
    // The message boxes show over the HUD.
    if (ui::Window* hud = table_->GetMenu())
        SetMenu(hud);
}

// The table reads its HUD, its keys and its referee itself.
void PracticeTableState::OnUpdate()
{
    GetGame().stateSwitched = false;
    table_->OnUpdate();
}

void PracticeTableState::OnRenderScene()
{
    table_->SetPracticing(GetGame().IsOfflinePractice());
    table_->OnRenderScene();
}

void PracticeTableState::OnRenderMenu() { table_->OnRenderMenu(); }

// The cue aims by the pointer's motion, which must not end at the screen's edge; the
// menus take the pointer where it is.
void PracticeTableState::OnActivate() { pf::SetRelativeMouseWanted(true); }
void PracticeTableState::OnDeactivate() { pf::SetRelativeMouseWanted(false); }

} // namespace g
