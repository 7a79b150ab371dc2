#include "game/app/program/game_environment.h"

#include "engine/render/zoPipeline.h"
#include "engine/render/zoRenderPhase.h"
#include "game/physics/shot_evaluator.h"
#include "script/console/zoVar.h"
#include "script/console/zoVarTable.h"
#include "script/xScriptTypes.h"

#include <algorithm>
#include <vector>

namespace g {

namespace {

// An enumerated variable that may hold no choice at all: it reads as "" until a script,
// the settings file or the options choose one of its values. A text that is none of
// them is refused and the variable stays as it was, chosen or not.
class UnchosenEnumVar : public zo::StringEnumVar {
public:
    void Set(const std::u16string& value) override
    {
        if (!chosen_ && !readOnly_) {
            if (Find(value) < 0) {
                x::script::PrintFunc(u"'" + value + u"': invalid value");
                return;
            }
            chosen_ = true;
        }
        StringEnumVar::Set(value);
    }
    std::u16string Get() const override { return chosen_ ? StringEnumVar::Get() : std::u16string(); }

private:
    bool chosen_ = false;
};

using K = zo::VarRow;

// The game's variables, registered in this order after the engine's; "line" orders them
// in "game.cfg", after the engine's lines and the bindings. An enumeration without a
// default starts unchosen. The engine registered a "music:volume" of its own: the later
// variable takes the name, and the engine's keeps its value where no one reaches it.
// clang-format off
const zo::VarRow kGameVars[] = {
//    name                             kind           number text     min  max  values                                            maxLen line flags
    { Environment::kDrawHud,           K::Bool,       1,     nullptr, 0,   0,   nullptr,                                               0, 4, K::None },
    { Environment::kShadows,           K::Bool,       1,     nullptr, 0,   0,   nullptr,                                               0, 1, K::None },
    { Environment::kPostprocessing,    K::Bool,       1,     nullptr, 0,   0,   nullptr,                                               0, 2, K::None },
    { Environment::kMusicVolume,       K::RangedReal, 1,     nullptr, 0,   1,   nullptr,                                               0, 3, K::None },
    { Environment::kSnookerEnv,        K::Enum,       0,     nullptr, 0,   0,   u"None|Empty|Medium population|Full population",       0, 5, K::None },
    { Environment::kFreeCamera,        K::Bool,       0,     nullptr, 0,   0,   nullptr,                                               0, 7, K::None },
    { Environment::kDebugLogShotProc,  K::Bool,       0,     nullptr, 0,   0,   nullptr,                                               0, 6, K::None },
};
// clang-format on

} // namespace

float RoomDensity(const std::u16string& population)
{
    if (population == u"None")
        return -1.0f;
    if (population == u"Medium population")
        return 0.4f;
    if (population == u"Full population")
        return 0.8f;
    return 0.0f;
}

Environment* GetGameEnvironment() { return dynamic_cast<Environment*>(zo::GetEnvironment()); }

Environment::~Environment()
{
    aimChoice_.Reset();
    while (!vars_.empty())
        vars_.pop_back();
}

template <class T>
T* Environment::GameVar(std::u16string_view name) const
{
    for (size_t i = 0; i < vars_.size(); ++i)
        if (name == kGameVars[i].name)
            return dynamic_cast<T*>(vars_[i].GetPtr());
    return nullptr;
}

void Environment::RegisterAll()
{
    zo::Environment::RegisterAll();
    vars_.clear();
    for (const zo::VarRow& row : kGameVars) {
        if (row.kind != K::Enum || row.textDefault) {
            vars_.push_back(RegisterRow(row));
            continue;
        }
        x::H<UnchosenEnumVar> choice = new UnchosenEnumVar;
        for (const std::u16string& value : zo::SplitValues(row.values))
            choice->AddValue(value);
        vars_.push_back(choice.GetPtr());
        Register(vars_.back(), row.name, x::script::typeString);
    }
    aimChoice_ = new zo::StringEnumVar;
    aimChoice_->AddValue(u"Off");
    aimChoice_->AddValue(u"On");
    aimChoice_->SetIndex(0);
}

void Environment::WriteConfig(x::fStream& file)
{
    zo::Environment::WriteConfig(file);
    if (vars_.empty())
        return;
    // The engine's lines hold a "music:volume" of its unreachable variable: this later
    // line is the one that stays when the file runs.
    std::vector<const zo::VarRow*> lines;
    for (const zo::VarRow& row : kGameVars)
        lines.push_back(&row);
    std::stable_sort(lines.begin(), lines.end(), [](const zo::VarRow* a, const zo::VarRow* b) { return a->line < b->line; });
    for (const zo::VarRow* row : lines)
        WriteValue(file, row->name, row->flags & K::QuotedNumber);
}

void Environment::SetDefaultBindings()
{
    zo::Environment::SetDefaultBindings();
    if (const auto* flag = GameVar<x::script::BoolVar>(kDebugLogShotProc))
        DebugLogShotProc = flag->Get();
}

void Environment::Apply(bool force)
{
    // The engine's part found "music:volume" by name, the game's variable, and took its
    // change mark: only a forced apply is left to do here.
    zo::Environment::Apply(force);
    auto* volume = GameVar<x::script::RealVar>(kMusicVolume);
    if (volume && (volume->TestAndClearChanged() || force) && devices_.music)
        devices_.music->SetVolume(static_cast<float>(volume->Get()));
}

void Environment::ApplyPipelineSwitches()
{
    zo::Pipeline* pipeline = zo::GetGlobalPipeline();
    const auto* shadows = GameVar<x::script::BoolVar>(kShadows);
    const auto* postprocessing = GameVar<x::script::BoolVar>(kPostprocessing);
    if (!pipeline || !shadows || !postprocessing)
        return;
    if (zo::RenderPhase* phase = pipeline->FindPhase(u"Shadows"); phase && phase->IsEnabled())
        phase->SetEnabled(shadows->Get());
    for (const char16_t* name : {u"Bloom", u"MotionBlur"}) {
        if (zo::RenderPhase* phase = pipeline->FindPhase(name))
            phase->SetEnabled(phase->IsEnabled() && postprocessing->Get());
    }
}

std::u16string Environment::GetSnookerEnv() const
{
    const auto* choice = GameVar<zo::StringEnumVar>(kSnookerEnv);
    return choice ? choice->Get() : std::u16string();
}

} // namespace g
