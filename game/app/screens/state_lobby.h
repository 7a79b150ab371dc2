#pragma once
#include "game/app/screens/state_object.h"

#include <string>

namespace ui {
class GfxList;
}

namespace g {

// The clubs of the server, each with its icon, name, description and player numbers; the
// player enters one, goes back to the login screen or refreshes the list. Offline the
// club is open without a choice.
class LobbyState : public StateObject {
public:
    static constexpr char16_t kLayout[] = u"ui\\menu\\MenuLobby.xml";
    static constexpr char16_t kRowLayout[] = u"ui\\menu\\MenuLobby_ListNode.xml";
    static constexpr char16_t kClubsFolder[] = u"data\\clubs\\";
    static constexpr char16_t kIconName[] = u"icon.*";
    static constexpr int32_t kClubListId = 200;
    static constexpr int32_t kNextId = 1;
    static constexpr int32_t kBackId = 2;
    static constexpr int32_t kRefreshId = 5;
    // A row's children by position.
    static constexpr int32_t kRowIcon = 0;
    static constexpr int32_t kRowName = 1;
    static constexpr int32_t kRowDescription = 2;
    static constexpr int32_t kRowPlayers = 3;
    // Where the icon sits in its cell: this far from the cell's left edge, a square of the
    // row's height.
    static constexpr float kIconLeft = 10;
    // More clubs than any server runs; every row lays the whole list out anew, so a
    // message of thousands would stall the screen.
    static constexpr int32_t kMaxRows = 500;

    explicit LobbyState(Game* game);
    ~LobbyState() override;

    ui::GfxList* GetClubList() const;
    void ClearClubs();
    void AddClub(const std::u16string& name, const std::u16string& description, int32_t first, int32_t second);
    // The icon a club's row shows: its own, the common one, or none (empty).
    static std::u16string FindClubIcon(const std::u16string& name);

    void OnUpdate() override;
    void Dump(x::file::Log& log) override;
    int32_t OnUIEvent(const ui::Event& event) override;
    int32_t OnCommand1() override;
    int32_t OnCommand2() override;

private:
    void LayOutHeaders();

    x::H<ui::Window> rowTemplate_;
    bool rowsRefused_ = false;   // the refusal is logged once a fill
};

} // namespace g
