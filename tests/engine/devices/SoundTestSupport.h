#pragma once
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xRand.h"
#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundBuffer.h"
#include "engine/devices/zoSoundBuffer3D.h"
#include "engine/devices/zoSoundPrimary.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "platform/sound/pfSoundRecording.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaveBuilder.h"
#include "tests/support/WideText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

// A program that keeps the lines of its run log.
class SoundLogProgram : public zo::Program {
public:
    using zo::Program::Program;
    void Log(const char16_t* text, bool) override { lines.emplace_back(text); }
    using zo::Program::Log;
    std::vector<std::u16string> lines;
};

// The sound device over the recording backend, its primary buffer, a program to run
// frames and a pack over a fresh current folder for the sound files.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program moved to its own folder; the sounds are in this one.
        pf::SetCurrentFolder(folder.Native());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        x::Rand::Shared().Seed(1);
        zo::FrameTime = 0;
        if (startDevice) {
            zo::g_Sound = new zo::Sound(nullptr);
            zo::g_Sound->SetCooperativeLevel();
            if (zo::g_Sound->GetInterface())
                zo::g_SoundPrimary = new zo::SoundPrimary(0);
        }
    }
    void TearDown() override
    {
        zo::g_SoundPrimary.Reset();
        zo::g_Sound.Reset();
        x::g_PackManager.Reset();
    }

    // One program frame of the given seconds: the frame time, the per-frame event, the
    // device's update.
    void Frame(float seconds)
    {
        ++program->frameCount;
        zo::FrameTime = seconds;
        program->OnFrame.Fire();
        if (zo::g_Sound)
            zo::g_Sound->Update();
    }

    void WriteMono(const std::string& name, uint32_t samples = 441)
    {
        folder.Write(name, SilentWave(samples, 1));
    }

    static pf::sound::RecordingBuffer* Rec(zo::SoundBuffer* buffer)
    {
        return buffer ? pf::sound::RecordingSound::Of(buffer->GetInterface()) : nullptr;
    }

    // A loaded plain buffer of its own.
    x::H<zo::SoundBuffer> Loaded(const std::string& name)
    {
        WriteMono(name);
        x::H<zo::SoundBuffer> b(new zo::SoundBuffer);
        b->Load(std::u16string(name.begin(), name.end()).c_str());
        return b;
    }

    x::H<zo::SoundBuffer3D> Loaded3D(const std::string& name)
    {
        WriteMono(name);
        x::H<zo::SoundBuffer3D> b(new zo::SoundBuffer3D);
        b->Load(std::u16string(name.begin(), name.end()).c_str());
        return b;
    }

    bool startDevice = true;
    InTempFolder folder;
    pf::sound::RecordingSound recording;
    ScopedProgram<SoundLogProgram> program;
};

} // namespace test
