#include "ui/uiSplashScreen.h"

#include "base/xClock.h"
#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xObjectXml.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"

#include <algorithm>
#include <exception>

namespace ui {

namespace {

constexpr float kCreep = 0.01f;   // of what is left of the bar, for a file not recorded

} // namespace

SplashScreen::~SplashScreen() { StopListening(); }

void SplashScreen::Begin(const std::u16string& name)
{
    if (timingActive)
        return;
    progress = 0;
    if (!name.empty()) {
        timingActive = true;
        timingFile = name + u".xml";
        // No file yet, a broken one or one of another class: this run only creeps and
        // writes a new one.
        x::H<ProgressData> loaded;
        try {
            x::H<x::ManipulatedObject> object = x::LoadObject(timingFile);
            loaded = x::DynamicCast<ProgressData>(object.GetPtr());
            if (object && !loaded)
                x::LogOutput(u"^3" + timingFile + u" : '" + object->GetClass()->GetName() + u"' is no timing\n");
        } catch (const x::Exception& e) {
            x::LogOutput(u"^3" + timingFile + u" : " + e.GetText() + u"\n");
        } catch (const std::exception&) {
        }
        timingData = loaded ? loaded : x::H<ProgressData>(new ProgressData);
        startTime = x::GetTicks();
    }
    if (!listening_ && x::g_PackManager) {
        listening_ = x::g_PackManager;
        listening_->fileOpened.Connect(this, &SplashScreen::OnStep);
    }
}

void SplashScreen::SetProgress(float f) { progress = std::clamp(f, 0.0f, 1.0f); }

float SplashScreen::SecondsSinceStart() const { return float(zo::GetTimeDelta(startTime, x::GetTicks())); }

void SplashScreen::OnStep(const std::u16string& fileName)
{
    stepName = fileName;
    if (timingActive && timingData) {
        const float r = timingData->PopRecorded(fileName);
        if (r != 0 && r >= progress)
            SetProgress(r);
        else
            SetProgress(progress + (1 - progress) * kCreep);
        timingData->AddValue(fileName, SecondsSinceStart());
    }
    RenderFrame();
}

void SplashScreen::RenderFrame()
{
    if (inFrame)
        return;
    inFrame = true;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{inFrame};
    zo::GameState::Frame();
    if (zo::Program* program = zo::GetProgram())
        program->PumpMessages(false, false);
}

void SplashScreen::Complete()
{
    struct Stop {
        SplashScreen& screen;
        ~Stop()
        {
            screen.timingActive = false;
            screen.StopListening();
        }
    } stop{*this};
    if (!timingActive)
        return;
    if (progress < 1) {
        progress = 1;
        RenderFrame();
    }
    if (!timingData)
        return;
    timingData->DivideAll(SecondsSinceStart());
    timingData->recorded.clear();
    // The timings only speed the next bar up: a file that cannot be written (a folder in
    // its place, a full disk) is no reason to stop the start.
    try {
        timingData->SaveXml(timingFile);
    } catch (const x::Exception& e) {
        x::LogOutput(u"^3" + timingFile + u" : not written, " + e.GetText() + u"\n");
    } catch (const std::exception&) {
        x::LogOutput(u"^3" + timingFile + u" : not written\n");
    }
}

void SplashScreen::StopListening()
{
    if (!listening_)
        return;
    listening_->fileOpened.Disconnect(this, &SplashScreen::OnStep);
    listening_ = nullptr;
}

} // namespace ui
