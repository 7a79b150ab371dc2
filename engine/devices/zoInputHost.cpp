#include "engine/devices/zoInputHost.h"

#include "engine/frame/zoProgram.h"

namespace zo {

namespace {

// The process's program as the devices see it: "/debug" runs windowed, the log is the
// run log without time stamps. The back buffer comes with the graphics device.
class ProgramInputHost : public InputHost {
public:
    pf::InputWindow GetWindow() const override
    {
        const Program* program = GetProgram();
        return program && program->GetMainWindow() ? program->GetMainWindow()->Native() : nullptr;
    }
    bool IsDebugMode() const override
    {
        const Program* program = GetProgram();
        return program && program->windowed;
    }
    bool IsActive() const override
    {
        const Program* program = GetProgram();
        return !program || program->active;
    }
    void Log(const std::u16string& text) override
    {
        if (Program* program = GetProgram())
            program->Log(text, false);
    }
    bool GetBackBufferRect(InputRect&) const override { return false; }
};

InputHost* host = nullptr;

} // namespace

InputHost* GetInputHost()
{
    static ProgramInputHost programHost;
    return host ? host : &programHost;
}

void SetInputHost(InputHost* newHost) { host = newHost; }

} // namespace zo
