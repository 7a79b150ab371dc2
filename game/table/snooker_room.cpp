/*
 * Loads the room's scene, gathers the spectators in it and drives their visibility and applause
 * with draws from the shared random generator. Load fills the list that SetPopulation and Applaud
 * walk, so until it has run they have no one to act on. The two break callbacks only decide
 * whether a break earns applause and hand the probability on.
 */
#include "game/table/snooker_room.h"

#include "base/xEvent.h"
#include "base/xPath.h"
#include "base/xRand.h"
#include "engine/devices/zoSoundGroup.h"
#include "engine/scene/zoSceneFile.h"

#include <algorithm>
#include <cmath>

namespace g {

namespace {

// A population this close to the current one is the same setting.
constexpr float kPopulationEpsilon = 0.0001f;
// A row this far back or further holds crowd copies, not live actors.
constexpr int32_t kFirstCrowdRow = 3;
// The breaks that earn applause when passed, tried in this order.
constexpr int32_t kApplauseBreaks[] = {50, 70, 100};
// A finished break of more than this earns applause.
constexpr int32_t kApplaudedBreakAbove = 39;

constexpr const char16_t* kApplauseSoundName = u"sounds\\3d\\r_applasue.wav";

// Every spectator on the nodes visited, in visiting order.
class RoomSpectatorCollector : public x::Enumerator<zo::Node> {
public:
    explicit RoomSpectatorCollector(std::vector<x::H<SnkSpectator>>& out) : out_(out) {}
    void Visit(zo::Node* node) override
    {
        if (auto* spectator = x::DynamicCast<SnkSpectator>(node->GetNodeControl()))
            out_.emplace_back(spectator);
    }

private:
    std::vector<x::H<SnkSpectator>>& out_;
};

} // namespace

const char16_t* const SnookerRoom::kCrowdFiles[kCrowdFileCount] = {
    u"actors\\man\\scene_man_01a.SFF",     u"actors\\man\\scene_man_01b.SFF",     u"actors\\man\\scene_man_02a.SFF",
    u"actors\\man\\scene_man_02b.SFF",     u"actors\\man\\scene_man_03a.SFF",     u"actors\\man\\scene_man_03b.SFF",
    u"actors\\man\\scene_man_04a.SFF",     u"actors\\man\\scene_man_04b.SFF",     u"actors\\woman\\scene_woman_01a.SFF",
    u"actors\\woman\\scene_woman_01b.SFF", u"actors\\woman\\scene_woman_02a.SFF", u"actors\\woman\\scene_woman_02b.SFF",
    u"actors\\woman\\scene_woman_03a.SFF", u"actors\\woman\\scene_woman_03b.SFF",
};

SnookerRoom::SnookerRoom()
    : actorSkins_{u"actors\\man\\skin.sff", u"actors\\woman\\skin.sff"},
      actorAnimations_{u"actors\\man\\animations.xml", u"actors\\woman\\animations.xml"}
{
}

void SnookerRoom::Load(const std::u16string& path)
{
    // A refused name or a scene that does not load skips only the swap; the steps after it still
    // run on the tree already in place.
    if (x::file::CheckDataName(path))
        if (x::H<zo::Scene> loaded = zo::LoadSceneFile(path.c_str())) {
            loaded->Update();
            // The root gets a handle of its own before the scene is released; without it the tree
            // could go together with the scene.
            x::H<zo::Node> root(loaded->GetRoot());
            // The loaded scene lets go of its tree as it goes; the tree then joins this one.
            loaded.Reset();
            if (root) {
                // The old tree is detached while the member still points to it, since after the
                // assignment it can no longer be reached from here.
                node->SetScene(nullptr);
                node = root;
                node->SetScene(this);
            }
        }

    // Without this, spectators of a previously loaded tree would stay in the list and go on being
    // shown and applauding.
    spectators_.clear();
    RoomSpectatorCollector collect(spectators_);
    Enumerate(&collect);

    crowdNodes_.clear();
    for (const char16_t* file : kCrowdFiles)
        crowdNodes_.push_back(zo::LoadNodeFile(file));

    x::Rand& rand = x::Rand::Shared();
    for (const x::H<SnkSpectator>& spectator : spectators_) {
        if (spectator->row >= kFirstCrowdRow) {
            // A draw of 30 picks entry 30 % 14 = 2. A file that gave no node is a null entry, and
            // the seat then gets no new figure.
            const zo::Node* figure = crowdNodes_[size_t(rand.Next()) % crowdNodes_.size()].GetPtr();
            // Several seats can draw the same figure, so each gets its own clone. The temporary
            // handle lasts only to the end of this statement, so the spectator must have taken its
            // own reference by then.
            if (figure)
                spectator->SetVisualNode(x::H<zo::Node>(static_cast<zo::Node*>(figure->Clone())).GetPtr());
        } else {
            // One index serves both lists, so a skin is always paired with the animations made for
            // it.
            const size_t k = size_t(rand.Next()) % actorSkins_.size();
            spectator->Init(actorSkins_[k], actorAnimations_[k]);
        }
    }

    zo::LoadSoundBuffer(applause_, kApplauseSoundName, false, false);
    // The population starts at 1, so this change gets past the epsilon test, and as no draw lies
    // below 0 the loop hides each spectator.
    SetPopulation(0);
}

void SnookerRoom::SetPopulation(float p)
{
    if (std::fabs(population_ - p) < kPopulationEpsilon)
        return;
    population_ = std::clamp(p, 0.0f, 1.0f);
    x::Rand& rand = x::Rand::Shared();
    for (const x::H<SnkSpectator>& spectator : spectators_) {
        // Everyone is drawn afresh on each change, so raising the population from 0.5 to 0.6 can
        // still hide a spectator who was visible.
        const float r = float(rand.Next()) / x::kRandMax;
        // A full room shows everyone, the draw of 32767 included.
        if (r < population_ || population_ >= 1.0f)
            spectator->Show();
        else
            spectator->Hide();
    }
}

void SnookerRoom::Applaud(float probability)
{
    x::Rand& rand = x::Rand::Shared();
    // The factor caps the highest draw at 0.99, so a probability of 1 reaches every spectator,
    // while 0 reaches none because the comparison is strict.
    for (const x::H<SnkSpectator>& spectator : spectators_)
        if (float(rand.Next()) * 0.99f / x::kRandMax < probability)
            spectator->Applaud(probability);
    if (applause_)
        applause_->Play(false);
}

void SnookerRoom::OnBreakChanged(float probability, int32_t oldBreak, int32_t newBreak)
{
    // Going from 45 to 72 applauds at 50 and returns, so 70 is not tried. Going from 50 to 57 is
    // silent: 50 was already reached and 70 is not.
    for (int32_t threshold : kApplauseBreaks)
        if (threshold > oldBreak && threshold <= newBreak) {
            Applaud(probability);
            return;
        }
}

void SnookerRoom::OnBreakEnded(float probability, int32_t breakScore)
{
    // Shares no state with OnBreakChanged: a break of 55 qualifies here even if passing 50 was
    // applauded already.
    if (breakScore > kApplaudedBreakAbove)
        Applaud(probability);
}

} // namespace g
