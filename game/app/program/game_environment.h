#pragma once
#include "base/xSmartPtr.h"
#include "script/console/zoEnvironment.h"
#include "script/console/zoStringEnumVar.h"

#include <string>
#include <string_view>
#include <vector>

namespace g {

// The game's console environment: the engine's, with the game's variables after the
// engine's table (the HUD, the shadows, the post-processing, the music's volume, the
// room's population, the camera's freedom, the shot evaluator's log switch, all saved in
// "game.cfg") and the on/off aiming aid, which only the program itself reaches.
class Environment : public zo::Environment {
public:
    static constexpr char16_t kDrawHud[] = u"drawHud";
    static constexpr char16_t kShadows[] = u"gfx:shadows";
    static constexpr char16_t kPostprocessing[] = u"gfx:postprocessing";
    static constexpr char16_t kMusicVolume[] = u"music:volume";
    static constexpr char16_t kSnookerEnv[] = u"game:snookerEnv";
    static constexpr char16_t kFreeCamera[] = u"game:freeCamera";
    static constexpr char16_t kDebugLogShotProc[] = u"game:debugLogShotProc";

    ~Environment() override;

    void RegisterAll() override;
    void WriteConfig(x::fStream& file) override;
    // Runs after every load of the settings, a failed one too: the shot evaluator's log
    // follows its switch only here, so a change from the console acts at the next load.
    void SetDefaultBindings() override;
    void Apply(bool force) override;

    // The pipeline's "Shadows", "Bloom" and "MotionBlur" follow the variables, but only
    // ever off: a phase the pipeline file disables, or an earlier call switched off, stays
    // off until the pipeline is loaded again.
    void ApplyPipelineSwitches();

    // "None", "Empty", "Medium population", "Full population", or "" while nothing was
    // chosen.
    std::u16string GetSnookerEnv() const;
    zo::StringEnumVar* GetAimChoice() const { return aimChoice_.GetPtr(); }

private:
    template <class T>
    T* GameVar(std::u16string_view name) const;

    std::vector<x::H<x::script::Var>> vars_;   // in the order of the game's rows
    x::H<zo::StringEnumVar> aimChoice_;
};

// The game's environment; null while the engine's is none or not the game's.
Environment* GetGameEnvironment();

// The room's density for a population choice; negative for "None", which neither
// updates nor draws the room.
float RoomDensity(const std::u16string& population);

} // namespace g
