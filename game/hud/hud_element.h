#pragma once
#include "ui/uiGfxImage.h"

#include <cstdint>
#include <string>

namespace g {

// A picture window of the HUD with an activation flag that animation messages switch:
// code 10 with value 0 activates it, value 1 deactivates it.
class HudElement : public x::ImplementType<HudElement, ui::GfxImage> {
public:
    static void DescribeClass(x::StdClass& cls);

    ui::Window* Clone() const override { return MakeClone(*this); }
    bool HandleEvent(const ui::Event& event) override;

    bool active = false;
};

// The value interface every HUD control answers, so that the referee and the cue set or
// read a control found by id without knowing its class. The base keeps nothing.
class HudControl : public x::ImplementType<HudControl, HudElement> {
public:
    static void DescribeClass(x::StdClass& cls);

    ui::Window* Clone() const override { return MakeClone(*this); }

    virtual void SetValue(float) {}
    virtual void SetCount(int32_t) {}
    virtual void SetString(const std::u16string&) {}
    virtual std::u16string GetString() { return {}; }
    virtual float GetValue() { return 0.0f; }
    virtual int32_t GetCount() { return 0; }
};

} // namespace g
