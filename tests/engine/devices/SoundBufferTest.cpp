// Sound buffers and positional sounds: the volume law, loading WAVE files by name, loops
// with random pauses, the enabled state, duplicates, audibility and lost buffers.
#include "tests/engine/devices/SoundTestSupport.h"
#include "tests/support/RecordingDebugPanel.h"
#include "tests/support/RecordingSoundScene.h"

#include "base/xException.h"
#include "engine/devices/zoWaveFile.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoResourceControl.h"
#include "script/console/zoEnvironment.h"
#include "tests/support/ManualClock.h"

#include <cstring>

using test::SoundTest;
using test::U;
using test::WaveBuilder;

namespace {

// Plays sound buffers over a recording DirectSound and compares what reached the device with what
// the buffers report. Files pass from the name check through ParseWave into a device buffer, which
// Play, SetVolume and SetEnabled then steer. Most tests fetch the recorded buffer with Rec to see
// its flags, volume and number of plays, and script device errors to reach the recovery paths.
// Loops and debug drawing depend on frames, so those tests advance the program's frames or frame
// counter themselves.
TEST(SoundVolumeLaw, HundredthsOfADecibelFromZeroToOne)
{
    struct Case {
        float volume;
        // The law does not clamp. DirectSound accepts -10000 to 0, so the results for 2.0 and -1.0
        // lie just outside what a device takes.
        int32_t level;
    } cases[] = {{1.0f, 0}, {0.5f, -1294}, {0.1f, -3690}, {0.0f, -10000}, {2.0f, 1486}, {-1.0f, -10001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(zo::SoundBuffer::VolumeToDirectSound(c.volume), c.level);
    }
}

TEST_F(SoundTest, VolumeIsKeptOnlyByALoadedBuffer)
{
    x::H<zo::SoundBuffer> empty(new zo::SoundBuffer);
    // With no device buffer to pass it to, the value is refused and the volume stays at its
    // initial 1.0.
    EXPECT_FALSE(empty->SetVolume(0.3f));
    EXPECT_EQ(empty->GetVolume(), 1.0f);

    x::H<zo::SoundBuffer> b = Loaded("a.wav");
    EXPECT_TRUE(b->SetVolume(0.5f));
    EXPECT_EQ(Rec(b.GetPtr())->volume, -1294);
    // Outside 0..1 the level goes unchanged to DirectSound, which refuses it.
    EXPECT_FALSE(b->SetVolume(2.0f));
    EXPECT_EQ(Rec(b.GetPtr())->volume, -1294);
    EXPECT_EQ(zo::GetLastDXResult(), pf::DSERR_INVALIDPARAM);
}

TEST_F(SoundTest, LoadTakesWaveFilesByTheirExtensionOnly)
{
    folder.MakeFolder("dir.x");
    // All four files hold the same kind of valid sound, so a refusal can only come from the name.
    for (const char* name : {"a.WAV", "b.ogg", "noext", "dir.x/snd"})
        WriteMono(name);
    // The extension is matched without regard to case, and a dot in a folder name does not count
    // as one: dir.x\snd has no extension.
    struct Case {
        const char16_t* name;
        const char16_t* error;
    } cases[] = {
        {u"a.WAV", nullptr},
        {u"b.ogg", u"SoundBuffer::Load(b.ogg) - unsupported file type"},
        {u"noext", u"SoundBuffer::Load(noext) - unsupported file type"},
        {u"dir.x\\snd", u"SoundBuffer::Load(dir.x\\snd) - unsupported file type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error ? "refused" : "loaded");
        x::H<zo::SoundBuffer> b(new zo::SoundBuffer);
        if (c.error == nullptr) {
            b->Load(c.name);
            // Loading also registers the buffer under its file name, which is how resource lookups
            // reach it.
            EXPECT_EQ(zo::ResourceControl::Instance()->Find(c.name), b.GetPtr());
            EXPECT_NE(Rec(b.GetPtr()), nullptr);
        } else {
            try {
                b->Load(c.name);
                ADD_FAILURE() << "loaded";
            } catch (const x::Exception& e) {
                EXPECT_EQ(e.GetText(), c.error);
            }
        }
    }
}

std::vector<uint8_t> FormatBody(uint16_t tag, uint16_t channels, uint32_t size = 16)
{
    std::vector<uint8_t> body = WaveBuilder().Format(channels, 22050, 16, tag).Build();
    // The format body starts after the 12-byte RIFF header and the chunk's 8-byte header, at 20,
    // and is 16 bytes long. A smaller size then cuts fields off its end: 14 drops just the bits
    // per sample, 13 also damages the block alignment.
    body = std::vector<uint8_t>(body.begin() + 20, body.begin() + 36);
    body.resize(size, 0);
    return body;
}

TEST(WaveParser, ChunksAreWalkedInsideTheFile)
{
    const std::vector<uint8_t> samples = {1, 2, 3, 4};
    // Overwrites the RIFF size, stored little-endian in bytes 4 to 7, so that the header can
    // disagree with the real file length.
    auto riffOf = [](std::vector<uint8_t> bytes, uint32_t size) {
        bytes[4] = uint8_t(size);
        bytes[5] = uint8_t(size >> 8);
        bytes[6] = uint8_t(size >> 16);
        bytes[7] = uint8_t(size >> 24);
        return bytes;
    };
    const std::vector<uint8_t> plain = WaveBuilder().Format(1, 22050, 16).Data(samples).Build();
    // A plain file has its samples at 12 + 8 + 16 + 8 = 44. Four bytes of LIST add 8 + 4, giving
    // 56, and so do three bytes of junk, because an odd chunk is padded to an even length. With a
    // 14-byte format the samples start at 42, and with the data chunk in front at 20. The RIFF
    // size counts from byte 8, so 28 ends the walk at 36, just where the data chunk begins, while
    // a size past the file is cut to the real length. A chunk size of 0xFFFFFFFF must not wrap
    // round to a valid position.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        uint32_t dataOffset;
    } cases[] = {
        {"plain", plain, true, 44},
        {"LIST first", WaveBuilder().Chunk("LIST", {'I', 'N', 'F', 'O'}).Format(1, 22050, 16).Data(samples).Build(), true, 56},
        {"odd chunk and its pad", WaveBuilder().Chunk("junk", {1, 2, 3}).Format(1, 22050, 16).Data(samples).Build(), true, 56},
        {"data before fmt", WaveBuilder().Data(samples).Format(1, 22050, 16).Build(), true, 20},
        {"short fmt of 14", WaveBuilder().Chunk("fmt ", FormatBody(1, 1, 14)).Data(samples).Build(), true, 42},
        {"not pcm", WaveBuilder().Chunk("fmt ", FormatBody(2, 1)).Data(samples).Build(), false, 0},
        {"fmt of 13", WaveBuilder().Chunk("fmt ", FormatBody(1, 1, 13)).Data(samples).Build(), false, 0},
        {"no data", WaveBuilder().Format(1, 22050, 16).Build(), false, 0},
        {"no fmt", WaveBuilder().Data(samples).Build(), false, 0},
        {"not riff", [&] { auto b = plain; b[0] = 'X'; return b; }(), false, 0},
        {"not wave", [&] { auto b = plain; b[8] = 'X'; return b; }(), false, 0},
        {"header only", std::vector<uint8_t>(plain.begin(), plain.begin() + 12), false, 0},
        {"data longer than the file", WaveBuilder().Format(1, 22050, 16).RawChunk("data", 1000, samples).Build(), false, 0},
        {"chunk header cut", std::vector<uint8_t>(plain.begin(), plain.begin() + 40), false, 0},
        {"riff size ends before data", riffOf(plain, 28), false, 0},
        {"riff size past the file", riffOf(plain, 0xFFFFFFF0), true, 44},
        {"huge chunk size", WaveBuilder().RawChunk("junk", 0xFFFFFFFF, {}).Format(1, 22050, 16).Data(samples).Build(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zo::WaveData wave;
        // The ASSERT stops at the first wrong verdict, because the fields checked below mean
        // something only after a successful parse.
        ASSERT_EQ(zo::ParseWave(c.bytes.data(), c.bytes.size(), wave), c.ok);
        if (c.ok) {
            EXPECT_EQ(wave.dataOffset, c.dataOffset);
            EXPECT_EQ(wave.dataSize, 4u);
            EXPECT_EQ(wave.format.channels, 1);
            EXPECT_EQ(wave.format.samplesPerSec, 22050u);
        }
    }
}

TEST_F(SoundTest, LoadedSoundHoldsTheDataChunkAndBadFilesAreRefused)
{
    const std::vector<uint8_t> samples = {10, 0, 20, 0, 30, 0};
    // The three-byte LIST chunk puts padding ahead of the format, so the comparison below also
    // shows that no header or pad byte gets into the device buffer.
    folder.Write("good.wav", WaveBuilder().Chunk("LIST", {1, 2, 3}).Format(1, 22050, 16).Data(samples).Build());
    // Format tag 2 is not PCM, so the parser refuses this file although its chunks are well
    // formed.
    folder.Write("adpcm.wav", WaveBuilder().Format(1, 22050, 4, 2).Data(samples).Build());
    x::H<zo::SoundBuffer> b(new zo::SoundBuffer);
    b->Load(u"good.wav");
    ASSERT_NE(Rec(b.GetPtr()), nullptr);
    EXPECT_EQ(Rec(b.GetPtr())->bytes, samples);
    EXPECT_EQ(Rec(b.GetPtr())->flags, pf::sound::DSBCAPS_CTRLPAN | pf::sound::DSBCAPS_CTRLVOLUME);
    try {
        b->Load(u"adpcm.wav");
        ADD_FAILURE() << "loaded";
    } catch (const x::Exception& e) {
        EXPECT_EQ(e.GetText(), u"Invalid WAVE file");
    }
    EXPECT_THROW(b->Load(u"missing.wav"), x::LightException);
}

TEST_F(SoundTest, StereoLoadsPlainButNotPositional)
{
    folder.Write("stereo.wav", test::SilentWave(100, 2));
    x::H<zo::SoundBuffer> plain(new zo::SoundBuffer);
    plain->Load(u"stereo.wav");
    EXPECT_EQ(Rec(plain.GetPtr())->format.channels, 2);
    // DirectSound places only mono sounds in space, so the positional class has to refuse a file
    // that the plain class loads.
    x::H<zo::SoundBuffer3D> positional(new zo::SoundBuffer3D);
    try {
        positional->Load(u"stereo.wav");
        ADD_FAILURE() << "loaded";
    } catch (const x::Exception& e) {
        EXPECT_EQ(e.GetText(), u"Failed to load stereo.wav only mono sounds supported");
    }
    x::H<zo::SoundBuffer3D> mono = Loaded3D("mono.wav");
    // Pan control is left out here because DirectSound does not allow it together with 3D control.
    EXPECT_EQ(Rec(mono.GetPtr())->flags, pf::sound::DSBCAPS_CTRL3D | pf::sound::DSBCAPS_CTRLVOLUME |
                                             pf::sound::DSBCAPS_MUTE3DATMAXDISTANCE);
    EXPECT_NE(mono->GetPositional(), nullptr);
}

TEST_F(SoundTest, LoopWaitsARandomPauseInItsRangeBetweenPasses)
{
    // The program's own frames, timed by a clock that moves a tenth of a second each.
    test::ManualClock clock;
    program->ResetTimers();
    auto frame = [&] {
        // The clock has to move before Frame measures the step, and Update comes last because it
        // is what starts the next pass of a loop.
        clock.AdvanceSeconds(0.1);
        program->Frame();
        zo::g_Sound->Update();
    };
    x::H<zo::SoundBuffer> b = Loaded("loop.wav");
    b->SetRepeatDelay(2, 4);
    // The shared generator and a private one get the same seed, so the test can work out each
    // pause by itself, as long as nothing else draws from the shared one.
    x::Rand::Shared().Seed(7);
    x::Rand expected(7);
    ASSERT_TRUE(b->Play(0, 1.0f, true));
    pf::sound::RecordingBuffer* rec = Rec(b.GetPtr());
    EXPECT_EQ(rec->plays, 1);
    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        // The draw runs from 0 to 32767 and is stretched over the range: 0 gives 2 seconds, 32767
        // gives 4 and 16384 gives just over 3. The pause is already drawn when a pass starts, so
        // it can be read before the sound ends.
        const float pause = 2 + float(expected.Next()) * 2 / 32767;
        EXPECT_FLOAT_EQ(b->GetCurrentPause(), pause);
        EXPECT_GE(pause, 2.0f);
        EXPECT_LE(pause, 4.0f);
        rec->Finish();
        float waited = 0;
        int frames = 0;
        // The limit of 100 frames is ten seconds, well over the longest pause, and keeps a loop
        // that does not restart from hanging the test.
        while (rec->plays == pass && frames < 100) {
            frame();
            EXPECT_NEAR(zo::FrameTime, 0.1f, 1e-6f);
            // The frame that restarts the sound is not counted, so the sum may differ from the
            // pause by up to one frame.
            waited += rec->plays == pass ? 0.1f : 0;
            ++frames;
        }
        EXPECT_EQ(rec->plays, pass + 1);
        EXPECT_NEAR(waited, pause, 0.1f + 1e-4f);
        EXPECT_EQ(rec->cursor, 0u);   // each pass from the start
    }
    // Stopped during the pause: no further pass.
    rec->Finish();
    frame();
    b->Stop();
    // Sixty frames are six seconds, longer than the longest pause of four, so a pass still pending
    // would have started by then.
    for (int i = 0; i < 60; ++i)
        frame();
    EXPECT_EQ(rec->plays, 4);
    EXPECT_FALSE(b->IsLooping());
}

TEST_F(SoundTest, DisabledLoopWaitsForItsVoice)
{
    x::H<zo::SoundBuffer> b = Loaded("loop.wav");
    ASSERT_TRUE(b->Play(0, 1.0f, true));
    pf::sound::RecordingBuffer* rec = Rec(b.GetPtr());
    b->SetEnabled(false);
    EXPECT_FALSE(rec->playing);
    // A disabled loop is silent but has not finished a pass, so updating it must not start it
    // again; only enabling does, which makes the second play.
    for (int i = 0; i < 5; ++i)
        b->UpdateLoop();
    EXPECT_EQ(rec->plays, 1);
    b->SetEnabled(true);
    EXPECT_EQ(rec->plays, 2);
    EXPECT_TRUE(rec->playing);
}

TEST_F(SoundTest, PanReachesPlainBuffersOnly)
{
    x::H<zo::SoundBuffer> plain = Loaded("a.wav");
    x::H<zo::SoundBuffer3D> positional = Loaded3D("b.wav");
    plain->Play(-2500, 1.0f, false);
    positional->Play(-2500, 1.0f, false);
    EXPECT_EQ(Rec(plain.GetPtr())->pan, -2500);
    // The positional buffer was created without pan control, so Play drops the pan before it
    // reaches the device; the single SetPan call below belongs to the plain buffer.
    EXPECT_EQ(Rec(positional.GetPtr())->pan, 0);
    EXPECT_EQ(recording.Count("SetPan"), 1);
}

TEST_F(SoundTest, PositionalAudibilityByDistance)
{
    x::H<zo::SoundBuffer3D> b = Loaded3D("b.wav");
    b->SetMinDistance(5);
    b->SetMaxDistance(50);
    // Audibility is 1 up to the minimum distance, then the minimum divided by the distance, and 0
    // beyond the maximum. With 5 and 50, a distance of 10 gives 5 / 10 = 0.5; 50 itself still
    // counts and gives 0.1.
    struct Case {
        float distance;
        float audibility;
    } cases[] = {{0, 1}, {3, 1}, {5, 1}, {10, 0.5f}, {50, 0.1f}, {60, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        b->SetPosition(0, 0, c.distance);
        EXPECT_FLOAT_EQ(b->GetAudibility(), c.audibility);
    }
    EXPECT_EQ(Rec(b.GetPtr())->minDistance, 5);
    EXPECT_TRUE(Rec(b.GetPtr())->pendingPosition);   // deferred to the frame's commit
    b->SetMinDistance(0.00005f);
    EXPECT_EQ(b->GetAudibility(), 0.0f);
    // The volume does not enter it.
    b->SetMinDistance(5);
    b->SetPosition(0, 0, 10);
    b->SetVolume(0.1f);
    EXPECT_FLOAT_EQ(b->GetAudibility(), 0.5f);
}

TEST_F(SoundTest, PositionalLoopWithoutAVoiceGoesOnMuted)
{
    x::H<zo::SoundBuffer3D> b = Loaded3D("b.wav");
    ASSERT_TRUE(b->Play(0, 0.5f, true));
    pf::sound::RecordingBuffer* rec = Rec(b.GetPtr());
    EXPECT_EQ(rec->volume, -1294);
    // Unlike a plain loop, a positional one keeps running at the lowest level, so its playback
    // position moves on, and enabling only has to put back the level for 0.5.
    b->SetEnabled(false);
    EXPECT_TRUE(rec->playing);
    EXPECT_EQ(rec->volume, -10000);
    b->SetEnabled(true);
    EXPECT_EQ(rec->volume, -1294);
    // A one-shot positional sound without a voice is stopped.
    b->Stop();
    ASSERT_TRUE(b->Play(0, 0.5f, false));
    b->SetEnabled(false);
    EXPECT_FALSE(rec->playing);
}

TEST_F(SoundTest, DuplicatesShareTheDataAndOutliveTheirSource)
{
    x::H<zo::SoundBuffer3D> source = Loaded3D("b.wav");
    x::H<zo::SoundBuffer> copy(source->Duplicate());
    ASSERT_NE(dynamic_cast<zo::SoundBuffer3D*>(copy.GetPtr()), nullptr);
    EXPECT_EQ(copy->GetSource(), source.GetPtr());
    EXPECT_EQ(copy->GetFlags(), source->GetFlags());
    // The device buffer is duplicated too, so the samples are shared and not loaded a second time.
    EXPECT_EQ(Rec(copy.GetPtr())->duplicateOf, Rec(source.GetPtr()));
    EXPECT_NE(static_cast<zo::SoundBuffer3D*>(copy.GetPtr())->GetPositional(), nullptr);
    ASSERT_TRUE(copy->Play(0, 1.0f, false));
    // Destroying the source clears the copy's link to it, so GetSource returns null and not a
    // dangling pointer, while the copy's own device buffer plays on.
    source.Reset();
    EXPECT_EQ(copy->GetSource(), nullptr);
    EXPECT_TRUE(copy->IsPlaying());
}

TEST_F(SoundTest, LostBufferIsRestoredOnceAndALostDuplicateFallsSilent)
{
    x::H<zo::SoundBuffer> named = Loaded("a.wav");
    const int32_t created = recording.Count("CreateSoundBuffer");
    // The scripted error meets the next Play on the device; the buffer then reloads its file into
    // a new device buffer and plays again.
    recording.Script("Play", pf::DSERR_BUFFERLOST);
    ASSERT_TRUE(named->Play(0, 1.0f, false));
    EXPECT_EQ(recording.Count("CreateSoundBuffer"), created + 1);   // the file loaded again
    EXPECT_TRUE(named->IsPlaying());

    // Lost again right after the reload: one more try, never a loop.
    named->Stop();
    recording.Script("Play", pf::DSERR_BUFFERLOST, 2);
    EXPECT_TRUE(named->Play(0, 1.0f, false));   // the voice was granted
    // Two calls for the first Play and two for this one: each time the failed attempt and a single
    // retry.
    EXPECT_EQ(recording.Count("Play"), 4);
    EXPECT_FALSE(named->IsPlaying());

    x::H<zo::SoundBuffer> copy(named->Duplicate());
    // Clearing the log lets the count at the end cover the duplicate alone.
    recording.log.clear();
    recording.Script("Play", pf::DSERR_BUFFERLOST);
    copy->Play(0, 1.0f, false);
    // A duplicate is not reloaded from a file; it gives up its device buffer, and the second Play
    // returns without reaching the device, so one call is recorded in all.
    EXPECT_EQ(copy->GetInterface(), nullptr);
    copy->Play(0, 1.0f, false);
    EXPECT_FALSE(copy->IsPlaying());
    EXPECT_EQ(recording.Count("Play"), 1);
}

TEST_F(SoundTest, LockOfALostBufferIsRestoredByDirectSound)
{
    WriteMono("a.wav");
    x::H<zo::SoundBuffer> b(new zo::SoundBuffer);
    // One lost Lock is answered with Restore and a second attempt, which succeeds.
    recording.Script("Lock", pf::DSERR_BUFFERLOST);
    b->Load(u"a.wav");
    EXPECT_EQ(Rec(b.GetPtr())->restores, 1);
    // With two losses in a row the second attempt fails as well, and Load throws instead of trying
    // further. A failing Unlock is also reported by an exception.
    recording.Script("Lock", pf::DSERR_BUFFERLOST, 2);
    EXPECT_THROW(b->Load(u"a.wav"), zo::DXException);
    recording.Script("Unlock", pf::DSERR_INVALIDCALL);
    EXPECT_THROW(b->Load(u"a.wav"), zo::DXException);
}

TEST_F(SoundTest, DeviceResetLoadsNamedBuffersAgain)
{
    x::H<zo::SoundBuffer> b = Loaded("a.wav");
    zo::ResourceControl::Instance()->ReleaseDeviceResources();
    // Releasing drops only the device buffer; the object and its file name stay, and that name is
    // what restoring loads from.
    EXPECT_EQ(b->GetInterface(), nullptr);
    zo::ResourceControl::Instance()->RestoreDeviceResources();
    ASSERT_NE(Rec(b.GetPtr()), nullptr);
    // The byte count shows that the samples were filled in again, not just that a new device
    // buffer exists.
    EXPECT_EQ(Rec(b.GetPtr())->bytes.size(), 882u);
}

TEST_F(SoundTest, PositionalBuffersDrawThemselvesOnTheDebugPanel)
{
    test::RecordingDebugPanel panel;
    x::H<zo::SoundBuffer3D> a = Loaded3D("a.wav");
    x::H<zo::SoundBuffer3D> b = Loaded3D("b.wav");
    a->SetPosition(1, 2, 3);
    a->SetMinDistance(2);
    a->SetMaxDistance(20);
    b->SetMaxDistance(20000);
    a->Play(0, 1.0f, false);
    x::H<zo::SoundBuffer> copy(b->Duplicate());

    // A new frame number makes the first buffer drawn write the summary line, so three DebugDraw
    // calls give one text. The totals are those gathered in the frame before, hence 0 of 0 now
    // and, after the next step, 1 of 3: one playing among the two buffers and the copy.
    ++program->frameCount;
    a->DebugDraw();
    b->DebugDraw();
    copy->DebugDraw();
    ASSERT_EQ(panel.texts.size(), 1u);
    EXPECT_EQ(panel.texts[0], u"Sounds: 0 of 0 active");
    ASSERT_EQ(panel.labels.size(), 3u);
    EXPECT_EQ(panel.labels[0].text, u"a.wav");
    EXPECT_EQ(panel.labels[0].point, x::Vector3_<float>(1, 2, 3));
    EXPECT_EQ(panel.labels[2].text, u"b.wav");   // a duplicate shows its source's name
    // a: three circles of 8 pieces at the minimum distance, three of 24 with a diameter at
    // the maximum; b and its copy only the small ones.
    constexpr size_t kSmall = 3 * 8, kLarge = 3 * (24 + 1);
    ASSERT_EQ(panel.lines.size(), kSmall + kLarge + kSmall + kSmall);
    // Measured from the position given to a, the start of a line lies at the radius of its circle.
    auto distance = [](const test::RecordingDebugPanel::Line& line) {
        x::Vector3_<float> d = line.from;
        d -= x::Vector3_<float>(1, 2, 3);
        return d.Length();
    };
    EXPECT_NEAR(distance(panel.lines[0]), 2.0f, 1e-5f);
    EXPECT_EQ(panel.lines[0].colour, x::Color4_<float>(0, 1, 0, 1));
    EXPECT_NEAR(distance(panel.lines[kSmall]), 20.0f, 1e-4f);
    // Index 99 is the first line of b, which is not playing and so has another colour than the
    // playing a.
    EXPECT_EQ(panel.lines[kSmall + kLarge].colour, x::Color4_<float>(0.5f, 0.6f, 0.5f, 1));

    panel.Clear();
    ++program->frameCount;
    a->DebugDraw();
    ASSERT_EQ(panel.texts.size(), 1u);
    EXPECT_EQ(panel.texts[0], u"Sounds: 1 of 3 active");
}

TEST_F(SoundTest, ShowBuffersDrawsEveryBufferInTheFrameUpdate)
{
    test::RecordingDebugPanel panel;
    x::H<zo::Environment> environment(new zo::Environment);
    environment->RegisterAll();
    // The frame update looks up snd:showBuffers in the global environment, so this one has to be
    // installed before the first Frame.
    zo::SetEnvironment(environment.GetPtr());
    x::H<zo::SoundBuffer3D> a = Loaded3D("a.wav");
    x::H<zo::SoundBuffer> plain = Loaded("b.wav");
    Frame(0.1f);
    // The variable is off to begin with, so a frame draws nothing until it is set.
    EXPECT_TRUE(panel.labels.empty());
    auto* show = environment->FindVar<x::script::BoolVar>(u"snd:showBuffers");
    ASSERT_NE(show, nullptr);
    show->Set(true);
    Frame(0.1f);
    ASSERT_EQ(panel.labels.size(), 1u);   // plain buffers draw nothing
    EXPECT_EQ(panel.labels[0].text, u"a.wav");
    // The global is cleared before the local handle goes out of scope, so later tests do not meet
    // this environment.
    zo::SetEnvironment(nullptr);
}

} // namespace
