#include "game/app/program/game_environment.h"

#include "engine/render/zoPipeline.h"
#include "engine/render/zoRenderPhase.h"
#include "game/physics/shot_evaluator.h"
#include "script/console/zoVar.h"
#include "script/xScriptLexer.h"
#include "script/xScriptTypes.h"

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

const char16_t* const kPopulations[] = {u"None", u"Empty", u"Medium population", u"Full population"};

std::u16string FlagText(const x::H<x::script::BoolVar>& flag) { return flag->Get() ? u"1" : u"0"; }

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
    freeCamera_.Reset();
    debugLogShotProc_.Reset();
    snookerEnv_.Reset();
    musicVolume_.Reset();
    postprocessing_.Reset();
    shadows_.Reset();
    drawHud_.Reset();
}

void Environment::RegisterAll()
{
    zo::Environment::RegisterAll();
    drawHud_ = new zo::BoolVar(true);
    Register(drawHud_.GetPtr(), kDrawHud, x::script::typeBool);
    shadows_ = new zo::BoolVar(true);
    Register(shadows_.GetPtr(), kShadows, x::script::typeBool);
    postprocessing_ = new zo::BoolVar(true);
    Register(postprocessing_.GetPtr(), kPostprocessing, x::script::typeBool);
    // The engine registered a "music:volume" of its own: the later variable takes the
    // name, and the engine's keeps its value where no one reaches it.
    musicVolume_ = new zo::RangedRealVar(1.0, 0.0, 1.0);
    Register(musicVolume_.GetPtr(), kMusicVolume, x::script::typeReal);
    x::H<UnchosenEnumVar> population = new UnchosenEnumVar;
    for (const char16_t* value : kPopulations)
        population->AddValue(value);
    snookerEnv_ = population.GetPtr();
    Register(snookerEnv_.GetPtr(), kSnookerEnv, x::script::typeString);
    freeCamera_ = new zo::BoolVar(false);
    Register(freeCamera_.GetPtr(), kFreeCamera, x::script::typeBool);
    aimChoice_ = new zo::StringEnumVar;
    aimChoice_->AddValue(u"Off");
    aimChoice_->AddValue(u"On");
    aimChoice_->SetIndex(0);
    debugLogShotProc_ = new zo::BoolVar(false);
    Register(debugLogShotProc_.GetPtr(), kDebugLogShotProc, x::script::typeBool);
}

void Environment::WriteConfig(x::fStream& file)
{
    zo::Environment::WriteConfig(file);
    if (!drawHud_)
        return;
    // The engine's lines hold a "music:volume" of its unreachable variable: this later
    // line is the one that stays when the file runs.
    file.WriteText(std::u16string(kShadows) + u" = " + FlagText(shadows_) + u";\n");
    file.WriteText(std::u16string(kPostprocessing) + u" = " + FlagText(postprocessing_) + u";\n");
    file.WriteText(std::u16string(kMusicVolume) + u" = " + zo::NumberText(musicVolume_->Get()) + u";\n");
    file.WriteText(std::u16string(kDrawHud) + u" = " + FlagText(drawHud_) + u";\n");
    file.WriteText(std::u16string(kSnookerEnv) + u" = \"" + x::script::EscapeScriptString(snookerEnv_->Get()) +
                   u"\";\n");
    file.WriteText(std::u16string(kDebugLogShotProc) + u" = " + FlagText(debugLogShotProc_) + u";\n");
    file.WriteText(std::u16string(kFreeCamera) + u" = " + FlagText(freeCamera_) + u";\n");
}

void Environment::SetDefaultBindings()
{
    zo::Environment::SetDefaultBindings();
    if (debugLogShotProc_)
        DebugLogShotProc = debugLogShotProc_->Get();
}

void Environment::Apply(bool force)
{
    // The engine's part found "music:volume" by name, the game's variable, and took its
    // change mark: only a forced apply is left to do here.
    zo::Environment::Apply(force);
    if (musicVolume_ && (musicVolume_->TestAndClearChanged() || force) && devices_.music)
        devices_.music->SetVolume(static_cast<float>(musicVolume_->Get()));
}

void Environment::ApplyPipelineSwitches()
{
    zo::Pipeline* pipeline = zo::GetGlobalPipeline();
    if (!pipeline || !shadows_)
        return;
    if (zo::RenderPhase* phase = pipeline->FindPhase(u"Shadows"); phase && phase->IsEnabled())
        phase->SetEnabled(shadows_->Get());
    for (const char16_t* name : {u"Bloom", u"MotionBlur"}) {
        if (zo::RenderPhase* phase = pipeline->FindPhase(name))
            phase->SetEnabled(phase->IsEnabled() && postprocessing_->Get());
    }
}

std::u16string Environment::GetSnookerEnv() const { return snookerEnv_ ? snookerEnv_->Get() : std::u16string(); }

} // namespace g
