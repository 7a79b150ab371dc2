/*
 * Sends text to the console or to the program log, masking registered secrets on the way. Console
 * and log are plain pointers set from outside, and text is dropped when neither is there.
 */
#include "script/console/zoConsolePrint.h"

#include "base/xSecrets.h"

namespace zo {

namespace {
ConsoleOutput* g_console = nullptr;
void (*g_programLog)(const std::u16string&) = nullptr;
} // namespace

ConsoleOutput* GetConsoleOutput() { return g_console; }

void SetConsoleOutput(ConsoleOutput* console) { g_console = console; }

void SetProgramLog(void (*log)(const std::u16string& text)) { g_programLog = log; }

void ProgramLog(const std::u16string& text)
{
    if (g_programLog)
        g_programLog(x::HideSecrets(text));
}

void ConsolePrint(const std::u16string& text)
{
    if (g_console && g_console->IsShown())
        g_console->Print(x::HideSecrets(text));
    else
        ProgramLog(text);
}

void ConsoleOrLog(const std::u16string& text)
{
    if (g_console)
        g_console->Print(x::HideSecrets(text));
    else
        ProgramLog(text);
}

} // namespace zo
