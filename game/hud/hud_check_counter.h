#pragma once
#include "game/hud/hud_element.h"

#include <cstdint>

namespace g {

// A row of checks left to right: `curChecks` of `maxChecks` drawn with the "on" image
// and colour, the rest with the "off" ones, each the image's width plus `interval` past
// the one before. The counts compare as signed numbers.
class GCheckCounter : public x::ImplementType<GCheckCounter, HudControl> {
public:
    // A layout's count is outside input: a row longer than this covers no more of the
    // screen than a frame can draw.
    static constexpr int32_t kMaxDrawnChecks = 4096;

    static void DescribeClass(x::StdClass& cls);

    GCheckCounter();

    ui::Window* Clone() const override { return MakeClone(*this); }
    void RenderSelf(int32_t pass) override;
    void SetCount(int32_t n) override { curChecks = uint32_t(n); }
    int32_t GetCount() override { return int32_t(curChecks); }

    x::H<zo::Image> imageOff;
    zo::AnimControl<Colour> imgOffColor;
    x::H<zo::Image> imageOn;
    zo::AnimControl<Colour> imgOnColor;
    uint32_t curChecks = 0;
    uint32_t maxChecks = 0;
    float interval = 0;
};

} // namespace g
