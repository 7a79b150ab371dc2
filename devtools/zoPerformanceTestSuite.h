#pragma once
#include "base/xClassBuilder.h"
#include "base/xColor.h"
#include "base/xSmartPtr.h"
#include "devtools/zoAbstractPerformanceTest.h"
#include "engine/anim/zoAnimControl.h"
#include "engine/devices/zoGameState.h"
#include "engine/devices/zoTexture.h"

#include <memory>
#include <string>
#include <vector>

namespace zo {

// What draws the suite's logo over its tests' frames.
class PerformanceLogo {
public:
    virtual ~PerformanceLogo() = default;
    // fraction: how far the suite has run, 0 at its start, 1 at its end.
    virtual void Draw(BaseTexture* logo, const x::Color4_<float>& colour, float fraction) = 0;
};

// The logo in the middle of the virtual screen, fading out as the suite runs.
class FadingPerformanceLogo : public PerformanceLogo {
public:
    static constexpr float kLeft = 192, kTop = 176, kRight = 448, kBottom = 304;
    void Draw(BaseTexture* logo, const x::Color4_<float>& colour, float fraction) override;
};

// A list of graphics performance tests, run one after the other as a program state with
// a logo. Who runs it sets the three phase floats: the fraction the logo is handed is
// (now - start) / (end - start).
class PerformanceTestSuite : public x::ImplementType<PerformanceTestSuite>, public GameState {
public:
    static void DescribeClass(x::StdClass& cls);

    PerformanceTestSuite();
    ~PerformanceTestSuite() override;

    void OnRenderMenu() override;
    // Never null; the suite owns it.
    void SetLogoDrawer(std::unique_ptr<PerformanceLogo> drawer);
    float GetFraction() const;

    std::u16string GetLogoFilename() const;
    void SetLogoFilename(std::u16string fileName);
    Texture* GetLogo() const { return logo_.GetPtr(); }

    AnimControl<x::Color4_<float>> logoColor;
    std::vector<x::H<AbstractPerformanceTest>> tests;
    float now = 0, start = 0, end = 1;

private:
    x::H<Texture> logo_;
    std::unique_ptr<PerformanceLogo> drawer_;
};

} // namespace zo
