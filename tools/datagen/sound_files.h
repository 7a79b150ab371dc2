#pragma once
// The game's generated sounds: the contact groups as numbered variants, the room's
// applause, the chalk's scrape and the knock on the table, each a 16-bit PCM mono WAVE
// file written through libsndfile, drawn from fixed seeds.
#include "tools/datagen/generated_file.h"

#include <vector>

namespace datagen {

inline constexpr int kSoundRate = 44100;
// Every sound is scaled so that its loudest sample lies here: within 1 dB of full
// scale and clear of clipping.
inline constexpr float kSoundPeak = 0.95f;

// A contact group: its name as the game loads it ("sounds\3d\Cue2Ball.wav") and how many
// numbered variants stand for it.
struct SoundGroupRecipe {
    const char16_t* name;
    int variants;
};
extern const SoundGroupRecipe kSoundGroups[6];
extern const char16_t* const kApplauseSound;
extern const char16_t* const kChalkSound;
extern const char16_t* const kTapSound;

// Samples in -1..1 as a WAVE file of the name.
GeneratedFile WaveFile(const std::u16string& name, const std::vector<float>& samples);
std::vector<GeneratedFile> MakeSounds();

} // namespace datagen
