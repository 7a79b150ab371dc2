/*
 * Turns the tables of variable rows into live variables, registers them with the script module
 * beside the commands, and sets graphics defaults and debug key bindings. In RegisterAll, MakeVar
 * picks the class for a row, ScriptType the type that scripts see, and Register joins the two
 * under the row's name. A repeated call replaces the variables in saved_ and debug_, so it first
 * clears the pointers that the snapshot and Apply keep.
 */
#include "script/console/zoEnvironment.h"

#include "platform/input/pfKeyCodes.h"
#include "script/console/zoCommands.h"
#include "script/console/zoKeyBindings.h"
#include "script/console/zoSerialPorts.h"
#include "script/console/zoStringVar.h"
#include "script/console/zoTypedStrings.h"
#include "script/console/zoVarTable.h"
#include "script/xScriptTypes.h"

namespace zo {

namespace {

int32_t ScriptType(VarRow::Kind kind)
{
    switch (kind) {
    case VarRow::Bool: return x::script::typeBool;
    case VarRow::Int:
    case VarRow::RangedInt: return x::script::typeInt;
    case VarRow::Real:
    case VarRow::RangedReal: return x::script::typeReal;
    // Enum, Language, Adapter, Device and Mode land here with String: scripts see their choice as
    // text.
    default: return x::script::typeString;
    }
}

x::H<x::script::Var> MakeVar(const VarRow& row, Environment* environment)
{
    switch (row.kind) {
    case VarRow::Bool: return new BoolVar(row.numberDefault != 0);
    case VarRow::Int: return new IntVar(static_cast<int32_t>(row.numberDefault));
    case VarRow::RangedInt:
        return new RangedIntVar(static_cast<int32_t>(row.numberDefault), static_cast<int32_t>(row.min),
                                static_cast<int32_t>(row.max));
    case VarRow::Real: return new RealVar(row.numberDefault);
    case VarRow::RangedReal: return new RangedRealVar(row.numberDefault, row.min, row.max);
    case VarRow::String: {
        x::H<StringVar> text = new StringVar(row.textDefault, row.maxLength);
        if (row.flags & VarRow::Secret)
            text->SetSecret();
        // The returned handle is made from the raw pointer before the local one lets go, so the
        // variable stays alive in between.
        return text.GetPtr();
    }
    case VarRow::Enum: {
        x::H<StringEnumVar> choice = new StringEnumVar;
        // The values go in first, so that the default can name an entry that is already there.
        for (const std::u16string& value : SplitValues(row.values))
            choice->AddValue(value);
        choice->SetDefault(row.textDefault);
        return choice.GetPtr();
    }
    case VarRow::Language: return new LanguageString(environment);
    case VarRow::Adapter: return new AdapterString(environment);
    case VarRow::Device: return new DeviceString(environment);
    case VarRow::Mode: return new DisplayModeString(environment);
    }
    return nullptr;
}

// A port missing from the transport's list cannot be chosen. Without a list (the
// transport has not looked) every port stays open.
void CheckSerialPorts(StringEnumVar& port)
{
    const std::vector<SerialPortEntry>* ports = GetSerialPorts();
    // Null means no list at all; a list that is there but empty rules out every entry.
    if (!ports)
        return;
    const auto& entries = port.GetEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries hold the bare number, so the entry "3" is looked for as "COM3".
        const std::u16string name = u"COM" + entries[i].text;
        bool found = false;
        for (const SerialPortEntry& entry : *ports)
            found = found || entry.name == name;
        if (!found)
            port.SetSupported(static_cast<int32_t>(i), false);
    }
}

} // namespace

void Environment::Register(const x::H<x::script::Var>& value, const std::u16string& name, int32_t type)
{
    module_.AddVariable(value, name, type, 0);
}

// The variable joins neither saved_ nor debug_; the caller gets the handle.
x::H<x::script::Var> Environment::RegisterRow(const VarRow& row)
{
    x::H<x::script::Var> value = MakeVar(row, this);
    Register(value, row.name, ScriptType(row.kind));
    return value;
}

void Environment::RegisterAll()
{
    DeclareCommands(*this, 0, kCommandsBeforeVariables);

    {
        // The copies for other threads are found anew among the new variables.
        std::lock_guard<std::mutex> lock(snapshotLock_);
        // The sources point both at variables and at entries of snapshot_, so the two are emptied
        // together, under the lock that readers on other threads take, and before the old
        // variables are released below.
        snapshotSources_.clear();
        snapshot_.clear();
    }
    // Drops the pointers to the old variables and clears found, which makes the next Apply search
    // again.
    applied_ = {};
    saved_.clear();
    for (int32_t i = 0; i < kSavedVarCount; ++i) {
        saved_.push_back(MakeVar(kSavedVars[i], this));
        // The cast counts on the com:port row being of kind Enum. Missing ports are ruled out
        // before any saved variable is registered.
        if (std::u16string(kSavedVars[i].name) == u"com:port")
            CheckSerialPorts(*dynamic_cast<StringEnumVar*>(saved_.back().GetPtr()));
    }
    for (int32_t i = 0; i < kSavedVarCount; ++i)
        Register(saved_[static_cast<size_t>(i)], kSavedVars[i].name, ScriptType(kSavedVars[i].kind));

    debug_.clear();
    for (int32_t i = 0; i < kDebugVarCount; ++i) {
        debug_.push_back(MakeVar(kDebugVars[i], this));
        Register(debug_.back(), kDebugVars[i].name, ScriptType(kDebugVars[i].kind));
    }
    DeclareCommands(*this, kCommandsBeforeVariables, kCommandCount);
}

void Environment::ResetGraphicsDefaults()
{
    static const char16_t* const kGraphics[] = {
        u"gfx:texFilter", u"gfx:maxAnisotropy", u"gfx:mipFilter", u"gfx:texDetail", u"gfx:texQuality",
        u"gfx:texCompress", u"gfx:glow", u"gfx:materials", u"gfx:pixelShaders", u"gfx:vertexShaders",
        u"gfx:vertexShadersEmulation", u"gfx:screenshotFormat", u"gfx:hugeScreenshot", u"gfx:vSync",
    };
    for (const char16_t* name : kGraphics) {
        // An unknown name gives null, which fails all three casts and is skipped. Real variables
        // have no branch, so adding one to the list would need another.
        x::script::Var* value = FindValue(name);
        if (auto* text = dynamic_cast<StringVar*>(value))
            text->Set(text->GetDefault());
        else if (auto* number = dynamic_cast<IntVar*>(value))
            number->Set(number->GetDefault());
        else if (auto* flag = dynamic_cast<BoolVar*>(value))
            flag->Set(flag->GetDefault());
    }
}

void Environment::SetDefaultBindings()
{
    ConsoleKeyDevice* keyboard = devices_.keyboard;
    if (!IsDebugInfo() || !keyboard)
        return;
    // F6 is set anew on every call, while F9 and F10 are filled only when empty, so scripts
    // already bound to those two keys survive.
    keyboard->GetScript(pf::kKeyF6, kKeyPressed).SetScript(u"misc:freeFly = !misc:freeFly;");
    Script& f9 = keyboard->GetScript(pf::kKeyF9, kKeyPressed);
    if (f9.GetText().empty())
        f9.SetScript(u"Quit();");
    Script& f10 = keyboard->GetScript(pf::kKeyF10, kKeyPressed);
    if (f10.GetText().empty())
        f10.SetScript(u"ShowLog();Quit();");
}

} // namespace zo
