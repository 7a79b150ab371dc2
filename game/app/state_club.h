#pragma once
#include "game/app/state_object.h"

#include <cstdint>

namespace g {

// The club: a 3D room seen from one of its places, the club menu over it, a panel of
// the place where the camera stands, the club's name on the room's sign and a clock.
class ClubState : public StateObject {
public:
    explicit ClubState(Game* game);
    ~ClubState() override;

    // The menu control that had the focus before a panel opened, and the focus back on it.
    void RememberMenuFocus();
    void RestoreMenuFocus();
    // A table row's Join: the request to the server, when the state has a controller.
    void JoinTable(int32_t table, int32_t team, int32_t player);

private:
    x::WH<ui::Window> rememberedFocus_;
};

} // namespace g
