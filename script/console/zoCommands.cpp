/*
 * Holds the table of console commands and the functions that carry them out. DeclareCommands gives
 * the script module one fixed entry point for a table row; when a script calls it, the entry looks
 * up the row's current body, which SetCommandBody may have replaced. A body takes its arguments
 * off the script stack, last one first, and works on the current environment and its devices.
 * Commands without an implementation here still take their arguments, and some of them print why
 * nothing happened.
 */
#include "script/console/zoCommands.h"

#include "base/xFind.h"
#include "base/xPath.h"
#include "base/xStr.h"
#include "script/console/zoConsolePrint.h"
#include "script/console/zoEnvironment.h"
#include "script/console/zoKeyBindings.h"
#include "script/xScriptVar.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <utility>

namespace zo {

namespace {

// Asked again at each use, since the environment can be set and cleared while the table lives on.
Environment* Env() { return GetEnvironment(); }
ConsoleFrame* Frame() { return Env() ? Env()->GetDevices().frame : nullptr; }

void Quit(x::script::Stack&)
{
    if (ConsoleFrame* frame = Frame())
        frame->Quit();
}

void ShowLog(x::script::Stack&)
{
    if (ConsoleFrame* frame = Frame())
        frame->ShowLog();
}

void Dir(x::script::Stack& stack)
{
    // The argument is taken before the first early return, so the stack is left the same whether
    // or not there is a console.
    const std::u16string mask = PopString(stack);
    if (!GetConsoleOutput())
        return;
    ConsoleOrLog(u"Directory of " + mask);
    int32_t files = 0, folders = 0;
    x::file::Find find;
    find.Begin(mask);
    while (find.Next()) {
        const std::u16string& name = find.GetName();
        // The folder's links to itself and its parent are neither printed nor counted: two files
        // and one subfolder end in "2 File(s)" and "1 Dir(s)".
        if (name == u"." || name == u"..")
            continue;
        if (find.IsFolder()) {
            ++folders;
            ConsoleOrLog(name + u"   <DIR>");
        } else {
            ++files;
            ConsoleOrLog(name);
        }
    }
    find.Close();
    ConsoleOrLog(x::ToWide(std::to_string(files).c_str()) + u" File(s)");
    ConsoleOrLog(x::ToWide(std::to_string(folders).c_str()) + u" Dir(s)");
}

void Bind(x::script::Stack& stack)
{
    // The script pushes key, event and text in that order, so they come off the stack reversed.
    // Swapping these lines would swap the arguments.
    const std::u16string text = PopString(stack);
    const std::u16string event = PopString(stack);
    const std::u16string key = PopString(stack);
    // A negative result means that the event name is unknown, and the binding is then dropped
    // without a message.
    const int32_t condition = KeyConditionFromName(event);
    if (condition < 0 || !Env() || !Env()->GetDevices().binder)
        return;
    Env()->GetDevices().binder->Bind(key, condition, text);
}

void ListBindings(ConsoleKeyDevice* device)
{
    if (!device)
        return;
    // Goes through each pair of key and condition, as a key holds a separate script for each
    // condition. Pairs with an empty script print nothing.
    for (int32_t code = 0; code < device->GetKeyCount(); ++code) {
        for (int32_t condition = 0; condition < kKeyConditionCount; ++condition) {
            const std::u16string& text = device->GetScript(code, static_cast<KeyCondition>(condition)).GetText();
            if (!text.empty())
                ConsolePrint(u"when " + device->GetKeyName(code) + u" " + KeyConditionName(condition) + u": \"" +
                             text + u"\"");
        }
    }
}

void BindList(x::script::Stack&)
{
    if (Environment* environment = Env()) {
        ListBindings(environment->GetDevices().keyboard);
        ListBindings(environment->GetDevices().mouseKeys);
    }
}

void Unbind(ConsoleKeyDevice* device)
{
    if (!device)
        return;
    // Clears the scripts in place; the keys themselves stay. A saved settings file calls UnbindAll
    // ahead of its Bind lines, so loading it replaces the bindings instead of adding to them.
    for (int32_t code = 0; code < device->GetKeyCount(); ++code) {
        for (int32_t condition = 0; condition < kKeyConditionCount; ++condition)
            device->GetScript(code, static_cast<KeyCondition>(condition)).Clear();
    }
}

void UnbindAll(x::script::Stack&)
{
    if (Environment* environment = Env()) {
        Unbind(environment->GetDevices().keyboard);
        Unbind(environment->GetDevices().mouseKeys);
    }
}

void Save(x::script::Stack& stack)
{
    const std::u16string path = PopString(stack);
    // The frame is not used below, but without one the command does nothing, as in Load.
    if (!Env() || !Frame())
        return;
    // Settings files stay inside the program's and the player's folders.
    if (!Env()->IsConfigName(path)) {
        ConsolePrint(u"Error: " + path + u" is not a file name inside the program's folders");
        return;
    }
    Env()->SaveConfig(path);
}

void Load(x::script::Stack& stack)
{
    const std::u16string path = PopString(stack);
    if (!Env() || !Frame())
        return;
    if (!Env()->IsConfigName(path)) {
        ConsolePrint(u"Error: " + path + u" is not a file name inside the program's folders");
        return;
    }
    // The file is compiled and run as a script, so it may call Load again; LoadConfig limits how
    // deep that goes.
    Env()->LoadConfig(path);
}

void Optimize(x::script::Stack& stack)
{
    const std::u16string text = PopString(stack);
    if (Env())
        Env()->SetOptimizations(text);
}

void ShowStencil(x::script::Stack&)
{
    if (Env())
        Env()->RequestShowStencil();
}

void LogRenderCalls(x::script::Stack&)
{
    if (Env())
        Env()->RequestLogRenderCalls();
}

// Builds one assignment a line for the keys that have a name: a key named A gives KeyA = "A". A
// null device gives an empty text.
std::string KeyNames(ConsoleKeyDevice* device)
{
    std::u16string text;
    if (device) {
        for (int32_t code = 0; code < device->GetKeyCount(); ++code) {
            const std::u16string name = device->GetKeyName(code);
            if (!name.empty())
                text += u"Key" + name + u" = \"" + name + u"\"\n";
        }
    }
    return x::ToNarrow(text);
}

void WriteKeyNames(x::script::Stack& stack)
{
    const std::u16string path = PopString(stack);
    // Stricter than the test in Save and Load: a full path into the player's folder is refused
    // here too.
    if (!IsSafeFileName(path)) {
        ConsolePrint(u"Error: " + path + u" is not a file name inside the program's folders");
        return;
    }
    // Without an environment the text is empty, and the file is still created, with nothing in it.
    const std::string text = Env() ? KeyNames(Env()->GetDevices().keyboard) + KeyNames(Env()->GetDevices().mouseKeys)
                                   : std::string();
    // The pointer closes the file on each way out and skips the call when fopen gave null. Binary
    // mode keeps the line ends as they were built.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(x::file::NativePath(path).c_str(), "wb"),
                                               &std::fclose);
    // For an empty text fwrite returns 0, which equals the size, so that counts as success.
    if (!file || std::fwrite(text.data(), 1, text.size(), file.get()) != text.size())
        ConsolePrint(u"Error: can't write " + path);
}

// The scene and camera commands until the scene graph exists: no scene, no cameras.
template <int Arguments>
void Drop(x::script::Stack& stack)
{
    // The count must match the parameters in the command's signature, or values are left on the
    // stack or too many are taken.
    for (int i = 0; i < Arguments; ++i)
        stack.Pop();
}

// The message is a template argument so that each instance is a plain function that fits
// CommandBody. That needs an array with static storage, as the ones below are, not a literal.
template <const char16_t* Message, int Arguments>
void Missing(x::script::Stack& stack)
{
    for (int i = 0; i < Arguments; ++i)
        stack.Pop();
    ConsolePrint(Message);
}

constexpr char16_t kNoPvsScene[] = u"Couldn't buid PVS.No scene";
constexpr char16_t kNoEffectsScene[] = u"^1Couldn't execute operation .No scene";
constexpr char16_t kNoSaveScene[] = u"^1Couldn't save scene.No scene";
constexpr char16_t kNoCamera[] = u"Couldn't set camera params. No camera";
constexpr char16_t kNoBindCamera[] = u"Couldn't bind camera. No fly around camera";
constexpr char16_t kNoUnbindCamera[] = u"Couldn't unbind camera. No fly around camera";
constexpr char16_t kNoSpeedCamera[] = u"Couldn't change speed. No fly around camera";
constexpr char16_t kNoPhaseCamera[] = u"Couldn't change phase. No fly around camera";
constexpr char16_t kNoOptimizeScene[] = u"Couldn't optimize. No scene";
constexpr char16_t kNoTreeScene[] = u"^1Couldn't buid KDTrees.No scene";
constexpr char16_t kNoSplitScene[] = u"^1Couldn't split nodes.No scene";
constexpr char16_t kNoVisibilityScene[] = u"^1Couldn't change visibility. No scene";

// The signature serves twice: it is the declaration given to the script module and the key by
// which SetCommandBody finds the row.
struct Command {
    const char16_t* signature;
    CommandBody body;
};

// The position of a row is its command index, used by DeclareCommands and kEntries alike. The
// first 23 rows, up to gfx:LogRenderCalls, are those counted by kCommandsBeforeVariables, so a row
// put in among them moves that border. With fewer rows than kCommandCount the rest would be filled
// with null pointers.
std::array<Command, kCommandCount> g_commands = {{
    {u"void Quit();", &Quit},
    {u"void ShowLog();", &ShowLog},
    {u"void Dir(string);", &Dir},
    {u"void ReloadRes();", &Drop<0>},
    {u"void Bind(string, string, string);", &Bind},
    {u"void BindList();", &BindList},
    {u"void UnbindAll();", &UnbindAll},
    {u"void Clear();", &Drop<0>},
    {u"void Save(string);", &Save},
    {u"void Load(string);", &Load},
    {u"void MakeScreenshot();", &Drop<0>},
    {u"void PrintResStat();", &Drop<0>},
    {u"void Optimize(string);", &Optimize},
    {u"void scene:BuildPVSBySpline(string,string,real,real,int);", &Missing<kNoPvsScene, 5>},
    {u"void scene:BuildPVSByListNode(string,string,real,int);", &Missing<kNoPvsScene, 4>},
    {u"void scene:BindExtendedEffects();", &Missing<kNoEffectsScene, 0>},
    {u"void scene:SelectNodesByPattern(string);", &Drop<1>},
    {u"void gfx:UpdateCurves();", &Drop<0>},
    {u"void misc:PrintHierarchy(string);", &Drop<1>},
    {u"void misc:DumpClassInterfaces();", &Drop<0>},
    {u"void scene:Save();", &Missing<kNoSaveScene, 0>},
    {u"void camera:SetParams(real, real);", &Missing<kNoCamera, 2>},
    {u"void gfx:LogRenderCalls();", &LogRenderCalls},
    {u"void camera:Bind(string, string);", &Missing<kNoBindCamera, 2>},
    {u"void camera:Unbind();", &Missing<kNoUnbindCamera, 0>},
    {u"void camera:SetPlaybackSpeed(real);", &Missing<kNoSpeedCamera, 1>},
    {u"void camera:SetTimePhase(real);", &Missing<kNoPhaseCamera, 1>},
    {u"void gfx:ShowStencil();", &ShowStencil},
    {u"void gfx:PrintMemoryStatus();", &Drop<0>},
    {u"void gfx:HeightToNormalMap(string, string, real);", &Drop<3>},
    {u"void input:WriteKeyNames(string);", &WriteKeyNames},
    {u"void scene:OptimizeStaticNodes();", &Missing<kNoOptimizeScene, 0>},
    {u"void scene:BuildKDTrees(string);", &Missing<kNoTreeScene, 1>},
    {u"void scene:SplitNodes( string, int);", &Missing<kNoSplitScene, 2>},
    {u"void scene:SplitNodesByPattern( string, int);", &Missing<kNoSplitScene, 2>},
    {u"void scene:ChangeNodeVisibilityByPattern(string, bool);", &Missing<kNoVisibilityScene, 2>},
}};

// One entry point a command, so that a body put in later reaches functions already declared.
template <size_t I>
void Call(x::script::Stack& stack)
{
    // There is no test for null here; SetCommandBody keeps the rule by refusing a null body.
    g_commands[I].body(stack);
}

template <size_t... I>
constexpr std::array<CommandBody, kCommandCount> MakeEntries(std::index_sequence<I...>)
{
    // The pack runs from 0 to 35 and expands to &Call<0> up to &Call<35>, so entry i runs row i.
    // The index has to be part of the type because a CommandBody carries no data of its own.
    return {&Call<I>...};
}
constexpr std::array<CommandBody, kCommandCount> kEntries = MakeEntries(std::make_index_sequence<kCommandCount>());

template <class V, class R>
R PopAs(x::script::Stack& stack)
{
    // The value leaves the stack even when it is of another kind. The handle keeps hold of it
    // while the result is copied out.
    x::H<x::script::Var> value = stack.Pop();
    const auto* typed = dynamic_cast<const V*>(value.GetPtr());
    // A wrong kind is not converted: the caller gets an empty string, 0 or false.
    return typed ? typed->Get() : R();
}

} // namespace

