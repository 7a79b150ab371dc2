#pragma once
#include "game/objects/logic_interfaces.h"

#include <string>

namespace g {

// Watches one machine's weight of a state, with hysteresis: on above TopThreshold, off
// below BottomThreshold. Reading it makes it look again.
class StateDetector : public x::ImplementType<StateDetector, ILogicElement> {
public:
    using x::ImplementType<StateDetector, ILogicElement>::ImplementType;

    void Update() override;
    bool GetValue() override;

    static void CreateStaticClass(x::StdClass& cls) { DescribeClass(cls); }
    static void DescribeClass(x::StdClass& cls);

    x::H<IStateMachine> Input;
    std::u16string StateName;
    float TopThreshold = 0.26f;
    float BottomThreshold = 0.24f;

private:
    bool value_ = false;
};

} // namespace g
