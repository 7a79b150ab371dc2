/*
 * Answers the input devices' questions from the running program and the graphics device, unless
 * another host has been set. The program and the device are looked up anew at each call, so the
 * answers follow them as they come and go.
 */
#include "engine/devices/zoInputHost.h"

#include "engine/devices/zoGfxDevice.h"
#include "engine/frame/zoProgram.h"

namespace zo {

namespace {

// The process's program and graphics device as the input sees them: "/debug" runs
// windowed, the log is the run log without time stamps.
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
        // Without a program the input counts as active, so ReadState may still acquire a lost
        // device.
        return !program || program->active;
    }
    void Log(const std::u16string& text) override
    {
        if (Program* program = GetProgram())
            program->Log(text, false);
    }
    bool GetBackBufferRect(InputRect& rect) const override
    {
        const GfxDevice* device = GetGfxDevice();
        // On false the caller's rectangle is left untouched.
        if (!device)
            return false;
        rect = {device->backBufferRect.left, device->backBufferRect.top, device->backBufferRect.right,
                device->backBufferRect.bottom};
        return true;
    }
};

InputHost* host = nullptr;

} // namespace

InputHost* GetInputHost()
{
    // Built on the first call and used whenever no host is set, so callers never get null.
    static ProgramInputHost programHost;
    return host ? host : &programHost;
}

// The pointer is kept but not owned: the host must outlive its use here. Null brings the program's
// host back.
void SetInputHost(InputHost* newHost) { host = newHost; }

void InputLog(const std::u16string& text) { GetInputHost()->Log(text); }

} // namespace zo
