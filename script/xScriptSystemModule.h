#pragma once
#include "script/xScriptModule.h"

namespace x::script {

// The module every script sees, id 0: the types void, int, bool, real and string, the
// constants pi and e, the mathematical functions and random, and every built-in
// operator and conversion. Everything is entered by the constructor.
class SystemModule : public Module {
public:
    explicit SystemModule(Environment* environment);
    ~SystemModule() override;
};

} // namespace x::script
