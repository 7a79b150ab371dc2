#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace test {

// Writes WAVE files in memory: "RIFF", the size, "WAVE", then the chunks in the order
// they were added, each padded to an even length. The RIFF size can be set as it
// stands to make broken files.
class WaveBuilder {
public:
    WaveBuilder& Format(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t tag = 1);
    // A chunk as it stands; size given apart from the body makes a lying header.
    WaveBuilder& Chunk(const std::string& id, const std::vector<uint8_t>& body);
    WaveBuilder& RawChunk(const std::string& id, uint32_t size, const std::vector<uint8_t>& body);
    WaveBuilder& Data(const std::vector<uint8_t>& samples) { return Chunk("data", samples); }
    WaveBuilder& RiffSize(uint32_t size);

    std::vector<uint8_t> Build() const;

private:
    std::vector<uint8_t> chunks_;
    bool riffSizeSet_ = false;
    uint32_t riffSize_ = 0;
};

// Signed 16-bit samples of a sine tone, all channels the same.
std::vector<uint8_t> SineSamples(double frequency, double seconds, uint32_t rate, uint16_t channels,
                                 double amplitude = 0.5);

// A mono 16-bit PCM file of the given number of samples (silence).
std::vector<uint8_t> SilentWave(uint32_t samples, uint16_t channels = 1, uint32_t rate = 22050);

} // namespace test
