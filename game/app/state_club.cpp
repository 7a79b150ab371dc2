/*
 * Keeps the club menu's keyboard focus across a panel, through a remember and restore pair that
 * shares rememberedFocus_, and passes table joins to the controller.
 */
#include "game/app/state_club.h"

#include "game/app/game.h"

namespace g {

namespace {

// The child of `parent` that holds the keyboard focus or contains the window that does.
ui::Window* ChildOnFocusPath(const ui::Window* parent)
{
    if (!ui::FocusWindow)
        return nullptr;
    for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
        ui::Window* child = parent->GetChild(i);
        if (child && (ui::FocusWindow == child || ui::FocusWindow->HasAncestor(child)))
            return child;
    }
    return nullptr;
}

} // namespace

ClubState::ClubState(Game* game) : StateObject(game, kStateClub) {}

ClubState::~ClubState() = default;

void ClubState::RememberMenuFocus()
{
    ui::Window* first = GetMenu() ? GetMenu()->GetFirstChild() : nullptr;
    // Kept is the direct child on the focus path, not the focused window deeper inside it.
    rememberedFocus_ = first ? ChildOnFocusPath(first) : nullptr;
}

void ClubState::RestoreMenuFocus()
{
    ui::Window* first = GetMenu() ? GetMenu()->GetFirstChild() : nullptr;
    // A focus already inside the first child is left alone; with nothing remembered, the first
    // child itself takes it.
    if (first && !ChildOnFocusPath(first)) {
        if (ui::Window* remembered = rememberedFocus_.Get())
            remembered->SetFocus();
        else
            first->SetFocus();
    }
    // Dropped in either case, so an old choice cannot steer a later restore.
    rememberedFocus_ = nullptr;
}

void ClubState::JoinTable(int32_t table, int32_t team, int32_t player)
{
    if (HasGame())
        GetGame().SendJoinGame(table, team, player);
}

} // namespace g
