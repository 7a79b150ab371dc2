#include "script/console/zoEnvironment.h"

#include "platform/input/pfKeyCodes.h"
#include "script/console/zoKeyBindings.h"
#include "script/console/zoSerialPorts.h"
#include "script/console/zoStringVar.h"
#include "script/console/zoTypedStrings.h"
#include "script/console/zoVarTable.h"
#include "script/xScriptTypes.h"

namespace zo {

namespace {

std::u16string PopText(x::script::Stack& stack)
{
    x::H<x::script::Var> value = stack.Pop();
    auto* text = dynamic_cast<x::script::StringVar*>(value.GetPtr());
    return text ? text->Get() : std::u16string();
}

void QuitCommand(x::script::Stack&)
{
    if (Environment* environment = GetEnvironment(); environment && environment->GetDevices().frame)
        environment->GetDevices().frame->Quit();
}

void ShowLogCommand(x::script::Stack&)
{
    if (Environment* environment = GetEnvironment(); environment && environment->GetDevices().frame)
        environment->GetDevices().frame->ShowLog();
}

void BindCommand(x::script::Stack& stack)
{
    const std::u16string text = PopText(stack);
    const std::u16string event = PopText(stack);
    const std::u16string key = PopText(stack);
    const int32_t condition = KeyConditionFromName(event);
    Environment* environment = GetEnvironment();
    if (condition < 0 || !environment || !environment->GetDevices().binder)
        return;
    environment->GetDevices().binder->Bind(key, condition, text);
}

void UnbindDevice(ConsoleKeyDevice* device)
{
    if (!device)
        return;
    for (int32_t code = 0; code < device->GetKeyCount(); ++code) {
        for (int32_t condition = 0; condition < kKeyConditionCount; ++condition)
            device->GetScript(code, static_cast<KeyCondition>(condition)).Clear();
    }
}

void UnbindAllCommand(x::script::Stack&)
{
    if (Environment* environment = GetEnvironment()) {
        UnbindDevice(environment->GetDevices().keyboard);
        UnbindDevice(environment->GetDevices().mouseKeys);
    }
}

int32_t ScriptType(VarSpec::Kind kind)
{
    switch (kind) {
    case VarSpec::Bool: return x::script::typeBool;
    case VarSpec::Int:
    case VarSpec::RangedInt: return x::script::typeInt;
    case VarSpec::Real:
    case VarSpec::RangedReal: return x::script::typeReal;
    default: return x::script::typeString;
    }
}

std::vector<std::u16string> SplitValues(const char16_t* values)
{
    std::vector<std::u16string> out;
    std::u16string current;
    for (const char16_t* c = values; c && *c; ++c) {
        if (*c == u'|') {
            out.push_back(current);
            current.clear();
        } else {
            current += *c;
        }
    }
    if (values)
        out.push_back(current);
    return out;
}

x::H<x::script::Var> MakeVar(const VarSpec& spec, Environment* environment)
{
    switch (spec.kind) {
    case VarSpec::Bool: return new BoolVar(spec.numberDefault != 0);
    case VarSpec::Int: return new IntVar(static_cast<int32_t>(spec.numberDefault));
    case VarSpec::RangedInt:
        return new RangedIntVar(static_cast<int32_t>(spec.numberDefault), static_cast<int32_t>(spec.min),
                                static_cast<int32_t>(spec.max));
    case VarSpec::Real: return new RealVar(spec.numberDefault);
    case VarSpec::RangedReal: return new RangedRealVar(spec.numberDefault, spec.min, spec.max);
    case VarSpec::String: {
        x::H<StringVar> text = new StringVar(spec.textDefault, spec.maxLength);
        if (spec.flags & VarSpec::Secret)
            text->SetSecret();
        return text.GetPtr();
    }
    case VarSpec::Enum: {
        x::H<StringEnumVar> choice = new StringEnumVar;
        for (const std::u16string& value : SplitValues(spec.values))
            choice->AddValue(value);
        choice->SetDefault(spec.textDefault);
        return choice.GetPtr();
    }
    case VarSpec::Language: return new LanguageString(environment);
    case VarSpec::Adapter: return new AdapterString(environment);
    case VarSpec::Device: return new DeviceString(environment);
    case VarSpec::Mode: return new DisplayModeString(environment);
    }
    return nullptr;
}

// A port missing from the transport's list cannot be chosen. Without a list (the
// transport has not looked) every port stays open.
void CheckSerialPorts(StringEnumVar& port)
{
    const std::vector<SerialPortEntry>* ports = GetSerialPorts();
    if (!ports)
        return;
    const auto& entries = port.GetEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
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

void Environment::RegisterAll()
{
    module_.DeclareFunction(u"void Quit();", &QuitCommand);
    module_.DeclareFunction(u"void ShowLog();", &ShowLogCommand);
    module_.DeclareFunction(u"void Bind(string, string, string);", &BindCommand);
    module_.DeclareFunction(u"void UnbindAll();", &UnbindAllCommand);

    saved_.clear();
    for (int32_t i = 0; i < kSavedVarCount; ++i) {
        saved_.push_back(MakeVar(kSavedVars[i], this));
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
}

void Environment::ResetGraphicsDefaults()
{
    static const char16_t* const kGraphics[] = {
        u"gfx:texFilter", u"gfx:maxAnisotropy", u"gfx:mipFilter", u"gfx:texDetail", u"gfx:texQuality",
        u"gfx:texCompress", u"gfx:glow", u"gfx:materials", u"gfx:pixelShaders", u"gfx:vertexShaders",
        u"gfx:vertexShadersEmulation", u"gfx:screenshotFormat", u"gfx:hugeScreenshot", u"gfx:vSync",
    };
    for (const char16_t* name : kGraphics) {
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
    keyboard->GetScript(pf::kKeyF6, kKeyPressed).SetScript(u"misc:freeFly = !misc:freeFly;");
    Script& f9 = keyboard->GetScript(pf::kKeyF9, kKeyPressed);
    if (f9.GetText().empty())
        f9.SetScript(u"Quit();");
    Script& f10 = keyboard->GetScript(pf::kKeyF10, kKeyPressed);
    if (f10.GetText().empty())
        f10.SetScript(u"ShowLog();Quit();");
}

} // namespace zo
