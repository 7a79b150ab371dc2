#pragma once
#include "game/app/club/club_sub_state.h"

namespace ui {
class GfxMultilineText;
}

namespace g {

// The club's notice board: the club's news (401), asked for at every visit and on
// Refresh; it keeps the last news until new ones arrive.
class ClubSubState_News : public x::ImplementType<ClubSubState_News, ClubSubState> {
public:
    static constexpr char16_t kLayout[] = u"ui\\menu\\MenuClub_NoticeBoard.xml";
    static constexpr int32_t kTextId = 401;

    static void DescribeClass(x::StdClass& cls);
    // The board from its layout, its text empty; null for a layout of another class.
    static x::H<ClubSubState_News> Build();

    ClubSubState_News() = default;
    ClubSubState_News(const ClubSubState_News& other) = default;

    Window* Clone() const override { return MakeClone(*this); }
    void RequestData() override;
    void ShowData() override;

    ui::GfxMultilineText* GetText();
};

} // namespace g
