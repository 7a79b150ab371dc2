#include "game/app/state_practice.h"

#include "game/app/game.h"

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

} // namespace g
