/*
 * Adds the game's variables to the engine's console environment and carries the saved ones through
 * the config file. RegisterAll creates them, WriteConfig writes script assignments, and LoadConfig
 * copies the log switch into the variable the shot evaluator uses. The handles are empty until
 * RegisterAll has run, which is why the config methods and GetSnookerEnv test them.
 */
#include "game/main/game_environment.h"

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
        // Only the first choice is checked here, because chosen_ must not be raised for a text
        // that is refused. Once chosen, or while read-only, the base class alone decides; a
        // read-only variable that was never chosen keeps reading as empty.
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

} // namespace

// Compares the whole text, case included. "Empty", no choice and unknown texts all give 0, so only
// a negative result means "None".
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

void Environment::RegisterAll()
{
    zo::Environment::RegisterAll();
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
    if (snookerEnv_)
        file.WriteText(std::u16string(kSnookerEnv) + u" = \"" + x::script::EscapeScriptString(snookerEnv_->Get()) +
                       u"\";\n");
    if (debugLogShotProc_)
        file.WriteText(std::u16string(kDebugLogShotProc) + u" = " + zo::NumberText(debugLogShotProc_->Get() ? 1 : 0) +
                       u";\n");
    if (freeCamera_)
        file.WriteText(std::u16string(kFreeCamera) + u" = " + zo::NumberText(freeCamera_->Get() ? 1 : 0) + u";\n");
}

void Environment::LoadConfig(const std::u16string& path)
{
    // The base class reads the file first; copying the switch before that would pass on the value
    // from before the load.
    zo::Environment::LoadConfig(path);
    if (debugLogShotProc_)
        DebugLogShotProc = debugLogShotProc_->Get();
}

std::u16string Environment::GetSnookerEnv() const { return snookerEnv_ ? snookerEnv_->Get() : std::u16string(); }

} // namespace g
