#pragma once
// What the option-control tests share: a root over the scripted input, the console
// environment the key scripts compile in, and click sounds on the recording device.
#include "UiFixture.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundBuffer.h"
#include "engine/frame/zoFrameTime.h"
#include "platform/sound/pfSoundRecording.h"
#include "script/console/zoEnvironment.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/support/WaveBuilder.h"

namespace test {

class OptionFixture : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        env = new zo::Environment;
        zo::SetEnvironment(env.GetPtr());
        env->Init();
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        folder.Write("click.wav", test::SilentWave(441));
        zo::g_Sound = new zo::Sound(nullptr);
        zo::g_Sound->SetCooperativeLevel();
        zo::FrameTime = 1.0f / 16;   // exact in binary: the frames that reach a time are known
        root = Make("root", 1, 0, 0, 640, 480);
        Add(root.GetPtr(), "other", 8, 500, 400, 20, 20);
    }
    void TearDown() override
    {
        root = nullptr;
        zo::FrameTime = 0;
        zo::g_Sound.Reset();
        x::g_PackManager.Reset();
        // The bound scripts hold modules of the environment: the keys go first.
        UiFixture::TearDown();
        zo::SetEnvironment(nullptr);
        env = nullptr;
    }

    template <class T>
    T* AddControl(const char* name, int32_t id, float left, float top, float width, float height)
    {
        x::H<T> w(new T);
        w->name = std::u16string(name, name + std::char_traits<char>::length(name));
        w->id = id;
        w->pos.SetOffset({left, top});
        w->size.SetOffset({width, height});
        root->AddChild(w.GetPtr());
        return w.GetPtr();
    }
    static int Plays(const x::H<zo::SoundBuffer>& sound)
    {
        auto* rec = sound ? pf::sound::RecordingSound::Of(sound->GetInterface()) : nullptr;
        return rec ? rec->plays : -1;
    }
    // A second apart, so that no two presses make a double click.
    void Down(int32_t button = 0)
    {
        clock.AdvanceSeconds(1);
        Hub().MouseButton(button, true);
    }
    void Up(int32_t button = 0) { Hub().MouseButton(button, false); }
    std::vector<Seen> Events() { return WithoutMouseOver(Step()); }

    x::H<zo::Environment> env;
    InTempFolder folder;
    pf::sound::RecordingSound recording;
};

} // namespace test
