/*
 * Reduces the inputs' answers to one stored bit per gate. A gate's Update reads its inputs through
 * GetValue but does not update them, so they need an Update of their own from elsewhere.
 */
#include "game/objects/boolean_gates.h"

namespace g {

void BooleanAND::Update()
{
    // An empty handle counts as false, so a single empty slot holds the gate at false.
    value_ = true;
    for (size_t i = 0; i < Input.size() && value_; ++i)
        value_ = Input[i] && Input[i]->GetValue();
}

void BooleanAND::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"BooleanAND", &x::NewObject<BooleanAND>);
    cls.AddChildHandleList(u"Input", &BooleanAND::Input);
    // CreateStaticClass calls nothing but this function, so the base has to be added here.
    cls.AddBase(ILogicElement::GetStaticClass());
}

void BooleanOR::Update()
{
    value_ = false;
    for (size_t i = 0; i < Inputs.size() && !value_; ++i)
        value_ = Inputs[i] && Inputs[i]->GetValue();
}

void BooleanOR::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"BooleanOR", &x::NewObject<BooleanOR>);
    cls.AddChildHandleList(u"Inputs", &BooleanOR::Inputs);
    cls.AddBase(ILogicElement::GetStaticClass());
}

void BooleanXOR::Update()
{
    // Both inputs are read each time, as neither settles the result alone: true with true gives
    // false.
    const bool a = Input0 && Input0->GetValue();
    const bool b = Input1 && Input1->GetValue();
    value_ = a != b;
}

void BooleanXOR::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"BooleanXOR", &x::NewObject<BooleanXOR>);
    cls.AddChildHandle(u"Input0", &BooleanXOR::Input0);
    cls.AddChildHandle(u"Input1", &BooleanXOR::Input1);
}

void TimeDelay::DescribeClass(x::StdClass& cls) { cls.Register(u"TimeDelay", &x::NewObject<TimeDelay>); }

} // namespace g
