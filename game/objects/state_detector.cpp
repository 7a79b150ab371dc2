/*
 * Turns a state's weight into an on/off value that depends on its previous value; without an Input
 * the last value stays.
 */
#include "game/objects/state_detector.h"

namespace g {

void StateDetector::Update()
{
    if (!Input)
        return;
    const float weight = Input->GetStateWeight(StateName);
    // With 0.26 and 0.24, a weight rising to 0.25 stays off and 0.27 switches on; falling back to
    // 0.25 stays on until 0.23.
    value_ = value_ ? !(weight < BottomThreshold) : weight > TopThreshold;
}

bool StateDetector::GetValue()
{
    Update();
    return value_;
}

void StateDetector::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"StateDetector", &x::NewObject<StateDetector>);
    cls.AddChildHandle(u"Input", &StateDetector::Input);
    cls.AddPublicProperty(u"StateName", &StateDetector::StateName);
    cls.AddPublicProperty(u"TopThreshold", &StateDetector::TopThreshold);
    cls.AddPublicProperty(u"BottomThreshold", &StateDetector::BottomThreshold);
    cls.AddBase(ILogicElement::GetStaticClass());
}

} // namespace g
