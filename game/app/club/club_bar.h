#pragma once
#include "game/app/club/club_sub_state.h"

namespace g {

class WndChat;

// The club's bar: the club's chat (401) and the players in the club (402). Both fill
// themselves from the controller, so the bar asks the server for nothing; it shows the
// chat itself, so the club shows no chat hints while it is open.
class ClubSubState_Bar : public x::ImplementType<ClubSubState_Bar, ClubSubState> {
public:
    static constexpr char16_t kLayout[] = u"ui\\menu\\MenuClub_Bar.xml";
    static constexpr int32_t kChatId = 401;
    static constexpr int32_t kPlayersId = 402;
    static constexpr int32_t kPlayersMode = 2;

    static void DescribeClass(x::StdClass& cls);
    // The bar from its layout; null for a layout of another class.
    static x::H<ClubSubState_Bar> Build();

    ClubSubState_Bar() = default;
    ClubSubState_Bar(const ClubSubState_Bar& other) = default;

    Window* Clone() const override { return MakeClone(*this); }
    void OnEnter() override;
    bool CanShowHint() override { return false; }

    WndChat* GetChat();
};

} // namespace g
