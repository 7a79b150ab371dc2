#pragma once
#include "base/xClassBuilder.h"
#include "base/xColor.h"
#include "base/xSmartPtr.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zo {

class BaseTexture;
class Effect;
class GfxOcclusionQuery;

// A measurement of the graphics card: each frame it draws its workload as many times as
// holds the desired frame rate, waits for the card to finish, and counts. Phases up to
// 0.5 tune the repeat count every fourth frame; the frames after are measured with it
// fixed.
class AbstractPerformanceTest : public x::ImplementType<AbstractPerformanceTest> {
public:
    static constexpr float kMeasuringPhase = 0.5f;
    static constexpr float kShortestFrame = 0.0001f;   // no adjustment from a shorter frame
    static constexpr float kLowestRatio = 0.25f, kHighestRatio = 4.0f;
    static constexpr int32_t kTuningPeriod = 4;

    static void DescribeClass(x::StdClass& cls);

    AbstractPerformanceTest();
    ~AbstractPerformanceTest() override;

    virtual void Start();
    // The frame count after this frame.
    virtual int32_t Step(BaseTexture* texture, const x::Color4_<float>& colour, float phase);
    virtual void PrintReport();
    virtual const std::u16string& GetName() const { return name; }
    virtual float GetResult() const = 0;
    virtual float GetEndTestPhase() const { return endTestPhase; }
    virtual void Draw(BaseTexture* texture, const x::Color4_<float>& colour, int32_t count) = 0;

    std::u16string GetEffectFilename() const;
    void SetEffectFilename(std::u16string fileName);
    Effect* GetEffect() const { return effect_.GetPtr(); }

    std::u16string name;
    float endTestPhase = 0;
    float desiredFPS = 25;
    int32_t frameCount = 0;
    int32_t startFrame = 0;
    int32_t repeatCount = 8;
    uint32_t repeatSum = 0;
    float timeSum = 0;
    float averageFPS = 0;
    float repeatsPerSecond = 0;
    bool measuring = false;

protected:
    // The program's log, one line of the report.
    static void Print(const std::u16string& line);
    // An effect that did not load counts as none: nothing is drawn and the rates are 0.
    bool HasEffect() const;
    // The integer annotation "multiplier" of the effect's current technique; raises
    // DXException when the technique has none.
    int32_t ReadMultiplier();

    x::H<Effect> effect_;

private:
    void WaitForTheCard();

    std::unique_ptr<GfxOcclusionQuery> query_;
    bool reportedTimeOut_ = false;
};

} // namespace zo
