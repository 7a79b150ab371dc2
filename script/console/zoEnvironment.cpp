/*
 * Owns the script module with the console's variables, and loads and saves them as script files.
 * StartUp makes the environment current, registers the variables, runs the settings file and then
 * the autoexec script; ShutDown saves and withdraws it. LoadConfig notes how a file failed, and
 * SaveConfig uses those notes to decide whether to write, back up first or refuse. Because the
 * devices belong to one thread, TakeSnapshot copies the values under a lock for the readers.
 */
#include "script/console/zoEnvironment.h"

#include "base/xCommandLine.h"
#include "base/xException.h"
#include "base/xFile.h"
#include "base/xMathOptimize.h"
#include "base/xPackFile.h"
#include "base/xScopeExit.h"
#include "base/xTextFile.h"
#include "script/console/zoCommands.h"
#include "script/console/zoConsolePrint.h"
#include "script/console/zoKeyBindings.h"
#include "script/console/zoStringVar.h"
#include "script/console/zoVarTable.h"
#include "script/xScriptInterpreter.h"
#include "script/xScriptLexer.h"

#include <algorithm>

namespace zo {

namespace {

// This handle shares ownership, so setting another environment or null may destroy the one held
// before.
x::H<Environment> g_environment;

// The settings and start-up scripts a player keeps are a few KB; one past this is no
// file of ours, and the compiler would hold all of it and more.
constexpr uint32_t kMaxScriptFileBytes = 4u << 20;

const char16_t kTooDeep[] = u"    too many nested loads: a file that loads itself?";

// One line of a report: on the console while it exists, else in the program log.
void Report(const std::u16string& text)
{
    // The log gets a line end added; the console takes the text as one line without it.
    if (GetConsoleOutput())
        GetConsoleOutput()->Print(text);
    else
        ProgramLog(text + u"\n");
}

} // namespace

Environment* GetEnvironment() { return g_environment.GetPtr(); }

void SetEnvironment(Environment* environment) { g_environment = environment; }

Environment::Environment() : module_(&scriptEnvironment_)
{
    previousLog_ = x::LogOutput;
    previousPrint_ = x::script::PrintFunc;
    // If ConsolePrint is already the hook, another environment is alive. Making it the program log
    // as well would let ConsolePrint and ProgramLog call each other without end.
    if (x::LogOutput != &ConsolePrint)
        SetProgramLog(x::LogOutput);
    x::LogOutput = &ConsolePrint;
    x::script::PrintFunc = &ConsolePrint;
}

Environment::~Environment()
{
    if (GetConsoleValues() == this)
        SetConsoleValues(nullptr);
    // Releases the entries from last to first, an order that clearing the container would not
    // promise.
    while (!debug_.empty())
        debug_.pop_back();
    // Puts back what the constructor found, so environments that overlap must end in the reverse
    // order of their creation.
    x::LogOutput = previousLog_;
    x::script::PrintFunc = previousPrint_;
    if (previousLog_ != &ConsolePrint)
        SetProgramLog(previousLog_);
}

void Environment::Init()
{
    RegisterSecretNames();
    SetOptimizations(u"All");
    RegisterAll();
}

void Environment::SetOptimizations(const std::u16string& text)
{
    std::vector<std::u16string> words;
    x::SplitCommandLine(words, text.c_str());
    uint32_t mask = 0;
    for (const std::u16string& word : words) {
        bool known = false;
        for (const x::CpuOptimizationName& name : x::kCpuOptimizationNames) {
            // An unknown word is reported and skipped while the known ones still count. No words
            // at all give a mask of 0.
            if (word == name.name) {
                mask |= name.bit;
                known = true;
            }
        }
        if (!known)
            Report(u"\"" + word + u"\": unknown option");
    }
    const uint32_t kept = x::SetCpuOptimizations(mask);
    std::u16string list;
    for (const x::CpuOptimizationName& name : x::kCpuOptimizationNames) {
        // Lists the bits that SetCpuOptimizations returned, not those asked for. The entry for all
        // of them together is left out, as it would only repeat the single names.
        if (name.bit == x::kCpuAll || !(kept & name.bit))
            continue;
        if (!list.empty())
            list += u", ";
        list += name.name;
    }
    ConsoleOrLog(u"Using optimizations (" + list + u")\n");
}

// Runs a script for its effects alone. Unlike LoadConfig, a failure goes just to the program log
// and neither marks the settings as failed nor touches bindings or snapshot.
void Environment::ExecFile(const std::u16string& path)
{
    if (loadDepth_ >= kMaxNestedLoads) {
        ++refusedLoads_;
        ProgramLog(u"^1Error loading \"" + path + u"\"\n");
        ProgramLog(kTooDeep + std::u16string(u"\n"));
        return;
    }
    ++loadDepth_;
    // Lowers the depth on each way out, exceptions included. ExecFile and LoadConfig share the
    // counter, so a chain that alternates between them is stopped too.
    x::ScopeExit leave([this] { --loadDepth_; });
    try {
        module_.Compile(x::file::ReadText(path, kMaxScriptFileBytes));
        module_.Run(x::script::kRunSilent);
    } catch (const x::Exception& e) {
        ProgramLog(u"^1Error loading \"" + path + u"\"\n");
        ProgramLog(u"    " + e.GetText() + u"\n");
    }
}

void Environment::LoadConfig(const std::u16string& path)
{
    if (loadDepth_ >= kMaxNestedLoads) {
        ++refusedLoads_;
        configFailed_ = true;
        // Only a file that exists needs a backup before the next save; a missing one has nothing
        // to lose.
        if (x::file::ExistsOnDisk(path)) {
            configLoadFailed_ = true;
            failedPath_ = path;
        }
        Report(u"^1Error loading \"" + path + u"\"");
        Report(kTooDeep);
        return;
    }
    // Something there that does not open (a folder, a loop of links) is the player's as
    // much as a file that does not compile, and no copy of it can be kept: it is never
    // written over.
    const std::u16string unreadable = x::file::WhyUnreadable(path);
    if (!unreadable.empty()) {
        configFailed_ = true;
        unreadablePath_ = path;
        Report(u"^1Error loading \"" + path + u"\"");
        Report(u"    " + unreadable + u": the file is kept and not written");
        // The program goes on with default bindings and a fresh snapshot, as it does after a load
        // that failed to compile.
        SetDefaultBindings();
        TakeSnapshot();
        return;
    }
    // The same path can be read again, so SaveConfig may write to it once more.
    if (path == unreadablePath_)
        unreadablePath_.clear();
    ++loadDepth_;
    x::ScopeExit leave([this] { --loadDepth_; });
    // Take a file that loads itself: the innermost call is refused and raises refusedLoads_ from 0
    // to 1. Each outer call then returns without an exception but sees 1 against its own 0, so
    // configLoadFailed_ stays set and the next save makes a backup.
    const int32_t refusedBefore = refusedLoads_;
    try {
        module_.Compile(x::file::ReadText(path, kMaxScriptFileBytes));
        module_.Run(x::script::kRunSilent);
        // A file that only read because its own nested load was stopped is still broken.
        if (path == failedPath_ && refusedLoads_ == refusedBefore)
            configLoadFailed_ = false;
    } catch (const x::Exception& e) {
        configFailed_ = true;
        // A file that is there but did not load is the player's: it is kept before the
        // defaults are written over it.
        if (x::file::ExistsOnDisk(path)) {
            configLoadFailed_ = true;
            failedPath_ = path;
        }
        Report(u"^1Error loading \"" + path + u"\"");
        Report(u"    " + e.GetText());
    }
    // Reached after success and failure alike. The snapshot comes last so that it holds what the
    // file set, including what a broken file set before it stopped.
    SetDefaultBindings();
    TakeSnapshot();
}

void Environment::SaveConfig(const std::u16string& path)
{
    if (!unreadablePath_.empty() && path == unreadablePath_) {
        Report(u"^1\"" + path + u"\" is not saved: it could not be read");
        return;
    }
    try {
        // The copy is made before the file is opened for writing: "game.cfg" goes to
        // "game.cfg.bak". If copying throws, nothing is written and the flag stays set for the
        // next try. Once it succeeds the flag is cleared, so later saves do not replace the
        // player's copy with our own output.
        if (configLoadFailed_ && path == failedPath_ && x::file::ExistsOnDisk(path)) {
            x::file::Copy(path, path + u".bak", true);
            configLoadFailed_ = false;
        }
        x::H<x::file::Text> file = new x::file::Text(path);
        WriteConfig(file->GetStream());
        file->Close();
    } catch (const x::Exception& e) {
        if (GetConsoleOutput())
            GetConsoleOutput()->Print(u"^1" + e.GetText());
        else
            ProgramLog(u"^1" + e.GetText() + u"\n");
    }
}

bool Environment::IsConfigName(const std::u16string& path) const
{
    if (IsSafeFileName(path))
        return true;
    // A full path is accepted when it starts with the player's folder and the rest is a safe
    // relative name. With the folder "/home/u/", "/home/u/game.cfg" passes and "/home/u/../a" does
    // not.
    return !userFolder_.empty() && path.size() > userFolder_.size() &&
           path.compare(0, userFolder_.size(), userFolder_) == 0 && IsSafeFileName(path.substr(userFolder_.size()));
}

void Environment::WriteValue(x::fStream& file, const std::u16string& name, bool quoteNumber)
{
    // The kind of the variable decides how it is written: 32 becomes "32" in quotes if quoteNumber
    // is set and plain 32 if not, and true becomes 1. An unknown name or another kind writes no
    // line.
    x::script::Var* value = FindValue(name);
    std::u16string text;
    if (auto* s = dynamic_cast<x::script::StringVar*>(value))
        text = u"\"" + x::script::EscapeScriptString(s->Get()) + u"\"";
    else if (auto* i = dynamic_cast<x::script::IntVar*>(value))
        text = quoteNumber ? u"\"" + NumberText(i->Get()) + u"\"" : NumberText(i->Get());
    else if (auto* b = dynamic_cast<x::script::BoolVar*>(value))
        text = b->Get() ? u"1" : u"0";
    else if (auto* r = dynamic_cast<x::script::RealVar*>(value))
        text = NumberText(r->Get());
    else
        return;
    file.WriteText(name + u" = " + text + u";\n");
}

void Environment::WriteBindings(x::fStream& file, ConsoleKeyDevice* device)
{
    if (!device)
        return;
    for (int32_t code = 0; code < device->GetKeyCount(); ++code) {
        for (int32_t condition = 0; condition < kKeyConditionCount; ++condition) {
            const Script& script = device->GetScript(code, static_cast<KeyCondition>(condition));
            const std::u16string& text = script.GetText();
            // A binding that sets the password would carry it into the file in clear. One
            // that did not compile would stop every later load of the file at its line.
            if (text.empty() || IsSecretLine(text) || script.HasCompileError())
                continue;
            // The line is a call of the Bind command, with key, condition and text in the order
            // its signature has them. Escaping keeps quotes inside the script from ending the
            // string early.
            file.WriteText(u"Bind(\"" + device->GetKeyName(code) + u"\", \"" + KeyConditionName(condition) + u"\", \"" +
                           x::script::EscapeScriptString(text) + u"\");\n");
        }
    }
}

void Environment::WriteConfig(x::fStream& file)
{
    std::vector<const VarRow*> lines;
    for (int32_t i = 0; i < kSavedVarCount; ++i) {
        // A row whose line is 0 or less is not written to the file.
        if (kSavedVars[i].line > 0)
            lines.push_back(&kSavedVars[i]);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const VarRow* a, const VarRow* b) { return a->line < b->line; });
    for (const VarRow* row : lines)
        WriteValue(file, row->name, row->flags & VarRow::QuotedNumber);
    // Has to stand before the Bind lines, since on loading it would otherwise wipe them.
    file.WriteText(u"UnbindAll();\n");
    WriteBindings(file, devices_.keyboard);
    WriteBindings(file, devices_.mouseKeys);
    if (IsDebugInfo()) {
        for (int32_t i = 0; i < kDebugVarCount; ++i)
            WriteValue(file, kDebugVars[i].name, kDebugVars[i].flags & VarRow::QuotedNumber);
    }
}

