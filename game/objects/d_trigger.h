#pragma once
#include "game/objects/logic_interfaces.h"

namespace g {

// A flip-flop: set and reset inputs (and their inverted forms) first, in that order of
// priority; otherwise the output samples InputD on InputC's rising edge. While a set or
// reset holds, the clock is not sampled.
class DTrigger : public x::ImplementType<DTrigger, ILogicElement> {
public:
    using x::ImplementType<DTrigger, ILogicElement>::ImplementType;

    void Update() override;
    bool GetValue() override { return output_; }

    static void CreateStaticClass(x::StdClass& cls) { DescribeClass(cls); }
    static void DescribeClass(x::StdClass& cls);

    x::H<ILogicElement> InputSet;
    x::H<ILogicElement> InputReset;
    x::H<ILogicElement> InputInvSet;
    x::H<ILogicElement> InputInvReset;
    x::H<ILogicElement> InputC;
    x::H<ILogicElement> InputD;

private:
    bool lastClock_ = false;
    bool output_ = false;
};

} // namespace g
