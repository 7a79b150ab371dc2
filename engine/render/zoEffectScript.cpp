/*
 * Turns script text into a list of command objects and steps through it one pass at a time. Load
 * finds the text, Parse makes and initialises a command per instruction, and a technique whose
 * script names no pass gets its passes appended. Parsing and running share state_: the program
 * counter counts instructions in the first and selects the next command in the second. Parse
 * leaves it behind the last parsed command, so Reset has to come before NextPass for a run from
 * the start.
 */
#include "engine/render/zoEffectScript.h"

#include "base/xException.h"
#include "base/xParser.h"
#include "base/xReflection.h"
#include "base/xStr.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectFlowCommands.h"

namespace zo {

namespace {

// The arguments after "=": names split by ",". A position without a name is an empty
// argument, and anything but a "," right after an argument ends the list.
std::vector<std::u16string> ReadArguments(x::Parser& parser)
{
    // "=a,,b" gives three arguments with the middle one empty, while an instruction without "="
    // gives none.
    std::vector<std::u16string> arguments;
    parser.SkipSpaces();
    if (*parser.GetPosition() != u'=')
        return arguments;
    parser.SetPosition(parser.GetPosition() + 1);
    for (;;) {
        std::u16string argument;
        parser.ReadWord(argument);
        arguments.push_back(argument);
        if (*parser.GetPosition() != u',')
            return arguments;
        parser.SetPosition(parser.GetPosition() + 1);
    }
}

x::H<EffectCommand> MakeCommand(const std::u16string& name)
{
    // "Pass" asks for EffectPassCommand. An object of a class that is no EffectCommand fails the
    // cast and counts as unknown too.
    x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(u"Effect" + name + u"Command"));
    x::H<EffectCommand> command(x::DynamicCast<EffectCommand>(made.GetPtr()));
    if (!command)
        throw x::Exception(u"'" + name + u"' : Unknown command", 0);
    return command;
}

} // namespace

void EffectCommand::DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"EffectCommand"); }

void EffectCommand::Init(EffectScriptState& state, Effect* effect, const std::vector<std::u16string>& arguments)
{
    InitArgument(state, effect, arguments.empty() ? std::u16string() : arguments.front());
}

void EffectCommand::InitArgument(EffectScriptState&, Effect*, const std::u16string&) {}

void EffectCommand::Execute(EffectScriptState&) {}

void EffectScript::DescribeClass(x::StdClass& cls) { cls.Register(u"EffectScript", &x::NewObject<EffectScript>); }

void EffectScript::Reset()
{
    state_.openBlocks.clear();
    state_.programCounter = 0;
    state_.passResult = -1;
    commandsRun_ = 0;
}

int32_t EffectScript::NextPass()
{
    state_.passResult = -1;
    while (state_.programCounter >= 0 && size_t(state_.programCounter) < commands_.size()) {
        // The count goes on across NextPass calls until Reset. Command 65537 is not executed; the
        // counter moves to the end, so later calls return -1 as well.
        if (++commandsRun_ > kMaxCommandsPerRun) {
            state_.programCounter = int32_t(commands_.size());
            state_.passResult = -1;
            break;
        }
        // Held for the call: a command may not outlive its own run.
        const x::H<EffectCommand> command = commands_[size_t(state_.programCounter)];
        command->Execute(state_);
        // The step follows Execute, so a command that jumps must leave the index before its goal:
        // 4 to go on at 5.
        ++state_.programCounter;
        if (state_.passResult != -1)
            break;
    }
    return state_.passResult;
}

int32_t EffectScript::RunAll()
{
    Reset();
    while (NextPass() != -1) {
    }
    return -1;
}

void EffectScript::Load(Effect* effect, pf::D3DXHANDLE handle)
{
    pf::ID3DXEffect* fx = effect ? effect->GetInterface() : nullptr;
    if (!fx)
        return;
    if (const pf::D3DXHANDLE annotation = fx->GetAnnotationByName(handle, "Script")) {
        pf::D3DXPARAMETER_DESC description{};
        if (fx->GetParameterDesc(annotation, &description) >= 0 && description.Type == pf::D3DXPT_STRING)
            Parse(effect, effect->GetString(annotation));
    }
    pf::D3DXTECHNIQUE_DESC technique{};
    if (fx->GetTechniqueDesc(handle, &technique) < 0)
        return;   // a pass: its script is all it runs
    // The list is flat, so a pass command inside a loop or an if also keeps the implicit passes
    // out.
    for (const x::H<EffectCommand>& command : commands_)
        if (x::DynamicCast<EffectPassCommand>(command.GetPtr()))
            return;
    for (uint32_t pass = 0; pass < technique.Passes; ++pass)
        commands_.push_back(x::H<EffectCommand>(new EffectPassCommand(int32_t(pass))));
}

void EffectScript::Parse(Effect* effect, const std::u16string& text)
{
    Reset();
    commands_.clear();
    x::Parser parser(text);
    for (;;) {
        try {
            std::u16string name;
            if (!parser.ReadWord(name))
                break;
            const std::vector<std::u16string> arguments = ReadArguments(parser);
            parser.Expect(u';');
            x::H<EffectCommand> command = MakeCommand(name);
            command->Init(state_, effect, arguments);
            commands_.push_back(command);
        } catch (const x::Exception& e) {
            // The counter has not moved on yet, so an error in the third instruction is reported
            // as #2.
            throw x::Exception(u"Error in instruction #" + x::IntToStr(state_.programCounter) + u"\n" + e.GetText(), 0);
        }
        ++state_.programCounter;
    }
    if (!state_.openBlocks.empty()) {
        state_.openBlocks.clear();
        throw x::Exception(u"Unexpected end of script", 0);
    }
}

} // namespace zo