bool Environment::StartUp(const StartOptions& options)
{
    // Comes first because the commands find the environment through GetEnvironment. The values are
    // published only after Init, when the variables are registered.
    SetEnvironment(this);
    Init();
    SetConsoleValues(this);
    userFolder_ = options.userFolder;
    std::u16string configName = options.configName;
    // "/cfg=" names a file in the player's folder, never one beside or above it.
    if (!IsSafeFileName(configName)) {
        Report(u"^1Refused settings file name outside the player's folder: '" + configName + u"', using game.cfg");
        configName = u"game.cfg";
    }
    // Joined without a separator, so userFolder must end with one; the prefix test in IsConfigName
    // relies on that as well.
    configPath_ = userFolder_ + configName;
    // Looked up before the load, so that a file written by a script during start-up does not count
    // as one that was there.
    const bool existed = x::file::ExistsOnDisk(configPath_);
    LoadConfig(configPath_);
    // Runs after the settings file, so its values win; the snapshot is then taken again to include
    // them.
    ExecFile(options.autoexec);
    TakeSnapshot();
    // True when the player should be asked for settings: on request, without a settings file, or
    // after a failed load. Only configFailed_ is reset; the notes that SaveConfig needs are kept.
    const bool ask = options.askConfig || !existed || configFailed_;
    configFailed_ = false;
    return ask;
}

