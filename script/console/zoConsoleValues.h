#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zo {

// What the engine's parts read of the console environment, by a variable's console name.
// A variable that does not exist (or has another kind) reads as nullopt, and the reader
// then skips its setting.
class ConsoleValues {
public:
    virtual ~ConsoleValues() = default;
    // The text of a string variable, or the chosen text of an enumerated one.
    virtual std::optional<std::u16string> Text(std::u16string_view name) const = 0;
    virtual std::optional<int> Int(std::u16string_view name) const = 0;
    virtual std::optional<bool> Bool(std::u16string_view name) const = 0;
    // The index (from 0, in the order of its values) of an enumerated variable's choice.
    virtual std::optional<int> ChoiceIndex(std::u16string_view name) const = 0;
    // Whether the variable changed since this was last asked (a new variable counts as
    // changed); asking clears the variable's flag. False for a variable that does not exist.
    virtual bool TakeChanged(std::u16string_view name) const = 0;
};

// The engine's environment as the readers see it; null before start-up and after exit.
const ConsoleValues* GetConsoleValues();
void SetConsoleValues(const ConsoleValues* values);

// One variable of the environment; nullopt also when there is no environment.
inline std::optional<std::u16string> ConsoleText(std::u16string_view name)
{
    const ConsoleValues* values = GetConsoleValues();
    return values ? values->Text(name) : std::nullopt;
}
inline std::optional<int> ConsoleInt(std::u16string_view name)
{
    const ConsoleValues* values = GetConsoleValues();
    return values ? values->Int(name) : std::nullopt;
}

} // namespace zo
