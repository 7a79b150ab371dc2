#pragma once
#include "base/xSmartPtr.h"
#include "script/console/zoEnvironment.h"
#include "script/console/zoStringEnumVar.h"

#include <string>

namespace g {

// The game's console environment: the engine's, with the game's variables beside the
// engine's table (the room's population, the camera's freedom, the shot evaluator's log
// switch, all saved in "game.cfg") and the on/off aiming aid, which only the program
// itself reaches.
class Environment : public zo::Environment {
public:
    static constexpr char16_t kSnookerEnv[] = u"game:snookerEnv";
    static constexpr char16_t kFreeCamera[] = u"game:freeCamera";
    static constexpr char16_t kDebugLogShotProc[] = u"game:debugLogShotProc";

    void RegisterAll() override;
    void WriteConfig(x::fStream& file) override;
    // The shot evaluator's log follows the switch only here: a change from the console
    // takes effect at the next load.
    void LoadConfig(const std::u16string& path) override;

    // "None", "Empty", "Medium population", "Full population", or "" while nothing was
    // chosen.
    std::u16string GetSnookerEnv() const;
    zo::StringEnumVar* GetAimChoice() const { return aimChoice_.GetPtr(); }

private:
    x::H<zo::StringEnumVar> snookerEnv_;
    x::H<x::script::BoolVar> freeCamera_;
    x::H<zo::StringEnumVar> aimChoice_;
    x::H<x::script::BoolVar> debugLogShotProc_;
};

// The room's density for a population choice; negative for "None", which neither
// updates nor draws the room.
float RoomDensity(const std::u16string& population);

} // namespace g
