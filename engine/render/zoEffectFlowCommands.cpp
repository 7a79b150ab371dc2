/*
 * Implements the pass, loop and condition commands of an effect's script. During parsing,
 * InitArgument resolves names to handles or indices; opening commands push themselves with their
 * program counter onto openBlocks, and a closing command pops the last entry, so blocks must nest.
 * At run time, Execute steers through the shared EffectScriptState, by a pass number in passResult
 * or a changed programCounter.
 */
#include "engine/render/zoEffectFlowCommands.h"

#include "base/xException.h"
#include "base/xStr.h"
#include "engine/render/zoEffect.h"

namespace zo {

pf::D3DXHANDLE FindEffectParameter(Effect* effect, const std::u16string& name)
{
    pf::ID3DXEffect* fx = effect ? effect->GetInterface() : nullptr;
    if (!fx || name.empty())
        return nullptr;
    return fx->GetParameterByName(nullptr, x::ToNarrow(name).c_str());
}

void EffectPassCommand::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectPassCommand", &x::NewObject<EffectPassCommand>);
}

void EffectPassCommand::InitArgument(EffectScriptState&, Effect* effect, const std::u16string& argument)
{
    // The name is looked up in the technique current at parse time, so that must be set
    // beforehand. The loop turns the pass handle into its index, the form Execute yields; a
    // missing effect, technique or pass ends in the throw.
    pf::ID3DXEffect* fx = effect ? effect->GetInterface() : nullptr;
    const pf::D3DXHANDLE technique = fx ? fx->GetCurrentTechnique() : nullptr;
    const pf::D3DXHANDLE pass = technique ? fx->GetPassByName(technique, x::ToNarrow(argument).c_str()) : nullptr;
    pf::D3DXTECHNIQUE_DESC description{};
    if (pass && fx->GetTechniqueDesc(technique, &description) >= 0)
        for (uint32_t i = 0; i < description.Passes; ++i)
            if (fx->GetPass(technique, i) == pass) {
                pass_ = int32_t(i);
                return;
            }
    throw x::Exception(u"'" + argument + u"' : Unknown pass name", 0);
}

void EffectPassCommand::Execute(EffectScriptState& state) { state.passResult = pass_; }

void EffectLoopByCountCommand::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectLoopByCountCommand", &x::NewObject<EffectLoopByCountCommand>);
}

void EffectLoopByCountCommand::InitArgument(EffectScriptState& state, Effect* effect, const std::u16string& argument)
{
    effect_ = effect;
    parameter_ = FindEffectParameter(effect, argument);
    state.openBlocks.emplace_back(x::H<EffectCommand>(this), state.programCounter);
}

void EffectLoopByCountCommand::Execute(EffectScriptState&)
{
    // With a count of 3, the first call reads 3 and sets iteration 0, and two jumps back raise it
    // to 1 and 2. After that the test fails, so the next entry reads the count afresh.
    if (iteration_ + 1 < count_) {
        ++iteration_;
        return;
    }
    // A missing parameter is read through its null handle: the effect reports it.
    count_ = effect_ ? effect_->GetInt(parameter_) : 0;
    iteration_ = 0;
}

void EffectLoopEndCommand::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectLoopEndCommand", &x::NewObject<EffectLoopEndCommand>);
}

void EffectLoopEndCommand::InitArgument(EffectScriptState& state, Effect*, const std::u16string&)
{
    // Only the innermost open block is considered, so an if still open inside the loop makes this
    // throw.
    auto* loop = state.openBlocks.empty()
                     ? nullptr
                     : x::DynamicCast<EffectLoopByCountCommand>(state.openBlocks.back().first.GetPtr());
    if (!loop)
        throw x::Exception(u"LoopEnd : No matching loop by count found", 0);
    loop_ = loop;
    loopIndex_ = state.openBlocks.back().second;
    state.openBlocks.pop_back();
}

void EffectLoopEndCommand::Execute(EffectScriptState& state)
{
    // The script steps past this command next, so it lands on the loop itself.
    if (loop_ && loop_->GetIteration() + 1 < loop_->GetCount())
        state.programCounter = loopIndex_ - 1;
}

void EffectIfCommand::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectIfCommand", &x::NewObject<EffectIfCommand>);
}

void EffectIfCommand::InitArgument(EffectScriptState& state, Effect* effect, const std::u16string& argument)
{
    effect_ = effect;
    parameter_ = FindEffectParameter(effect, argument);
    state.openBlocks.emplace_back(x::H<EffectCommand>(this), state.programCounter);
}

void EffectIfCommand::Execute(EffectScriptState& state)
{
    // With the if at 2 and its end at 5, a false parameter sets 5 and the script's own step
    // continues at 6. Without an effect the block runs.
    if (effect_ && !effect_->GetBool(parameter_))
        state.programCounter = end_;
}

void EffectIfEndCommand::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectIfEndCommand", &x::NewObject<EffectIfEndCommand>);
}

void EffectIfEndCommand::InitArgument(EffectScriptState& state, Effect*, const std::u16string&)
{
    auto* open = state.openBlocks.empty() ? nullptr
                                          : x::DynamicCast<EffectIfCommand>(state.openBlocks.back().first.GetPtr());
    if (!open)
        throw x::Exception(u"IfEnd : No matching if found", 0);
    // The counter is this command's own index during parsing, which becomes the jump target of the
    // matching if.
    open->SetEnd(state.programCounter);
    state.openBlocks.pop_back();
}

} // namespace zo
