/*
 * Turns synthesised float samples into named WAVE files held in memory. MakeSounds takes each
 * sound from the synthesiser, scales it with Normalised and hands it to WaveFile, which converts
 * it to 16-bit and lets libsndfile write through the Memory callbacks. Those callbacks share one
 * MemoryFile, passed as the user pointer, whose bytes become the result.
 */
#include "tools/datagen/sound_files.h"

#include "base/xFormat.h"
#include "platform/os/pfUtf8.h"
#include "tools/datagen/sound_synth.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace datagen {

// The order matters: MakeSounds casts an entry's index to ContactKind to choose its sound.
const SoundGroupRecipe kSoundGroups[6] = {
    {u"sounds\\3d\\Cue2Ball.wav", 3},       {u"sounds\\3d\\Cue2Ball_Soft.wav", 3},
    {u"sounds\\3d\\Ball2Ball.wav", 3},      {u"sounds\\3d\\Ball2Ball_Soft.wav", 3},
    {u"sounds\\3d\\Ball2Cusion.wav", 3},    {u"sounds\\3d\\Ball2Pocket.wav", 3},
};
const char16_t* const kApplauseSound = u"sounds\\3d\\r_applasue.wav";
const char16_t* const kChalkSound = u"sounds\\3d\\r_chalk.wav";
const char16_t* const kTapSound = u"sounds\\3d\\tap_table.wav";

namespace {

// libsndfile's virtual file over a growing byte vector.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    // Where the next read or write starts; a seek may put it beyond the end, but not below zero.
    sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); }

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    // Anything but SEEK_CUR and SEEK_END counts from the start. With 100 bytes held, SEEK_END and
    // -4 lead to 96.
    const sf_count_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? sf_count_t(f->bytes.size()) : 0;
    f->position = std::max<sf_count_t>(0, base + offset);
    return f->position;
}

sf_count_t MemoryRead(void* out, sf_count_t count, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t size = sf_count_t(f->bytes.size());
    // At or past the end this gives 0; with 100 bytes held and the position at 90, a request for
    // 20 yields 10.
    const sf_count_t n = std::clamp<sf_count_t>(size - f->position, 0, count);
    if (n > 0)
        std::memcpy(out, f->bytes.data() + f->position, size_t(n));
    f->position += n;
    return n;
}

sf_count_t MemoryWrite(const void* in, sf_count_t count, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    const size_t end = size_t(f->position + count);
    // The vector grows only when the write runs past its end, so going back to fill in the header
    // overwrites in place and keeps the samples behind it.
    if (end > f->bytes.size())
        f->bytes.resize(end);
    std::memcpy(f->bytes.data() + f->position, in, size_t(count));
    f->position += count;
    return count;
}

sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

// The samples scaled so that the loudest lies at the peak.
std::vector<float> Normalised(std::vector<float> samples)
{
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    // An empty list ends here too, and the division below never meets a zero peak.
    if (peak <= 0)
        throw std::runtime_error("a generated sound came out silent");
    for (float& s : samples)
        s *= kSoundPeak / peak;
    return samples;
}

} // namespace

GeneratedFile WaveFile(const std::u16string& name, const std::vector<float>& samples)
{
    std::vector<short> pcm(samples.size());
    // Scaling by 32767 keeps both ends within a short: 1 becomes 32767, -1 becomes -32767, and a
    // peak of 0.95 becomes 31129.
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = short(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    MemoryFile file;
    SF_VIRTUAL_IO io{&MemoryLength, &MemorySeek, &MemoryRead, &MemoryWrite, &MemoryTell};
    SF_INFO info{};
    // When writing, libsndfile needs rate, channels and format set before the open.
    info.samplerate = kSoundRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sf)
        throw std::runtime_error("cannot write " + pf::Utf16ToUtf8(name) + ": " + sf_strerror(nullptr));
    const sf_count_t written = sf_write_short(sf, pcm.data(), sf_count_t(pcm.size()));
    // Closing completes the header through the callbacks, so it must precede the move of the
    // bytes; done before the check, it also releases the handle when the count is wrong.
    sf_close(sf);
    if (written != sf_count_t(pcm.size()))
        throw std::runtime_error("cannot write the samples of " + pf::Utf16ToUtf8(name));
    return {name, std::move(file.bytes)};
}

std::vector<GeneratedFile> MakeSounds()
{
    std::vector<GeneratedFile> files;
    for (size_t g = 0; g < std::size(kSoundGroups); ++g) {
        const std::u16string group = kSoundGroups[g].name;
        // Drops the four characters of ".wav" so the variant number can go before it:
        // "Cue2Ball.wav" yields "Cue2Ball0.wav" to "Cue2Ball2.wav".
        const std::u16string stem = group.substr(0, group.size() - 4);
        for (int v = 0; v < kSoundGroups[g].variants; ++v)
            files.push_back(WaveFile(x::FormatString(u"%s%d.wav", stem.c_str(), v),
                                     Normalised(ContactSound(ContactKind(g), v))));
    }
    files.push_back(WaveFile(kApplauseSound, Normalised(ApplauseSound())));
    files.push_back(WaveFile(kChalkSound, Normalised(ChalkSound())));
    files.push_back(WaveFile(kTapSound, Normalised(TapSound())));
    return files;
}

} // namespace datagen
