// The club's tune: two bars of a slow lounge progression (C, A minor, F, G), a soft bass
// under a plucked arpeggio, written as Ogg Vorbis through libsndfile. Every note's tail
// that runs past the end is added to the start, so the loop has no seam.
#include "tools/datagen/club_files.h"

#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>

namespace datagen {

namespace {

constexpr int kClubBeats = 8;
constexpr float kClubBeatSeconds = kClubTuneSeconds / kClubBeats;
// Well under full scale: the music plays under the game's other sounds.
constexpr float kClubTunePeak = 0.6f;
// The stream's serial number: libsndfile draws one from the clock, which would make
// every run's bytes differ.
constexpr uint32_t kOggSerial = 0x636C7562;

float NoteFrequency(int midiNote) { return 440.0f * std::pow(2.0f, float(midiNote - 69) / 12.0f); }

// A note added into the looped buffer of stereo frames, its pan from -1 (left) to 1.
void AddTuneNote(std::vector<float>& frames, float startSeconds, float seconds, int midiNote, float gain, float decay,
             float pan)
{
    const size_t total = frames.size() / 2;
    const size_t start = size_t(startSeconds * kClubTuneRate);
    const size_t length = size_t(seconds * kClubTuneRate);
    const float w = 2 * std::numbers::pi_v<float> * NoteFrequency(midiNote) / kClubTuneRate;
    const float left = gain * (1 - pan) / 2, right = gain * (1 + pan) / 2;
    for (size_t i = 0; i < length; ++i) {
        const float t = float(i) / kClubTuneRate;
        // A short attack against clicks, then the note dies away.
        const float envelope = std::min(1.0f, t * 200.0f) * std::exp(-t * decay);
        const float phase = w * float(i);
        const float tone = std::sin(phase) + 0.3f * std::sin(2 * phase) + 0.1f * std::sin(3 * phase);
        const size_t at = (start + i) % total;
        frames[at * 2] += left * envelope * tone;
        frames[at * 2 + 1] += right * envelope * tone;
    }
}

// The page checksum of Ogg: CRC-32 with the polynomial 0x04C11DB7, most significant bit
// first, no reflection, starting at zero.
uint32_t OggChecksum(const uint8_t* bytes, size_t n)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= uint32_t(bytes[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

void PutOggLittle32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

// Every page gets the fixed serial number and its checksum anew.
void FixOggSerial(std::vector<uint8_t>& bytes)
{
    constexpr size_t kHeader = 27;   // up to the segment table
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < kHeader || std::memcmp(&bytes[at], "OggS", 4) != 0)
            throw std::runtime_error("the club's tune is no Ogg stream");
        const size_t segments = bytes[at + 26];
        if (bytes.size() - at < kHeader + segments)
            throw std::runtime_error("the club's tune ends inside a page header");
        size_t body = 0;
        for (size_t s = 0; s < segments; ++s)
            body += bytes[at + kHeader + s];
        const size_t page = kHeader + segments + body;
        if (bytes.size() - at < page)
            throw std::runtime_error("the club's tune ends inside a page");
        PutOggLittle32(&bytes[at + 14], kOggSerial);
        PutOggLittle32(&bytes[at + 22], 0);
        PutOggLittle32(&bytes[at + 22], OggChecksum(&bytes[at], page));
        at += page;
    }
}

} // namespace

std::vector<float> ClubTuneSamples()
{
    const size_t frames = size_t(kClubTuneSeconds * kClubTuneRate);
    std::vector<float> samples(frames * 2, 0.0f);
    // Each chord two beats: its root in the bass, its notes plucked upwards in eighths.
    struct Chord {
        int bass;
        int notes[4];
    } const chords[4] = {
        {36, {60, 64, 67, 72}},   // C
        {33, {57, 60, 64, 69}},   // A minor
        {29, {53, 57, 60, 65}},   // F
        {31, {55, 59, 62, 67}},   // G
    };
    for (int c = 0; c < 4; ++c) {
        const float start = float(c * 2) * kClubBeatSeconds;
        AddTuneNote(samples, start, 2 * kClubBeatSeconds + 0.4f, chords[c].bass, 0.5f, 1.6f, -0.2f);
        for (int k = 0; k < 4; ++k)
            AddTuneNote(samples, start + float(k) * kClubBeatSeconds / 2, 1.2f, chords[c].notes[k], 0.25f, 3.5f,
                    k % 2 == 0 ? 0.4f : -0.1f);
    }
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    for (float& s : samples)
        s *= kClubTunePeak / peak;
    return samples;
}

GeneratedFile MakeClubTune()
{
    const std::vector<float> samples = ClubTuneSamples();
    std::string scratch = (std::filesystem::temp_directory_path() / "datagen-XXXXXX").string();
    if (!mkdtemp(scratch.data()))
        throw std::runtime_error("cannot make a scratch folder for the club's tune");
    const std::string path = scratch + "/tune.ogg";
    GeneratedFile file{u"media.df0", {}};
    std::string error;
    SF_INFO info{};
    info.samplerate = kClubTuneRate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info)) {
        double quality = 0.4;
        sf_command(sf, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
        const sf_count_t frames = sf_count_t(samples.size() / 2);
        if (sf_writef_float(sf, samples.data(), frames) != frames)
            error = std::string("cannot encode the club's tune: ") + sf_strerror(sf);
        sf_close(sf);
    } else {
        error = std::string("cannot write the club's tune: ") + sf_strerror(nullptr);
    }
    if (error.empty()) {
        std::ifstream in(path, std::ios::binary);
        file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove_all(scratch);
    if (!error.empty())
        throw std::runtime_error(error);
    FixOggSerial(file.bytes);
    return file;
}

} // namespace datagen
