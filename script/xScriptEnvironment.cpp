#include "script/xScriptEnvironment.h"

#include "script/xScriptCompiler.h"
#include "script/xScriptInterpreter.h"
#include "script/xScriptSystemModule.h"

namespace x::script {

Environment::Environment()
{
    compiler_ = new Compiler(this);
    interpreter_ = new Interpreter(this);
    // Still without its handle while it is built, the system module sees only itself.
    systemModule_ = new SystemModule(this);
}

Environment::~Environment()
{
    systemModule_.Reset();
    interpreter_.Reset();
    compiler_.Reset();
}

} // namespace x::script
