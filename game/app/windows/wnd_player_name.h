#pragma once
#include "game/app/controller/game_records.h"
#include "ui/uiGfxImage.h"

namespace ui {
class GfxLabel;
}

namespace g {

// A player's name beside the membership icon, which fills a square the window's height
// at its left; the name label (child 0) takes the rest.
class WndPlayerName : public x::ImplementType<WndPlayerName, ui::GfxImage> {
public:
    static constexpr char16_t kLayout[] = u"ui\\WndPlayerName.xml";

    static void DescribeClass(x::StdClass& cls);

    WndPlayerName();
    WndPlayerName(const WndPlayerName& other);

    Window* Clone() const override { return MakeClone(*this); }
    void SetSize(const V2& value) override;

    // Without a record the window shows no icon and the looked-up empty text.
    void SetPlayer(const PlayerInfo* record);

    ui::GfxLabel* GetNameLabel() const;
};

} // namespace g
