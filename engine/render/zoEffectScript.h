#pragma once
#include "base/xClassBuilder.h"
#include "base/xSmartPtr.h"
#include "platform/fx/pfEffect.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zo {

class Effect;
class EffectCommand;

// What every command of a script sees: the pass the last command yielded, where the
// script stands, and while parsing the loops and ifs still waiting for their end.
struct EffectScriptState {
    int32_t passResult = -1;
    // While parsing: the number of commands parsed so far.
    int32_t programCounter = 0;
    // Newest last; each entry is the opening command and its instruction index.
    std::vector<std::pair<x::H<EffectCommand>, int32_t>> openBlocks;
};

// One instruction of a script. A command is made by its class name ("Effect" + the
// instruction's name + "Command"), takes its arguments once when parsed, and runs each
// time the script reaches it.
class EffectCommand : public x::ImplementType<EffectCommand> {
public:
    static void DescribeClass(x::StdClass& cls);

    // Hands the first argument (or an empty one) to InitArgument.
    virtual void Init(EffectScriptState& state, Effect* effect, const std::vector<std::u16string>& arguments);
    virtual void InitArgument(EffectScriptState& state, Effect* effect, const std::u16string& argument);
    virtual void Execute(EffectScriptState& state);
};

// What a technique or a pass runs when the effect draws: the commands of its "Script"
// annotation. A technique script whose commands name no pass runs every pass in order.
class EffectScript : public x::ImplementType<EffectScript> {
public:
    static void DescribeClass(x::StdClass& cls);

    virtual void Reset();
    // Runs commands until one yields a pass; -1 once the script is through.
    virtual int32_t NextPass();
    // Every command once, from the start; always -1.
    virtual int32_t RunAll();
    // Parses the handle's "Script" annotation; a technique's handle also gives the
    // implicit passes. Throws x::Exception with the instruction's index on a bad script.
    virtual void Load(Effect* effect, pf::D3DXHANDLE handle);

    // The text of a "Script" annotation in place of the commands held; the effect's
    // current technique gives the passes named.
    void Parse(Effect* effect, const std::u16string& text);

    const std::vector<x::H<EffectCommand>>& GetCommands() const { return commands_; }

    // A run of the script from its reset ends after this many commands: loops read their
    // counts from the effect file, and a file must not keep a frame from ending.
    static constexpr int32_t kMaxCommandsPerRun = 1 << 16;

private:
    EffectScriptState state_;
    int32_t commandsRun_ = 0;
    std::vector<x::H<EffectCommand>> commands_;
};

} // namespace zo
