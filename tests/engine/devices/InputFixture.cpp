/*
 * Drives the process-wide input devices from a scripted hub and a manual clock, and runs script
 * text in a console environment. Start must set the environment before it creates the input, and
 * Stop takes them down in reverse.
 */
#include "InputFixture.h"

#include "base/xException.h"
#include "script/xScriptInterpreter.h"
#include "script/xScriptVar.h"

namespace test {

void InputFixture::Start(bool textFromMessages)
{
    Hub().Reset();
    env = new zo::Environment;
    zo::SetEnvironment(env.GetPtr());
    zo::CreateInput(true, textFromMessages);
    zo::ConsoleDevices devices;
    zo::AddInputToConsole(devices);
    env->SetDevices(devices);
    env->Init();
    Frame();   // the devices acquire at their first read
}

void InputFixture::Stop()
{
    // The bound scripts hold modules of the environment: the keys go first.
    zo::DestroyInput();
    zo::SetEnvironment(nullptr);
    env = nullptr;
    Hub().Reset();
}

void InputFixture::Frame(double seconds)
{
    // The clock moves first, so the devices are polled at the new time.
    clock.AdvanceSeconds(seconds);
    zo::UpdateInput();
}

void InputFixture::Tap(int32_t code, const std::vector<int32_t>& held)
{
    for (int32_t h : held)
        Hub().Key(h, true);
    // Both edges fall between two polls, so the press must survive within one frame. The held keys
    // go up after the poll and are seen released at the next one.
    Hub().Key(code, true);
    Hub().Key(code, false);
    Frame();
    for (int32_t h : held)
        Hub().Key(h, false);
}

std::u16string InputFixture::Run(const std::u16string& text)
{
    try {
        env->GetModule().Compile(text);
        env->GetModule().Run(x::script::kRunSilent);
    } catch (const x::Exception& e) {
        return e.GetText();
    }
    return u"";
}

int InputFixture::Count()
{
    const x::script::RealVar* value = env->FindVar<x::script::RealVar>(u"maxFPS");
    // -1 means the variable does not exist, which keeps it apart from a count of 0.
    return value ? static_cast<int>(value->Get()) : -1;
}

} // namespace test
