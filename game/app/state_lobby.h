#pragma once
#include "game/app/state_object.h"

#include <string>

namespace ui {
class GfxList;
}

namespace g {

// The clubs of the server, each with its icon, name, description and player numbers; the
// player enters one, goes back to the login screen or refreshes the list.
class LobbyState : public StateObject {
public:
    static constexpr char16_t kLayout[] = u"ui\\menu\\MenuLobby.xml";
    static constexpr char16_t kRowLayout[] = u"ui\\menu\\MenuLobby_ListNode.xml";
    static constexpr int32_t kClubListId = 200;

    explicit LobbyState(Game* game);
    ~LobbyState() override;

    ui::GfxList* GetClubList() const;
    void ClearClubs();
    void AddClub(const std::u16string& name, const std::u16string& description, int32_t first, int32_t second);
};

} // namespace g
