#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zo {

// One console variable as the environment creates it: its class, default, range or
// allowed values ('|' between them) and its line in "game.cfg" (0: never written).
struct VarRow {
    enum Kind : uint8_t { Bool, Int, RangedInt, Real, RangedReal, String, Enum, Language, Adapter, Device, Mode };
    enum Flags : uint8_t { None = 0, QuotedNumber = 1, Secret = 2 };

    const char16_t* name;
    Kind kind;
    double numberDefault;
    const char16_t* textDefault;
    double min;
    double max;
    const char16_t* values;
    int32_t maxLength;
    int32_t line;
    uint8_t flags;
};

// The saved variables in the order of registration, then the debug ones; the debug
// variables are written (in this order) only with "/debuginfo".
extern const VarRow kSavedVars[];
extern const int32_t kSavedVarCount;
extern const VarRow kDebugVars[];
extern const int32_t kDebugVarCount;

// The saved row of that name, or null.
const VarRow* FindSavedVar(std::u16string_view name);
// Makes the last part of every secret row's name a secret name of the log filter
// (x::AddSecretName): a line that sets one is starred even before its variable exists,
// as a command line is logged before the console environment starts.
void RegisterSecretNames();
// The allowed values of a row in their order; none for a row without a list.
std::vector<std::u16string> SplitValues(const char16_t* values);

} // namespace zo
