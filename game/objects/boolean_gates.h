#pragma once
#include "game/objects/logic_interfaces.h"

#include <vector>

namespace g {

// The gates store their value at their own Update and answer it without reading their
// inputs again, so an input updated later in the frame is seen with last frame's value.

// True when every input is (true for none); the inputs after the first false one are
// not read.
class BooleanAND : public x::ImplementType<BooleanAND, ILogicElement> {
public:
    using x::ImplementType<BooleanAND, ILogicElement>::ImplementType;

    void Update() override;
    bool GetValue() override { return value_; }

    // The gate's own list comes before the base's members.
    static void CreateStaticClass(x::StdClass& cls) { DescribeClass(cls); }
    static void DescribeClass(x::StdClass& cls);

    std::vector<x::H<ILogicElement>> Input;

private:
    bool value_ = false;
};

// True when any input is (false for none); reading stops at the first true one.
class BooleanOR : public x::ImplementType<BooleanOR, ILogicElement> {
public:
    using x::ImplementType<BooleanOR, ILogicElement>::ImplementType;

    void Update() override;
    bool GetValue() override { return value_; }

    static void CreateStaticClass(x::StdClass& cls) { DescribeClass(cls); }
    static void DescribeClass(x::StdClass& cls);

    std::vector<x::H<ILogicElement>> Inputs;

private:
    bool value_ = false;
};

// True when exactly one of its two inputs is; a missing input counts as false.
class BooleanXOR : public x::ImplementType<BooleanXOR, ILogicElement> {
public:
    using x::ImplementType<BooleanXOR, ILogicElement>::ImplementType;

    void Update() override;
    bool GetValue() override { return value_; }

    static void DescribeClass(x::StdClass& cls);

    x::H<ILogicElement> Input0;
    x::H<ILogicElement> Input1;

private:
    bool value_ = false;
};

// An element without a step of its own: always false.
class TimeDelay : public x::ImplementType<TimeDelay, ILogicElement> {
public:
    using x::ImplementType<TimeDelay, ILogicElement>::ImplementType;

    bool GetValue() override { return value_; }

    static void DescribeClass(x::StdClass& cls);

private:
    bool value_ = false;
};

} // namespace g
