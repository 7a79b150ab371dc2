/*
 * Registers both bases with a creator, since they are concrete classes that can exist as plain
 * objects.
 */
#include "game/objects/logic_interfaces.h"

namespace g {

void ILogicElement::DescribeClass(x::StdClass& cls) { cls.Register(u"ILogicElement", &x::NewObject<ILogicElement>); }

void IStateMachine::DescribeClass(x::StdClass& cls) { cls.Register(u"IStateMachine", &x::NewObject<IStateMachine>); }

} // namespace g
