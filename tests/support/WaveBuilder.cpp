/*
 * Assembles RIFF/WAVE bytes and 16-bit samples in memory. Format, Data and Chunk all end in
 * RawChunk, which alone appends to chunks_, and Build puts the RIFF header in front of a copy, so
 * a builder can be built again after more chunks.
 */
#include "tests/support/WaveBuilder.h"

#include <cmath>

namespace test {

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

} // namespace

WaveBuilder& WaveBuilder::Format(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t tag)
{
    std::vector<uint8_t> body;
    // Bytes per frame: 2 channels of 16 bits give 4, and at 22050 Hz a byte rate of 88200.
    const uint16_t align = uint16_t(channels * (bits / 8));
    Put16(body, tag);
    Put16(body, channels);
    Put32(body, rate);
    Put32(body, rate * align);
    Put16(body, align);
    Put16(body, bits);
    return Chunk("fmt ", body);
}

WaveBuilder& WaveBuilder::Chunk(const std::string& id, const std::vector<uint8_t>& body)
{
    return RawChunk(id, uint32_t(body.size()), body);
}

WaveBuilder& WaveBuilder::RawChunk(const std::string& id, uint32_t size, const std::vector<uint8_t>& body)
{
    // An id shorter than four characters is filled with spaces and a longer one is cut.
    for (size_t i = 0; i < 4; ++i)
        chunks_.push_back(i < id.size() ? uint8_t(id[i]) : uint8_t(' '));
    Put32(chunks_, size);
    chunks_.insert(chunks_.end(), body.begin(), body.end());
    // Padding follows the real body, not the stated size, and is not counted in it: a 3-byte body
    // is stored as 4.
    if (body.size() % 2 == 1)
        chunks_.push_back(0);
    return *this;
}

WaveBuilder& WaveBuilder::RiffSize(uint32_t size)
{
    // A separate flag lets a test force any size, even 0.
    riffSizeSet_ = true;
    riffSize_ = size;
    return *this;
}

std::vector<uint8_t> WaveBuilder::Build() const
{
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
    // Counts "WAVE" and the chunks but not the first eight bytes: a lone 16-byte format chunk
    // gives 4 + 24 = 28.
    Put32(out, riffSizeSet_ ? riffSize_ : uint32_t(4 + chunks_.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), chunks_.begin(), chunks_.end());
    return out;
}

std::vector<uint8_t> SineSamples(double frequency, double seconds, uint32_t rate, uint16_t channels, double amplitude)
{
    const uint32_t frames = uint32_t(std::lround(seconds * rate));
    std::vector<uint8_t> out;
    out.reserve(size_t(frames) * channels * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2 * 3.14159265358979 * frequency * i / rate);
        // The amplitude must stay within 1 to fit 16 bits; 0.5 peaks at 16384.
        const int16_t s = int16_t(std::lround(v * 32767));
        for (uint16_t c = 0; c < channels; ++c)
            Put16(out, uint16_t(s));
    }
    return out;
}

std::vector<uint8_t> SilentWave(uint32_t samples, uint16_t channels, uint32_t rate)
{
    // Samples are counted per channel: 100 in stereo take 400 bytes.
    return WaveBuilder().Format(channels, rate, 16).Data(std::vector<uint8_t>(size_t(samples) * channels * 2, 0)).Build();
}

} // namespace test
