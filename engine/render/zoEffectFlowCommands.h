#pragma once
#include "engine/render/zoEffectScript.h"

#include <cstdint>

namespace zo {

// Yields one pass of the effect's current technique, found by name when parsed.
class EffectPassCommand : public x::ImplementType<EffectPassCommand, EffectCommand> {
public:
    EffectPassCommand() = default;
    explicit EffectPassCommand(int32_t pass) : pass_(pass) {}

    static void DescribeClass(x::StdClass& cls);

    void InitArgument(EffectScriptState& state, Effect* effect, const std::u16string& argument) override;
    void Execute(EffectScriptState& state) override;

    int32_t GetPass() const { return pass_; }

private:
    int32_t pass_ = -1;
};

// Opens a block run as many times as an int parameter says, at least once. The count is
// read again each time a finished loop is entered anew.
class EffectLoopByCountCommand : public x::ImplementType<EffectLoopByCountCommand, EffectCommand> {
public:
    static void DescribeClass(x::StdClass& cls);

    void InitArgument(EffectScriptState& state, Effect* effect, const std::u16string& argument) override;
    void Execute(EffectScriptState& state) override;

    int32_t GetCount() const { return count_; }
    int32_t GetIteration() const { return iteration_; }

private:
    Effect* effect_ = nullptr;
    pf::D3DXHANDLE parameter_ = nullptr;
    int32_t count_ = 0;
    int32_t iteration_ = 0;
};

// Sends the script back to its loop while iterations remain.
class EffectLoopEndCommand : public x::ImplementType<EffectLoopEndCommand, EffectCommand> {
public:
    static void DescribeClass(x::StdClass& cls);

    void InitArgument(EffectScriptState& state, Effect* effect, const std::u16string& argument) override;
    void Execute(EffectScriptState& state) override;

private:
    x::H<EffectLoopByCountCommand> loop_;
    int32_t loopIndex_ = 0;
};

// Skips to the end of its block while a bool parameter is false.
class EffectIfCommand : public x::ImplementType<EffectIfCommand, EffectCommand> {
public:
    static void DescribeClass(x::StdClass& cls);

    void InitArgument(EffectScriptState& state, Effect* effect, const std::u16string& argument) override;
    void Execute(EffectScriptState& state) override;

    void SetEnd(int32_t index) { end_ = index; }

private:
    Effect* effect_ = nullptr;
    pf::D3DXHANDLE parameter_ = nullptr;
    int32_t end_ = 0;
};

class EffectIfEndCommand : public x::ImplementType<EffectIfEndCommand, EffectCommand> {
public:
    static void DescribeClass(x::StdClass& cls);

    void InitArgument(EffectScriptState& state, Effect* effect, const std::u16string& argument) override;
};

// The effect's top-level parameter of that name; null for none or an empty name.
pf::D3DXHANDLE FindEffectParameter(Effect* effect, const std::u16string& name);

} // namespace zo
