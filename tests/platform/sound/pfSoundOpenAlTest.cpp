// The OpenAL Soft device with its null output: every call as the callers make it.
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

// Gives each test a fresh device on an output that needs no sound hardware. Make creates filled
// buffers, while Playing and WaitStopped observe them. Buffers are counted references that the
// test itself releases before TearDown lets the device go.
class OpenAlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The output is put in place before the device is created, and it outlives the device:
        // TearDown releases the device first, then the members go in reverse order, output before
        // folder.
        output_ = std::make_unique<test::OpenAlOutput>(test::OpenAlOutput::Null, folder_.Native());
        ASSERT_EQ(CreateOpenAlDevice(nullptr, &device_, nullptr), DS_OK);
        ASSERT_EQ(device_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp stopped early, so there may be no device.
        if (device_) {
            // Release returns the references left; anything above zero means something still holds
            // the device.
            EXPECT_EQ(device_->Release(), 0u);
        }
    }

    // Makes a 16-bit PCM buffer holding the samples, or returns null when the device refuses it;
    // the caller releases it. The format is worked out from channels and rate: stereo at 22050 Hz
    // has blocks of 2 * 2 = 4 bytes and 88200 bytes a second.
    SoundBuffer* Make(uint32_t flags, uint16_t channels, const std::vector<uint8_t>& samples, uint32_t rate = 22050)
    {
        WaveFormat f{WAVE_FORMAT_PCM, channels, rate, rate * channels * 2u, uint16_t(channels * 2), 16, 0};
        BufferDesc desc;
        desc.flags = flags;
        desc.bufferBytes = uint32_t(samples.size());
        // The format is a local of this function, so the pointer is good for the creation call and
        // not beyond Make.
        desc.format = &f;
        SoundBuffer* b = nullptr;
        if (device_->CreateSoundBuffer(&desc, &b, nullptr) != DS_OK)
            return nullptr;
        void* p = nullptr;
        uint32_t n = 0;
        // DSBLOCK_ENTIREBUFFER makes the lock ignore the size of 0. A lock of the whole buffer
        // from its start does not wrap, so no second part is asked for.
        EXPECT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        EXPECT_EQ(n, samples.size());
        std::memcpy(p, samples.data(), n);
        EXPECT_EQ(b->Unlock(p, n, nullptr, 0), DS_OK);
        return b;
    }

    static bool Playing(SoundBuffer* b)
    {
        uint32_t status = 0;
        EXPECT_EQ(b->GetStatus(&status), DS_OK);
        // The status is a set of bits, so just the playing bit is tested.
        return (status & DSBSTATUS_PLAYING) != 0;
    }

    // Looks every 10 milliseconds and returns as soon as the buffer stops: 2000 gives up to 200
    // looks. The limit is approximate, as sleeps may run longer.
    static bool WaitStopped(SoundBuffer* b, int milliseconds)
    {
        for (int i = 0; i < milliseconds / 10; ++i) {
            if (!Playing(b))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // One last look, for a buffer that stopped during the final sleep.
        return !Playing(b);
    }

    test::TempFolder folder_;
    std::unique_ptr<test::OpenAlOutput> output_;
    Device* device_ = nullptr;
};

TEST_F(OpenAlDeviceTest, CapsComeFromTheOutputDevice)
{
    DSCaps caps;
    ASSERT_EQ(device_->GetCaps(&caps), DS_OK);
    // This flag would report a device without a proper driver, working by emulation.
    EXPECT_EQ(caps.flags & DSCAPS_EMULDRIVER, 0u);
    EXPECT_GT(caps.maxHwMixingAllBuffers, 0u);
    EXPECT_GT(caps.maxHw3DAllBuffers, 0u);
    DSCaps wrongSize;
    // DirectSound structures carry their own size, and a size that does not fit the structure is
    // refused.
    wrongSize.size = 20;
    EXPECT_EQ(device_->GetCaps(&wrongSize), DSERR_INVALIDPARAM);
}