void Environment::ShutDown(bool save)
{
    // Saving needs the variables and devices, so it comes before the environment is withdrawn.
    if (save)
        SaveConfig(configPath_);
    if (GetConsoleValues() == this)
        SetConsoleValues(nullptr);
    // May release the last handle of this environment: nothing may follow.
    if (GetEnvironment() == this)
        SetEnvironment(nullptr);
}

x::script::Var* Environment::FindValue(const std::u16string& name) const
{
    const x::script::NameEntry entry = module_.FindNameExact(name);
    // Functions and names of other modules give null, as do unknown names. The pointer returned is
    // borrowed from the module.
    if (entry.kind != x::script::nameVariable || entry.moduleId != module_.GetId())
        return nullptr;
    const x::script::VariableEntry* variable = module_.GetVariable(entry.moduleId, entry.index);
    return variable ? variable->value.GetPtr() : nullptr;
}

bool Environment::IsSecretLine(const std::u16string& line) const
{
    // Shortened names reach a variable too ("net:x:password"), so the last part of the
    // name anywhere in the line counts.
    for (const x::H<x::script::Var>& value : saved_) {
        const auto* text = dynamic_cast<const StringVar*>(value.GetPtr());
        if (!text || !text->IsSecret())
            continue;
        for (int32_t i = 0; i < kSavedVarCount; ++i) {
            // Finds the name under which the secret variable is registered by comparing addresses,
            // since the loop starts from the value.
            if (FindValue(kSavedVars[i].name) != value.GetPtr())
                continue;
            const std::u16string name = kSavedVars[i].name;
            // For "net:x:password" rfind gives 5, and the part from 6 on is "password". Without a
            // colon npos + 1 wraps to 0 and the whole name is used.
            const std::u16string last = name.substr(name.rfind(u':') + 1);
            if (line.find(last) != std::u16string::npos)
                return true;
        }
    }
    return false;
}

