// What the OpenAL device puts out, heard through OpenAL Soft's wave writer and
// measured with sox.
#include "platform/sound/pfSound.h"
#include "tests/support/OpenAlOutput.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace pf;
using namespace pf::sound;

namespace {

// Plays one pass of the samples at the volume and closes the device, so that the wave
// writer has finished its file. A distance above 0 plays a positional buffer that far in
// front of the listener, with a minimum distance of 1 and a maximum of 10.
void PlayOnce(const std::vector<uint8_t>& samples, int32_t volume, float distance = 0)
{
    // A failed ASSERT returns from this helper alone, so the tests go on to measure whatever file
    // there is and check ok themselves.
    Device* device = nullptr;
    ASSERT_EQ(CreateOpenAlDevice(nullptr, &device, nullptr), DS_OK);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    // The primary buffer sets the mix and, through DSBCAPS_CTRL3D, gives access to the listener.
    // Its format is two channels of 16 bits: 2 * 2 = 4 bytes a frame, 44100 * 4 bytes a second.
    BufferDesc primaryDesc;
    primaryDesc.flags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    SoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
    WaveFormat mix{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
    ASSERT_EQ(primary->SetFormat(&mix), DS_OK);

    // One channel of 16 bits, so 2 bytes a frame and 88200 a second. It has to agree with the rate
    // and channel count the tests pass to SineSamples.
    WaveFormat f{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    BufferDesc desc;
    // DirectSound's rules do not let a buffer have both 3D and pan control, hence the two sets.
    // Without DSBCAPS_MUTE3DATMAXDISTANCE the gain would merely stop falling at the maximum
    // distance.
    desc.flags = distance > 0 ? DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME | DSBCAPS_MUTE3DATMAXDISTANCE
                              : DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;
    desc.bufferBytes = uint32_t(samples.size());
    desc.format = &f;
    SoundBuffer* b = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    if (distance > 0) {
        Sound3DBuffer* positional = nullptr;
        Sound3DListener* listener = nullptr;
        ASSERT_EQ(b->Query3DBuffer(&positional), DS_OK);
        ASSERT_EQ(primary->Query3DListener(&listener), DS_OK);
        EXPECT_EQ(listener->SetPosition(0, 0, 0, DS3D_DEFERRED), DS_OK);
        // Front is +z and up is +y, so a positive z in SetPosition lies straight ahead.
        EXPECT_EQ(listener->SetOrientation(0, 0, 1, 0, 1, 0, DS3D_DEFERRED), DS_OK);
        EXPECT_EQ(positional->SetMinDistance(1, DS3D_DEFERRED), DS_OK);
        EXPECT_EQ(positional->SetMaxDistance(10, DS3D_DEFERRED), DS_OK);
        EXPECT_EQ(positional->SetPosition(0, 0, distance, DS3D_DEFERRED), DS_OK);
        // The deferred settings take effect together here, before Play, so no part of the tone is
        // heard at a default position.
        EXPECT_EQ(listener->CommitDeferredSettings(), DS_OK);
        positional->Release();
        listener->Release();
    }
    void* p = nullptr;
    uint32_t n = 0;
    // DSBLOCK_ENTIREBUFFER makes the offset and size arguments irrelevant. The buffer was made
    // with samples.size() bytes, so n is the amount the copy may read.
    ASSERT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    std::memcpy(p, samples.data(), n);
    ASSERT_EQ(b->Unlock(p, n, nullptr, 0), DS_OK);
    ASSERT_EQ(b->SetVolume(volume), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    uint32_t status = DSBSTATUS_PLAYING;
    // No looping flag was given, so the playing bit clears by itself at the end. The wait is
    // bounded at 400 steps of 10 ms, about 4 seconds against tones of a second or less.
    for (int i = 0; i < 400 && (status & DSBSTATUS_PLAYING); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(b->GetStatus(&status), DS_OK);
    }
    EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    b->Release();
    primary->Release();
    // A count of 0 shows that nothing still holds the device, which is why the buffers go first.
    EXPECT_EQ(device->Release(), 0u);
}

TEST(OpenAlWaveFile, ToneOfOneSecondAtHalfVolumeIsOneSecondAtTheVolumeLaw)
{
    test::TempFolder folder;
    test::OpenAlOutput output(test::OpenAlOutput::WaveFile, folder.Native());
    const std::vector<uint8_t> tone = test::SineSamples(440, 1.0, 44100, 1, 0.5);

    PlayOnce(tone, 0);
    // Both runs are measured through the same output, so each is read before the next PlayOnce.
    const test::SoxMeasure full = test::MeasureWithSox(output.WavePath());
    ASSERT_TRUE(full.ok);
    PlayOnce(tone, -1294);   // a volume of 0.5 on the buffers' law
    const test::SoxMeasure half = test::MeasureWithSox(output.WavePath());
    ASSERT_TRUE(half.ok);

    EXPECT_NEAR(full.seconds, 1.0, 0.05);
    EXPECT_NEAR(half.seconds, 1.0, 0.05);
    // Keeps a nearly silent first run from making the ratio below meaningless.
    EXPECT_GT(full.rms, 0.1);
    // Volumes are in hundredths of a decibel: -1294 is -12.94 dB, and 10^(-12.94/20) is about
    // 0.2254. Dividing by the full run cancels the tone's own level.
    EXPECT_NEAR(half.rms / full.rms, 0.2255, 0.2255 * 0.05);
}

TEST(OpenAlWaveFile, PositionalGainFallsAsMinimumOverDistanceAndStopsAtTheMaximum)
{
    test::TempFolder folder;
    test::OpenAlOutput output(test::OpenAlOutput::WaveFile, folder.Native());
    const std::vector<uint8_t> tone = test::SineSamples(440, 0.5, 44100, 1, 0.5);

    PlayOnce(tone, 0, 0.5f);   // inside the minimum distance: full gain
    const test::SoxMeasure near = test::MeasureWithSox(output.WavePath());
    PlayOnce(tone, 0, 4.0f);
    const test::SoxMeasure far = test::MeasureWithSox(output.WavePath());
    PlayOnce(tone, 0, 12.0f);   // beyond the maximum: muted
    const test::SoxMeasure beyond = test::MeasureWithSox(output.WavePath());

    ASSERT_TRUE(near.ok && far.ok);
    EXPECT_GT(near.rms, 0.1);
    // Minimum over distance is 1 / 4 = 0.25, give or take 5 percent.
    EXPECT_NEAR(far.rms / near.rms, 0.25, 0.25 * 0.05);
    // Silence may leave sox nothing to measure or a sliver of up to 0.01 seconds. Both count as
    // muted, so beyond.ok is not required above.
    EXPECT_FALSE(beyond.ok && beyond.seconds > 0.01);
}

} // namespace