std::u16string PopString(x::script::Stack& stack) { return PopAs<x::script::StringVar, std::u16string>(stack); }
double PopReal(x::script::Stack& stack) { return PopAs<x::script::RealVar, double>(stack); }
int32_t PopInt(x::script::Stack& stack) { return PopAs<x::script::IntVar, int32_t>(stack); }
bool PopBool(x::script::Stack& stack) { return PopAs<x::script::BoolVar, bool>(stack); }

const char16_t* GetCommandSignature(int32_t index)
{
    // Null for an index outside 0 to 35, so a caller can count up until it meets null.
    return index >= 0 && index < kCommandCount ? g_commands[static_cast<size_t>(index)].signature : nullptr;
}

bool SetCommandBody(std::u16string_view signature, CommandBody body)
{
    for (Command& command : g_commands) {
        // The texts must agree to the last space: "void scene:SplitNodes( string, int);" has one
        // after the bracket. A new body must take as many arguments as the signature names.
        if (signature == command.signature && body) {
            command.body = body;
            return true;
        }
    }
    return false;
}

void DeclareCommands(Environment& environment, int32_t first, int32_t last)
{
    // The range is cut to the table: -5 to 100 declares rows 0 to 35, and a first at or past last
    // declares nothing.
    for (int32_t i = std::max(first, 0); i < std::min(last, kCommandCount); ++i)
        environment.GetModule().DeclareFunction(g_commands[static_cast<size_t>(i)].signature,
                                                kEntries[static_cast<size_t>(i)]);
}

bool IsSafeFileName(const std::u16string& name)
{
    // Refuses an empty name, a path from the root with either slash, and a drive prefix such as
    // "C:", even when a relative path follows it.
    if (name.empty() || name[0] == u'/' || name[0] == u'\\' || (name.size() > 1 && name[1] == u':'))
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of(u"/\\", start);
        if (end == std::u16string::npos)
            end = name.size();
        // Only a whole part equal to ".." is refused: "cfg/../a" splits into "cfg", ".." and "a"
        // and fails, while "a..b" passes.
        if (name.compare(start, end - start, u"..") == 0)
            return false;
        // After a trailing slash start equals the size, which compare still accepts: the last part
        // is then empty and the next step ends the loop.
        start = end + 1;
    }
    return true;
}

} // namespace zo