void Environment::TakeSnapshot()
{
    std::lock_guard<std::mutex> lock(snapshotLock_);
    // The pairs of variable and entry are built on the first call only, so the variables must be
    // registered by then. They point into snapshot_, whose entries therefore have to stay where
    // they are.
    if (snapshotSources_.empty()) {
        auto find = [&](const VarRow* rows, int32_t count) {
            for (int32_t i = 0; i < count; ++i) {
                const VarRow& row = rows[i];
                // The engine's own names are asked of the devices, which live on this thread.
                if (row.kind >= VarRow::Language)
                    continue;
                snapshotSources_.emplace_back(FindValue(row.name), &snapshot_[row.name]);
            }
        };
        find(kSavedVars, kSavedVarCount);
        find(kDebugVars, kDebugVarCount);
    }
    for (auto& [value, entry] : snapshotSources_) {
        // Stands outside the chain below, so a value that is both a choice and a string fills both
        // fields. A variable that was not found is null, fails each cast and leaves its entry as
        // it was.
        if (auto* choice = dynamic_cast<StringEnumVar*>(value))
            entry->choice = choice->GetIndex();
        if (auto* text = dynamic_cast<x::script::StringVar*>(value))
            entry->text = text->Get();
        else if (auto* number = dynamic_cast<x::script::IntVar*>(value))
            entry->number = number->Get();
        else if (auto* flag = dynamic_cast<x::script::BoolVar*>(value))
            entry->flag = flag->Get();
    }
}

const Environment::Snapshot* Environment::FindSnapshot(std::u16string_view name) const
{
    // Takes no lock itself; that is left to the caller.
    const auto it = snapshot_.find(name);
    return it == snapshot_.end() ? nullptr : &it->second;
}

std::optional<std::u16string> Environment::Text(std::u16string_view name) const
{
    // Read is given both routes to the value, the snapshot field and a getter for the variable
    // itself. Int, Bool and ChoiceIndex differ only in kind and field.
    return Read<x::script::StringVar>(name, &Snapshot::text, [](const auto& v) { return v.Get(); });
}

std::optional<int> Environment::Int(std::u16string_view name) const
{
    return Read<x::script::IntVar>(name, &Snapshot::number, [](const auto& v) { return int(v.Get()); });
}

std::optional<bool> Environment::Bool(std::u16string_view name) const
{
    return Read<x::script::BoolVar>(name, &Snapshot::flag, [](const auto& v) { return v.Get(); });
}

std::optional<int> Environment::ChoiceIndex(std::u16string_view name) const
{
    return Read<StringEnumVar>(name, &Snapshot::choice, [](const auto& v) { return int(v.GetIndex()); });
}

bool Environment::TakeChanged(std::u16string_view name) const
{
    // Asking clears the flag, so a call from another thread returns early and leaves the change to
    // be seen on the environment's own thread.
    if (!OnOwnThread())
        return false;
    x::script::Var* value = FindValue(std::u16string(name));
    return value && value->TestAndClearChanged();
}

} // namespace zo
