#pragma once
#include "base/xContext.h"
#include "base/xPackManager.h"
#include "base/xSmartPtr.h"
#include "engine/devices/zoGameState.h"
#include "ui/uiProgressData.h"

#include <cstdint>
#include <string>

namespace ui {

// The engine part of a loading screen: a progress fraction and the name of the file
// being loaded, with a whole frame drawn after every file the pack manager opens. The
// load itself never calls it. It learns how long a load takes: every timed run records
// when each file was opened, as a fraction of the whole, and the next run moves the bar
// to those fractions as the same files come again; unknown files make it creep.
class SplashScreen : public x::Context, public zo::GameState {
public:
    SplashScreen() = default;
    ~SplashScreen() override;

    // Starts a timing under the name (the timing file is the name + ".xml"); an empty
    // name only resets the bar and follows the files. Ignored while a timing runs.
    virtual void Begin(const std::u16string& name);
    // Fills the bar, writes this run's timings and stops following the files.
    void Complete();

    float GetProgress() const { return progress; }
    const std::u16string& GetStepName() const { return stepName; }
    void SetProgress(float f);

    // One file opened.
    void OnStep(const std::u16string& fileName);
    // One frame of the screen and the pending window messages; never one inside another.
    void RenderFrame();
    void Frame() override { RenderFrame(); }

    std::u16string stepName;
    std::u16string timingFile;
    float progress = 0;
    x::H<ProgressData> timingData;
    bool timingActive = false;
    int64_t startTime = 0;
    bool inFrame = false;

private:
    float SecondsSinceStart() const;
    void StopListening();

    // The pack manager followed, so the same one is let go whatever replaced it since.
    x::H<x::PackManager> listening_;
};

} // namespace ui
