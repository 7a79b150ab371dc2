#pragma once
// The generated sounds' samples, in -1..1 at the sounds' rate, each drawn from its own
// fixed seed: knocks are decaying tones over filtered noise, the applause many random
// claps, the chalk a rough scrape.
#include <vector>

namespace datagen {

// In the order of the contact groups.
enum class ContactKind { CueBall, CueBallSoft, BallBall, BallBallSoft, Cushion, Pocket };

// The variant's samples; every variant of a kind lasts as long, so the soft kinds, whose
// knocks die away sooner and higher tones are filtered off, carry less energy.
std::vector<float> ContactSound(ContactKind kind, int variant);
std::vector<float> ApplauseSound();
std::vector<float> ChalkSound();
std::vector<float> TapSound();

} // namespace datagen
