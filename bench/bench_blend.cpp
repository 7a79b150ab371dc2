// A frame of skeletal blending as a crowd scene asks for it: 100 characters of 40 bones,
// each character with its own blender of four channels (a set driving two of them) and
// each bone with a compound controller of four tracks of 30 keys. One frame is every
// blender's update, then every bone's blend. Reported as frames per second on one core.
#include "engine/anim/zoAnimBlenderChannelSet.h"
#include "engine/anim/zoCompoundAnimC.h"
#include "engine/anim/zoLinearAnim.h"
#include "engine/anim/zoTransformC.h"
#include "engine/frame/zoFrameTime.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using V3 = x::Vector3_<float>;

constexpr int kCharacters = 100;
constexpr int kBones = 40;
constexpr int kChannels = 4;
constexpr int kKeys = 30;   // a second of animation at 30 keys a second

// Builds a curve of type Curve and returns it as its base type. The value function receives the
// key's number, 0 to 29, not its time.
template <class Curve, class T, class F>
x::H<zo::Anim<T>> Keys(F value)
{
    x::H<Curve> curve(new Curve);
    curve->keys.resize(kKeys);
    for (int k = 0; k < kKeys; ++k) {
        // Dividing by kKeys - 1 puts the first key at 0 and the last at exactly 29 / 29 = 1.
        curve->keys[k].time = static_cast<float>(k) / (kKeys - 1);
        curve->keys[k].value = value(static_cast<float>(k));
    }
    // Runs once all keys have their times and values, since it prepares the curve from them.
    curve->PreCalc();
    return x::H<zo::Anim<T>>(curve.GetPtr());
}

// Makes one track from separate position, rotation and scale controllers, each playing the single
// curve just added at index 0. The seed shifts position and rotation, so tracks differ from each
// other.
x::H<zo::AnimC> Track(float seed)
{
    x::H<zo::PositionC> position(new zo::PositionC);
    position->GetControl().GetAnims().push_back(
        Keys<zo::LinearAnim<V3>, V3>([&](float k) { return V3{std::sin(k + seed), k * 0.1f, seed}; }));
    position->GetControl().Play(0);
    x::H<zo::QuatRotationC> rotation(new zo::QuatRotationC);
    rotation->GetControl().GetAnims().push_back(Keys<zo::QuatAnim, x::Quat>([&](float k) {
        // The sine and cosine of one angle give a quaternion of unit length for any key and seed.
        const float a = 0.05f * k + seed;
        return x::Quat{0, std::sin(a), 0, std::cos(a)};
    }));
    rotation->GetControl().Play(0);
    x::H<zo::ScaleC> scale(new zo::ScaleC);
    // A constant scale leaves sizes unchanged but still has its full 30 keys to evaluate.
    scale->GetControl().GetAnims().push_back(Keys<zo::LinearAnim<V3>, V3>([](float) { return V3{1, 1, 1}; }));
    scale->GetControl().Play(0);
    x::H<zo::AnimC> anim(new zo::AnimC);
    anim->SetPosition(x::H<zo::BaseMatrixC>(position.GetPtr()));
    anim->SetRotation(x::H<zo::BaseMatrixC>(rotation.GetPtr()));
    anim->SetScale(x::H<zo::BaseMatrixC>(scale.GetPtr()));
    return anim;
}

// Builds the channel tree the characters' blenders are cloned from: channels 0 and 3 sit directly
// under the root, 1 and 2 under a nested set.
x::H<zo::AnimBlender> MasterBlender()
{
    x::H<zo::AnimBlenderChannelSet> root(new zo::AnimBlenderChannelSet);
    x::H<zo::AnimBlenderChannelSet> legs(new zo::AnimBlenderChannelSet);
    const float lengths[kChannels] = {2.0f, 1.0f, 0.7f, 3.0f};
    for (int c = 0; c < kChannels; ++c) {
        x::H<zo::AnimBlenderChannel> channel(new zo::AnimBlenderChannel);
        channel->SetIndex(c);
        channel->SetLength(lengths[c]);
        // Starting weights are 0.25, 0.5, 0.75 and 1, all with target 0.5, so channel 1 starts at
        // its target while the others have some way to go.
        channel->SetWeight(0.25f + 0.25f * static_cast<float>(c));
        channel->SetTargetWeight(0.5f);
        channel->SetTargetSpeed(0.3f);
        if (c == 1 || c == 2) {
            channel->SetAutoAdvance(false);
            legs->AddChannel(channel);
        } else {
            root->AddChannel(channel);
        }
    }
    root->AddChannel(x::H<zo::AnimBlenderChannel>(legs.GetPtr()));
    x::H<zo::AnimBlender> blender(new zo::AnimBlender);
    blender->SetRoot(x::H<zo::AnimBlenderChannel>(root.GetPtr()));
    // The map is rebuilt only after the whole tree hangs under the blender, so that it covers the
    // nested channels too.
    blender->RebuildChannelMap();
    return blender;
}

struct Character {
    x::H<zo::AnimBlender> blender;
    std::vector<x::H<zo::CompoundAnimC>> bones;
};

void BM_BlendCrowdFrame(benchmark::State& state)
{
    const x::H<zo::AnimBlender> master = MasterBlender();
    std::vector<x::H<zo::AnimC>> tracks;
    // 40 * 4 = 160 tracks with seeds from 0 to 1.59. The characters share them; only blenders and
    // bone controllers are made per character.
    for (int t = 0; t < kBones * kChannels; ++t)
        tracks.push_back(Track(static_cast<float>(t) * 0.01f));
    std::vector<Character> crowd(kCharacters);
    for (Character& character : crowd) {
        character.blender = static_cast<zo::AnimBlender*>(master->Clone());
        for (int b = 0; b < kBones; ++b) {
            x::H<zo::CompoundAnimC> bone(new zo::CompoundAnimC);
            bone->SetBlender(character.blender);
            // Tracks lie bone by bone and are added in channel order: bone 39 with channel 3 takes
            // track 39 * 4 + 3 = 159, the last one.
            for (int c = 0; c < kChannels; ++c)
                bone->AddAnim(tracks[static_cast<size_t>(b * kChannels + c)], 1);
            character.bones.push_back(bone);
        }
    }
    // A fixed step held in a global, so the animation advances the same amount each iteration
    // however long that takes; it is set back to 0 after the loop.
    zo::FrameTime = 1.0f / 60;
    for (auto _ : state) {
        for (Character& character : crowd) {
            // The blender goes first so that the character's bones blend with this frame's channel
            // state, not the previous one's.
            character.blender->Update();
            for (const x::H<zo::CompoundAnimC>& bone : character.bones) {
                bone->Update();
                // Using one matrix element keeps the compiler from dropping the blend as unused
                // work.
                benchmark::DoNotOptimize(bone->GetMatrix().m[3][0]);
            }
        }
    }
    zo::FrameTime = 0;
    // One iteration is one frame, so the iteration count as a rate gives frames per second.
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
    // A plain count, 100 * 40 = 4000, for working out the cost of one bone.
    state.counters["bones_per_frame"] = kCharacters * kBones;
}
BENCHMARK(BM_BlendCrowdFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
