#pragma once
#include <string>

namespace zo {

// What the environment needs of the drop-down console: whether it is shown, and a place
// for text.
class ConsoleOutput {
public:
    virtual ~ConsoleOutput() = default;
    virtual bool IsShown() const = 0;
    virtual void Print(const std::u16string& text) = 0;
};

// The console while it exists; null before it is made and after it is gone.
ConsoleOutput* GetConsoleOutput();
void SetConsoleOutput(ConsoleOutput* console);

// Prints on the console when it exists and is shown, otherwise into the program log.
// Registered secrets never reach either in clear.
void ConsolePrint(const std::u16string& text);

// Prints on the console whenever it exists, shown or not; else into the program log.
void ConsoleOrLog(const std::u16string& text);

// The program's run log: what x::LogOutput pointed at before the environment took the
// hook over.
void ProgramLog(const std::u16string& text);
void SetProgramLog(void (*log)(const std::u16string& text));

} // namespace zo