TEST_F(OpenAlDeviceTest, CreationRefusesWhatDirectSoundRefuses)
{
    // Rate, block size and bytes per second agree in both PCM formats: 22050 * 2 = 44100 and 22050
    // * 4 = 88200. The refusals below therefore come from the flags, the size or the missing
    // format.
    WaveFormat mono{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    WaveFormat stereo{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    WaveFormat adpcm{2, 1, 22050, 11025, 512, 4, 0};
    // A positional buffer must be mono, since its place decides what each speaker gets, and for
    // the same reason it cannot have a pan control. A format that is well formed but not PCM has
    // an error code of its own.
    struct Case {
        const char* what;
        uint32_t flags;
        uint32_t bytes;
        const WaveFormat* format;
        HResult result;
    } cases[] = {
        {"plain", DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN, 400, &mono, DS_OK},
        {"stereo plain", DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN, 400, &stereo, DS_OK},
        {"3d mono", DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 400, &mono, DS_OK},
        {"3d stereo", DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 400, &stereo, DSERR_INVALIDPARAM},
        {"3d with pan", DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN, 400, &mono, DSERR_INVALIDPARAM},
        {"no format", DSBCAPS_CTRLVOLUME, 400, nullptr, DSERR_INVALIDPARAM},
        {"empty", DSBCAPS_CTRLVOLUME, 0, &mono, DSERR_INVALIDPARAM},
        {"not pcm", DSBCAPS_CTRLVOLUME, 400, &adpcm, DSERR_BADFORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BufferDesc desc;
        desc.flags = c.flags;
        desc.bufferBytes = c.bytes;
        desc.format = c.format;
        SoundBuffer* b = nullptr;
        EXPECT_EQ(device_->CreateSoundBuffer(&desc, &b, nullptr), c.result);
        // The pointer is set exactly when creation succeeds.
        EXPECT_EQ(b != nullptr, c.result == DS_OK);
        if (b) {
            EXPECT_EQ(b->Release(), 0u);
        }
    }
}

TEST_F(OpenAlDeviceTest, OnePassPlaysToItsEndAndStopKeepsTheCursor)
{
    // The tone lasts a tenth of a second, so the 2000 milliseconds allowed below leave ample room
    // for a slow machine.
    SoundBuffer* b = Make(DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN, 1, test::SineSamples(440, 0.1, 22050, 1));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(Playing(b));
    // Without the looping flag, Play makes a single pass.
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_TRUE(Playing(b));
    EXPECT_TRUE(WaitStopped(b, 2000));

    // A stopped pass resumes where it was, as DirectSound's cursor does.
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // Long enough for the cursor to move, yet well short of the whole tone, so that Stop comes in
    // the middle of the pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(b->Stop(), DS_OK);
    EXPECT_FALSE(Playing(b));
    uint32_t cursor = 0;
    ASSERT_EQ(b->GetCurrentPosition(&cursor, nullptr), DS_OK);
    EXPECT_GT(cursor, 0u);
    // Stop leaves the cursor where it is; going back to the start takes this separate call.
    ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(b->GetCurrentPosition(&cursor, nullptr), DS_OK);
    EXPECT_EQ(cursor, 0u);
    EXPECT_EQ(b->Release(), 0u);
}

TEST_F(OpenAlDeviceTest, VolumeAndPanRangesAndControls)
{
    SoundBuffer* plain = Make(DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN, 1, test::SineSamples(440, 0.05, 22050, 1));
    SoundBuffer* positional = Make(DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 1, test::SineSamples(440, 0.05, 22050, 1));
    // Created with no control flags, so even a valid volume is refused.
    SoundBuffer* bare = Make(0, 2, test::SineSamples(440, 0.05, 22050, 2));
    ASSERT_TRUE(plain && positional && bare);
    // Both scales are in hundredths of a decibel. Volume only lowers, from 0 down to -10000, so 1
    // is out of range; pan runs from -10000 to 10000. A missing control is reported as such even
    // for the valid value 0.
    struct Case {
        SoundBuffer* buffer;
        bool pan;
        int32_t value;
        HResult result;
    } cases[] = {
        {plain, false, 0, DS_OK},          {plain, false, -1294, DS_OK},
        {plain, false, -10000, DS_OK},     {plain, false, -10001, DSERR_INVALIDPARAM},
        {plain, false, 1, DSERR_INVALIDPARAM}, {plain, true, -10000, DS_OK},
        {plain, true, 10000, DS_OK},       {plain, true, 10001, DSERR_INVALIDPARAM},
        {positional, true, 0, DSERR_CONTROLUNAVAIL}, {bare, false, 0, DSERR_CONTROLUNAVAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.pan ? c.buffer->SetPan(c.value) : c.buffer->SetVolume(c.value), c.result);
    }
    int32_t volume = 1;
    ASSERT_EQ(plain->GetVolume(&volume), DS_OK);
    // The last accepted volume: the refused -10001 and 1 that came after it must not have changed
    // it.
    EXPECT_EQ(volume, -10000);
    plain->Release();
    positional->Release();
    bare->Release();
}

TEST_F(OpenAlDeviceTest, DuplicatesPlayTheSameDataOnTheirOwn)
{
    // The tone is long enough for the duplicate to be still playing at the checks below.
    SoundBuffer* b = Make(DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN, 1, test::SineSamples(440, 0.3, 22050, 1));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->SetVolume(-600), DS_OK);
    SoundBuffer* copy = nullptr;
    ASSERT_EQ(device_->DuplicateSoundBuffer(b, &copy), DS_OK);
    int32_t volume = 0;
    ASSERT_EQ(copy->GetVolume(&volume), DS_OK);
    // The duplicate starts with the volume its original had at that moment.
    EXPECT_EQ(volume, -600);
    ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
    EXPECT_TRUE(Playing(copy));
    // The sample data is shared but the playing state is not.
    EXPECT_FALSE(Playing(b));
    // The original may go while its duplicate still plays.
    EXPECT_EQ(b->Release(), 0u);
    // The shared samples therefore have to live until the last buffer that uses them is gone.
    EXPECT_TRUE(Playing(copy));
    EXPECT_EQ(copy->Release(), 0u);
}

TEST_F(OpenAlDeviceTest, PrimaryBufferCarriesTheListenerAndTheFormat)
{
    // A primary buffer is described without size or format; its format is set afterwards through
    // SetFormat.
    BufferDesc desc;
    desc.flags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    SoundBuffer* primary = nullptr;
    ASSERT_EQ(device_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    SoundBuffer* second = nullptr;
    // There can be one primary buffer at a time.
    EXPECT_EQ(device_->CreateSoundBuffer(&desc, &second, nullptr), DSERR_ALLOCATED);

    WaveFormat f{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
    EXPECT_EQ(primary->SetFormat(&f), DS_OK);
    WaveFormat wrong = f;
    // The fields must agree with each other: 44100 frames of 4 bytes make 176400 bytes a second,
    // not 1.
    wrong.avgBytesPerSec = 1;
    EXPECT_EQ(primary->SetFormat(&wrong), DSERR_BADFORMAT);

    Sound3DListener* listener = nullptr;
    ASSERT_EQ(primary->Query3DListener(&listener), DS_OK);
    // Deferred settings are held back until CommitDeferredSettings applies them together.
    EXPECT_EQ(listener->SetPosition(1, 2, 3, DS3D_DEFERRED), DS_OK);
    // The first three numbers point to the front, along +z, and the last three upwards, along +y.
    EXPECT_EQ(listener->SetOrientation(0, 0, 1, 0, 1, 0, DS3D_DEFERRED), DS_OK);
    EXPECT_EQ(listener->SetDistanceFactor(1, DS3D_DEFERRED), DS_OK);
    EXPECT_EQ(listener->SetDopplerFactor(1, DS3D_DEFERRED), DS_OK);
    EXPECT_EQ(listener->SetRolloffFactor(1, DS3D_DEFERRED), DS_OK);
    // A bad value is refused by the call itself, not later by the commit.
    EXPECT_EQ(listener->SetDistanceFactor(0, DS3D_DEFERRED), DSERR_INVALIDPARAM);
    EXPECT_EQ(listener->CommitDeferredSettings(), DS_OK);
    // The listener is released first, so that the primary's own Release can reach zero.
    listener->Release();
    EXPECT_EQ(primary->Release(), 0u);
}

TEST_F(OpenAlDeviceTest, PositionalBufferKeepsItsDistances)
{
    SoundBuffer* b = Make(DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME | DSBCAPS_MUTE3DATMAXDISTANCE, 1,
                          test::SineSamples(440, 0.05, 22050, 1));
    ASSERT_NE(b, nullptr);
    Sound3DBuffer* p = nullptr;
    ASSERT_EQ(b->Query3DBuffer(&p), DS_OK);
    float value = 0;
    ASSERT_EQ(p->GetMinDistance(&value), DS_OK);
    // A new positional buffer starts with DirectSound's default distances.
    EXPECT_EQ(value, DS3D_DEFAULTMINDISTANCE);
    ASSERT_EQ(p->GetMaxDistance(&value), DS_OK);
    EXPECT_EQ(value, DS3D_DEFAULTMAXDISTANCE);
    EXPECT_EQ(p->SetMinDistance(5, DS3D_DEFERRED), DS_OK);
    EXPECT_EQ(p->SetMaxDistance(50, DS3D_DEFERRED), DS_OK);
    // 60 away lies beyond the maximum of 50, where the mute flag asks for silence.
    EXPECT_EQ(p->SetPosition(0, 0, 60, DS3D_DEFERRED), DS_OK);
    EXPECT_EQ(p->SetMinDistance(0, DS3D_DEFERRED), DSERR_INVALIDPARAM);
    ASSERT_EQ(p->GetMinDistance(&value), DS_OK);
    // Reads back 5 although nothing was committed, so deferred distances are visible to the
    // getters at once; the refused 0 left no trace.
    EXPECT_EQ(value, 5);
    ASSERT_EQ(p->GetMaxDistance(&value), DS_OK);
    EXPECT_EQ(value, 50);
    Sound3DListener* none = nullptr;
    // The listener belongs to the primary buffer, so a secondary one does not offer it.
    EXPECT_EQ(b->Query3DListener(&none), DSERR_NOINTERFACE);
    p->Release();
    EXPECT_EQ(b->Release(), 0u);
}

// Does without the fixture, whose SetUp needs a device to be created, while here creation has to
// fail.
TEST(OpenAlDevice, OnlyTheDefaultDeviceIsKnown)
{
    test::TempFolder folder;
    test::OpenAlOutput output(test::OpenAlOutput::Null, folder.Native());
    Guid other;
    other.bytes[0] = 1;
    Device* device = nullptr;
    EXPECT_EQ(CreateOpenAlDevice(&other, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
}

// Checks the lookup of the sound library by file and function name, first with the default backend
// and then with one that cannot be loaded.
TEST(SoundLibrary, LoadsTheBackendAndFindsItsEntryPoint)
{
    Library library;
    // Starts at -1, so the 0 expected below must have been written by the call.
    int32_t error = -1;
    ASSERT_TRUE(LoadLibrary(u"dsound.dll", library, error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(GetProcAddress(library, "DirectSoundCreate8"), &CreateOpenAlDevice);
    // The older entry point is not offered, and an unknown name gives null.
    EXPECT_EQ(GetProcAddress(library, "DirectSoundCreate"), nullptr);
    FreeLibrary(library);

    Backend missing{nullptr, "DirectSoundCreate8"};
    SetBackend(&missing);
    EXPECT_FALSE(LoadLibrary(u"dsound.dll", library, error));
    EXPECT_NE(error, 0);
    // The backend set above is a local, so it is taken out before it goes out of scope.
    SetBackend(nullptr);
}

} // namespace
