#include "tools/datagen/sound_synth.h"

#include "base/xRand.h"
#include "tools/datagen/sound_files.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace datagen {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr float kRate = float(kSoundRate);

// Noise in -1..1 from the runtime's generator.
float WhiteNoise(x::Rand& rand) { return float(rand.Next()) / 16384.0f - 1.0f; }

// A one-pole low pass at the cut-off frequency.
class LowPass {
public:
    explicit LowPass(float cutoff) : a_(1.0f - std::exp(-kTwoPi * cutoff / kRate)) {}
    float operator()(float in) { return y_ += a_ * (in - y_); }

private:
    float a_, y_ = 0;
};

// What one contact sounds like: a ringing tone (and an overtone) and a burst of noise,
// both dying away.
struct Knock {
    float tone, toneDecay;       // Hz, seconds to fall by e
    float overtone;              // the overtone's level; it rings at 2.7 times the tone
    float noiseCutoff, noiseDecay, noiseLevel;
};

Knock KnockOf(ContactKind kind)
{
    switch (kind) {
    case ContactKind::CueBall: return {1700, 0.016f, 0.35f, 6000, 0.006f, 0.8f};
    case ContactKind::CueBallSoft: return {1000, 0.004f, 0.05f, 1200, 0.002f, 0.4f};
    case ContactKind::BallBall: return {3100, 0.018f, 0.4f, 9000, 0.004f, 0.7f};
    case ContactKind::BallBallSoft: return {2000, 0.004f, 0.05f, 2000, 0.0015f, 0.3f};
    case ContactKind::Cushion: return {170, 0.030f, 0.2f, 900, 0.018f, 0.9f};
    case ContactKind::Pocket: return {120, 0.045f, 0.3f, 700, 0.030f, 1.0f};
    }
    return {};
}

// Adds the knock at the sample, scaled, with the variant's own pitch and decay.
void AddKnock(std::vector<float>& out, size_t at, const Knock& k, float level, x::Rand& rand)
{
    const float pitch = 0.94f + 0.12f * float(rand.Next()) / 32767.0f;
    const float decay = 0.85f + 0.3f * float(rand.Next()) / 32767.0f;
    LowPass filter(k.noiseCutoff);
    const float phase = kTwoPi * float(rand.Next()) / 32767.0f;
    // Ten decay times on, both parts have fallen below a ten-thousandth of their start.
    const float tail = 10.0f * decay * std::max(k.toneDecay, k.noiseDecay);
    const size_t end = std::min(out.size(), at + size_t(tail * kRate));
    for (size_t i = at; i < end; ++i) {
        const float t = float(i - at) / kRate;
        const float ring = std::exp(-t / (k.toneDecay * decay));
        const float tone = std::sin(kTwoPi * k.tone * pitch * t + phase) +
                           k.overtone * std::sin(kTwoPi * 2.7f * k.tone * pitch * t);
        const float noise = filter(WhiteNoise(rand)) * k.noiseLevel * std::exp(-t / (k.noiseDecay * decay));
        out[i] += level * (tone * ring + noise);
    }
}

// A contact sound lasts this long, whatever its kind; a pot rattles on longer.
constexpr float kContactSeconds = 0.3f, kPocketSeconds = 0.5f;

} // namespace

std::vector<float> ContactSound(ContactKind kind, int variant)
{
    x::Rand rand(uint32_t(1000 + 10 * int(kind) + variant));
    const float seconds = kind == ContactKind::Pocket ? kPocketSeconds : kContactSeconds;
    std::vector<float> out(size_t(seconds * kRate), 0.0f);
    const Knock knock = KnockOf(kind);
    AddKnock(out, 0, knock, 1.0f, rand);
    if (kind == ContactKind::Pocket) {
        // The ball drops onto the others in the pocket: a couple of smaller knocks.
        const Knock rattle = KnockOf(ContactKind::BallBallSoft);
        size_t at = size_t((0.08f + 0.04f * float(variant)) * kRate);
        for (int i = 0; i < 2; ++i, at += size_t(0.07f * kRate))
            AddKnock(out, at, rattle, 0.35f / float(i + 1), rand);
    }
    return out;
}

std::vector<float> ApplauseSound()
{
    constexpr float kSeconds = 3.0f, kRise = 0.3f, kFall = 1.0f;
    constexpr int kClappers = 40;
    x::Rand rand(2001);
    std::vector<float> out(size_t(kSeconds * kRate), 0.0f);
    const Knock clap{1400, 0.002f, 0.0f, 3500, 0.005f, 1.4f};
    for (int c = 0; c < kClappers; ++c) {
        const float rate = 3.0f + 2.5f * float(rand.Next()) / 32767.0f;   // claps a second
        const float level = 0.5f + 0.5f * float(rand.Next()) / 32767.0f;
        float t = 0.25f * float(rand.Next()) / 32767.0f;
        while (t < kSeconds - 0.05f) {
            const float swell = std::min(1.0f, t / kRise) * std::clamp((kSeconds - t) / kFall, 0.0f, 1.0f);
            AddKnock(out, size_t(t * kRate), clap, level * swell, rand);
            t += (0.85f + 0.3f * float(rand.Next()) / 32767.0f) / rate;
        }
    }
    return out;
}

std::vector<float> ChalkSound()
{
    constexpr float kSeconds = 0.8f, kStroke = 0.16f, kGap = 0.04f;
    x::Rand rand(3001);
    std::vector<float> out(size_t(kSeconds * kRate), 0.0f);
    LowPass low(6000), rumble(1500);
    float grain = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / kRate;
        const float inStroke = std::fmod(t, kStroke + kGap);
        if (inStroke >= kStroke)
            continue;
        // The tip catches and slips: a rough level that changes 300 times a second.
        if (i % size_t(kRate / 300) == 0)
            grain = 0.3f + 0.7f * float(rand.Next()) / 32767.0f;
        const float n = low(WhiteNoise(rand));
        const float scrape = n - rumble(n);   // the hiss without its low part
        out[i] = scrape * grain * std::sin(std::numbers::pi_v<float> * inStroke / kStroke);
    }
    return out;
}

// A player's knock on the table's wood with the cue: two dull taps, the second softer.
std::vector<float> TapSound()
{
    constexpr float kSeconds = 0.4f, kSecondTap = 0.14f;
    x::Rand rand(4001);
    std::vector<float> out(size_t(kSeconds * kRate), 0.0f);
    const Knock wood{420, 0.012f, 0.25f, 2500, 0.006f, 0.6f};
    AddKnock(out, 0, wood, 1.0f, rand);
    AddKnock(out, size_t(kSecondTap * kRate), wood, 0.7f, rand);
    return out;
}

} // namespace datagen
