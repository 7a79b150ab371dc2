/*
 * Holds one bit that changes only in Update, where the first branch that applies decides and the
 * later ones are not looked at.
 */
#include "game/objects/d_trigger.h"

namespace g {

void DTrigger::Update()
{
    // An empty handle skips its branch. This matters for the inverted inputs, which act while
    // false: read as false, a missing one would hold the output for good.
    if (InputSet && InputSet->GetValue()) {
        output_ = true;
    } else if (InputReset && InputReset->GetValue()) {
        output_ = false;
    } else if (InputInvSet && !InputInvSet->GetValue()) {
        output_ = true;
    } else if (InputInvReset && !InputInvReset->GetValue()) {
        output_ = false;
    } else if (InputC && InputD) {
        // Clock values 0, 1, 1, 0, 1 sample InputD at the second and the fifth update.
        if (!lastClock_ && InputC->GetValue())
            output_ = InputD->GetValue();
        lastClock_ = InputC->GetValue();
    }
}

void DTrigger::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"DTrigger", &x::NewObject<DTrigger>);
    cls.AddChildHandle(u"InputSet", &DTrigger::InputSet);
    cls.AddChildHandle(u"InputReset", &DTrigger::InputReset);
    cls.AddChildHandle(u"InputInvSet", &DTrigger::InputInvSet);
    cls.AddChildHandle(u"InputInvReset", &DTrigger::InputInvReset);
    cls.AddChildHandle(u"InputC", &DTrigger::InputC);
    cls.AddChildHandle(u"InputD", &DTrigger::InputD);
    cls.AddBase(ILogicElement::GetStaticClass());
}

} // namespace g
