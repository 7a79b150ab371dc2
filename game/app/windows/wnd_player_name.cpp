/*
 * Fills and lays out a row made of a square picture and a text label. SetPlayer chooses the text
 * and the picture from a record, or resets both for null, and SetSize places them by the window's
 * size. The label is looked up at each use and may be absent.
 */
#include "game/app/windows/wnd_player_name.h"

#include "game/app/windows/player_list.h"
#include "game/app/screens/state_object.h"
#include "game/protocol/peer_text.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxList.h"

namespace g {

void WndPlayerName::DescribeClass(x::StdClass& cls) { cls.Register(u"WndPlayerName", &x::NewObject<WndPlayerName>); }

WndPlayerName::WndPlayerName() { SetPlayer(nullptr); }

WndPlayerName::WndPlayerName(const WndPlayerName& other) : x::ImplementType<WndPlayerName, ui::GfxImage>(other) {}

ui::GfxLabel* WndPlayerName::GetNameLabel() const { return x::DynamicCast<ui::GfxLabel>(GetChild(0)); }

void WndPlayerName::SetSize(const V2& value)
{
    GfxImage::SetSize(value);
    // The size is read back after the base has set it: at 200 by 30 the picture covers 30 by 30
    // and the label starts at 30, 170 wide.
    const V2 s = size.GetValue();
    if (ui::GfxLabel* name = GetNameLabel()) {
        name->SetPos({s.y, 0}, true);
        name->SetSize({s.x - s.y, s.y});
    }
    if (image)
        image->size = {0, 0, s.y, s.y};
}

void WndPlayerName::SetPlayer(const PlayerInfo* record)
{
    ui::GfxLabel* name = GetNameLabel();
    if (!record) {
        color.SetOffset({1, 1, 1, 0});
        image = nullptr;
        if (name)
            name->SetText(Lookup(u"UI.Game.Text.Empty"));
        return;
    }
    if (name)
        name->SetText(snMsg::ShownPeerText(record->name, snMsg::PeerControls::Spaced));
    if (const char16_t* file = MembershipIcon(record->playerType)) {
        const float h = size.GetValue().y;
        image = ui::LoadInterfaceImage(file, {0, 0, h, h});
        color.SetOffset({1, 1, 1, 1});
        stretchImage = false;
    }
}

} // namespace g
