#pragma once
#include "engine/devices/zoSoundBuffer.h"
#include "engine/scene/zoScene.h"
#include "game/table/onlooker.h"

#include <string>
#include <vector>

namespace g {

// The room around the table: a scene whose seats are spectators. Loading fills the front
// rows with live actors and the back rows with copies of ready-made crowd figures; the
// population shows a random share of them, and good breaks make them applaud.
class SnookerRoom : public zo::Scene {
public:
    static constexpr int kCrowdFileCount = 14;
    static const char16_t* const kCrowdFiles[kCrowdFileCount];

    SnookerRoom();

    // The room scene's root becomes this room's; then the spectators are found, dressed
    // and hidden. A scene file that yields nothing leaves the room empty. Errors of the
    // scene, node, skeleton and sound readers pass out.
    virtual void Load(const std::u16string& path);
    // Applauds when the break passed 50, 70 or 100 (once, however many it passed).
    virtual void OnBreakChanged(float probability, int32_t oldBreak, int32_t newBreak);
    // Applauds a break of 40 or more.
    virtual void OnBreakEnded(float probability, int32_t breakScore);

    // Shows each spectator with the chance p (clamped into 0..1), hides the others; a
    // value within 0.0001 of the current one changes nothing.
    void SetPopulation(float p);
    // Each spectator applauds with the chance, then the applause sound plays once.
    void Applaud(float probability);

    const std::vector<x::H<SnkSpectator>>& GetSpectators() const { return spectators_; }
    float GetPopulation() const { return population_; }
    const std::vector<x::H<zo::Node>>& GetCrowdNodes() const { return crowdNodes_; }
    zo::SoundBuffer* GetApplauseSound() const { return applause_.GetPtr(); }

private:
    std::vector<x::H<SnkSpectator>> spectators_;
    float population_ = 1.0f;
    std::vector<std::u16string> actorSkins_;
    std::vector<std::u16string> actorAnimations_;   // entry i belongs to skin i
    std::vector<x::H<zo::Node>> crowdNodes_;
    x::H<zo::SoundBuffer> applause_;
};

} // namespace g
