#pragma once
#include "ui/uiGfxDialog.h"

namespace g {

// The dialog of the player information page: a new level chosen in its combo box shows
// that level's statistics.
class WndPlayerInfo : public x::ImplementType<WndPlayerInfo, ui::GfxDialog> {
public:
    static void DescribeClass(x::StdClass& cls);

    Window* Clone() const override { return MakeClone(*this); }
    bool AcceptShow() override { return true; }
    void Update(ui::EventList& list) override;
};

} // namespace g
