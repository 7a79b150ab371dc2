/*
 * Keeps console values in a map and answers the console's lookups from it, so a test can set what
 * the code under test reads. All setters go through Store, which works out the changed flag, and
 * the typed getters go through Find, which checks the kind. Construction puts the table in place
 * of the current provider and destruction puts that provider back, so nested tables must end in
 * reverse order of their creation.
 */
#pragma once
#include "script/console/zoConsoleValues.h"

#include <map>
#include <optional>
#include <string>

namespace test {

// Header only: the support library must not pull the console library into every test.
// Console values by name, as the environment would give them; a name not set reads as
// missing. A value counts as changed when it is set new or to another value, as a
// variable's changed flag does. Installed as the process's console values while it lives.
class ConsoleValuesTable : public zo::ConsoleValues {
public:
    ConsoleValuesTable();
    ~ConsoleValuesTable() override;
    ConsoleValuesTable(const ConsoleValuesTable&) = delete;
    ConsoleValuesTable& operator=(const ConsoleValuesTable&) = delete;

    void SetText(const std::u16string& name, const std::u16string& text);
    void SetInt(const std::u16string& name, int value);
    void SetBool(const std::u16string& name, bool value);
    // An enumerated variable: the chosen index and its text.
    void SetChoice(const std::u16string& name, int index, const std::u16string& text);
    void Remove(const std::u16string& name);

    std::optional<std::u16string> Text(std::u16string_view name) const override;
    std::optional<int> Int(std::u16string_view name) const override;
    std::optional<bool> Bool(std::u16string_view name) const override;
    std::optional<int> ChoiceIndex(std::u16string_view name) const override;
    bool TakeChanged(std::u16string_view name) const override;

private:
    enum class Kind { Text, Int, Bool, Choice };
    // One record serves all kinds: number holds an int, a bool as 0 or 1, or a choice's index, and
    // text stays empty for ints and bools.
    struct Value {
        Kind kind;
        std::u16string text;
        int number = 0;
        // Mutable because TakeChanged is const in the interface and still has to clear the flag.
        mutable bool changed = true;   // the variable's flag, not the table's state
    };
    const Value* Find(std::u16string_view name, Kind kind) const;
    void Store(const std::u16string& name, Value value);

    // The transparent comparison lets find take a string_view without building a string.
    std::map<std::u16string, Value, std::less<>> values_;
    const zo::ConsoleValues* previous_;
};

// The previous provider is read in the initialiser, before this table replaces it.
inline ConsoleValuesTable::ConsoleValuesTable() : previous_(zo::GetConsoleValues()) { zo::SetConsoleValues(this); }

inline ConsoleValuesTable::~ConsoleValuesTable() { zo::SetConsoleValues(previous_); }

inline void ConsoleValuesTable::Store(const std::u16string& name, Value value)
{
    const auto found = values_.find(name);
    if (found != values_.end()) {
        const Value& old = found->second;
        // A change not yet taken survives later writes: going from 3 to 4 and back to 3 still
        // counts as changed. Once taken, storing 3 again leaves the flag clear. This must run
        // before the assignment below overwrites the old value.
        value.changed = old.changed || old.kind != value.kind || old.text != value.text || old.number != value.number;
    }
    values_[name] = std::move(value);
}

inline void ConsoleValuesTable::SetText(const std::u16string& name, const std::u16string& text)
{
    Store(name, {Kind::Text, text, 0});
}

inline void ConsoleValuesTable::SetInt(const std::u16string& name, int value) { Store(name, {Kind::Int, u"", value}); }

inline void ConsoleValuesTable::SetBool(const std::u16string& name, bool value)
{
    Store(name, {Kind::Bool, u"", value ? 1 : 0});
}

inline void ConsoleValuesTable::SetChoice(const std::u16string& name, int index, const std::u16string& text)
{
    Store(name, {Kind::Choice, text, index});
}

// Erasing drops the flag too, so setting the name again counts as a change even with the same
// value.
inline void ConsoleValuesTable::Remove(const std::u16string& name) { values_.erase(name); }

inline const ConsoleValuesTable::Value* ConsoleValuesTable::Find(std::u16string_view name, Kind kind) const
{
    const auto found = values_.find(name);
    if (found == values_.end())
        return nullptr;
    const Kind stored = found->second.kind;
    // A choice can also be read as text, but no other kinds mix: Int on a bool or a choice reads
    // as missing.
    if (stored == kind || (kind == Kind::Text && stored == Kind::Choice))
        return &found->second;
    return nullptr;
}

inline std::optional<std::u16string> ConsoleValuesTable::Text(std::u16string_view name) const
{
    const Value* value = Find(name, Kind::Text);
    return value ? std::optional(value->text) : std::nullopt;
}

inline std::optional<int> ConsoleValuesTable::Int(std::u16string_view name) const
{
    const Value* value = Find(name, Kind::Int);
    return value ? std::optional(value->number) : std::nullopt;
}

inline std::optional<bool> ConsoleValuesTable::Bool(std::u16string_view name) const
{
    const Value* value = Find(name, Kind::Bool);
    return value ? std::optional(value->number != 0) : std::nullopt;
}

inline std::optional<int> ConsoleValuesTable::ChoiceIndex(std::u16string_view name) const
{
    const Value* value = Find(name, Kind::Choice);
    return value ? std::optional(value->number) : std::nullopt;
}

// Looks the name up without regard to kind, and a missing name counts as unchanged. The flag is
// cleared by the read, so a second call gives false until another change is stored.
inline bool ConsoleValuesTable::TakeChanged(std::u16string_view name) const
{
    const auto found = values_.find(name);
    if (found == values_.end())
        return false;
    const bool changed = found->second.changed;
    found->second.changed = false;
    return changed;
}

} // namespace test
