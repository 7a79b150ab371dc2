/*
 * Measures how often a workload can be drawn per second. Start notes the program's frame, Step
 * then draws once per frame, and PrintReport turns the collected sums into rates. Step moves from
 * tuning repeatCount to measuring with it fixed when the phase passes kMeasuringPhase. The
 * occlusion query around Draw serves only to learn when the card has finished; its pixel count is
 * not used. Derived classes supply Draw and GetResult.
 */
#include "devtools/zoAbstractPerformanceTest.h"

#include "base/xFormat.h"
#include "base/xLogOutput.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoGfxOcclusionQuery.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoEffect.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace zo {

namespace {

// A lost device never answers its query: the frame is counted without the card's end.
constexpr std::chrono::seconds kLongestWait{2};
// A card that takes longer than this is asked again only every kPollPause, a small part
// of a frame at the desired rates.
constexpr std::chrono::milliseconds kBusyWait{1};
constexpr std::chrono::microseconds kPollPause{100};

int32_t CurrentFrame()
{
    const Program* program = GetProgram();
    return program ? int32_t(program->frameCount) : 0;
}

} // namespace

void AbstractPerformanceTest::DescribeClass(x::StdClass& cls)
{
    cls.RegisterAbstract(u"AbstractPerformanceTest");
    cls.AddPublicProperty(u"name", &AbstractPerformanceTest::name);
    cls.AddPublicProperty(u"endTestPhase", &AbstractPerformanceTest::endTestPhase);
    cls.AddPublicProperty(u"desiredFPS", &AbstractPerformanceTest::desiredFPS);
    cls.AddProtectedProperty(u"effectFilename", &AbstractPerformanceTest::GetEffectFilename,
                             &AbstractPerformanceTest::SetEffectFilename);
}

AbstractPerformanceTest::AbstractPerformanceTest()
{
    // Without a device the test runs without waiting for the card.
    if (GfxDevice* device = GetGfxDevice(); device && device->GetInterface()) {
        try {
            query_ = std::make_unique<GfxOcclusionQuery>(*device);
        } catch (const DXException&) {
            query_.reset();
        }
    }
}

AbstractPerformanceTest::~AbstractPerformanceTest() = default;

std::u16string AbstractPerformanceTest::GetEffectFilename() const
{
    return effect_ ? effect_->GetName() : std::u16string();
}

void AbstractPerformanceTest::SetEffectFilename(std::u16string fileName)
{
    // The old effect is let go first, so an empty name leaves the test without one.
    effect_ = nullptr;
    if (!fileName.empty())
        LoadEffect(effect_, fileName, false, false);
}

void AbstractPerformanceTest::Start() { startFrame = CurrentFrame(); }

bool AbstractPerformanceTest::HasEffect() const { return effect_ && effect_->GetInterface(); }

int32_t AbstractPerformanceTest::ReadMultiplier()
{
    pf::ID3DXEffect* fx = effect_ ? effect_->GetInterface() : nullptr;
    const pf::D3DXHANDLE technique = fx ? fx->GetCurrentTechnique() : nullptr;
    const pf::D3DXHANDLE annotation = technique ? fx->GetAnnotationByName(technique, "multiplier") : nullptr;
    return effect_->GetInt(annotation);
}

int32_t AbstractPerformanceTest::Step(BaseTexture* texture, const x::Color4_<float>& colour, float phase)
{
    const float dt = FrameTime;
    // Runs on the first phase above 0.5 and drops the sums of the tuning frames. Once measuring is
    // set, neither this reset nor the tuning below runs again.
    if (!measuring && phase > kMeasuringPhase) {
        timeSum = 0;
        repeatSum = 0;
        frameCount = 0;
        measuring = true;
    }
    // Tunes on frames 1, 5, 9 and so on after Start. Very short frames are skipped, which also
    // keeps the division by dt away from zero.
    if (!measuring && (CurrentFrame() - startFrame) % kTuningPeriod == 1 && dt > kShortestFrame) {
        // At 25 FPS the target is 0.04 s. A frame of 0.02 s gives ratio 2 and takes 8 repeats to
        // 16; one of 0.4 s gives 0.1, clamped to 0.25, and takes 8 to 2.
        const float ratio = std::clamp((1.0f / desiredFPS) / dt, kLowestRatio, kHighestRatio);
        // The current rounding mode rounds ties to even.
        repeatCount = int32_t(std::nearbyint(float(repeatCount) * ratio));
        // A count of 2 times 0.25 is 0.5, which rounds to 0. From zero no ratio could raise the
        // count again.
        if (repeatCount == 0)
            repeatCount = 1;
    }
    if (query_)
        query_->GetInterface()->Issue(pf::D3DISSUE_BEGIN);
    Draw(texture, colour, repeatCount);
    // Waits only if the end of the query was issued; after a failure there is no answer to wait
    // for.
    if (query_ && query_->GetInterface()->Issue(pf::D3DISSUE_END) >= 0)
        WaitForTheCard();
    repeatSum += uint32_t(repeatCount);
    frameCount += 1;
    timeSum += dt;
    return frameCount;
}

void AbstractPerformanceTest::WaitForTheCard()
{
    uint32_t pixels = 0;
    const auto begun = std::chrono::steady_clock::now();
    // Only S_FALSE, meaning not ready yet, keeps the loop going; a result or an error code ends
    // it. The flush flag sends queued commands to the card, without which the query might never
    // finish.
    while (query_->GetInterface()->GetData(&pixels, sizeof pixels, pf::D3DGETDATA_FLUSH) == pf::S_FALSE) {
        const auto now = std::chrono::steady_clock::now();
        // The first millisecond polls without sleeping, because a sleep may last longer than asked
        // and would lengthen short frames.
        if (now - begun > kBusyWait)
            std::this_thread::sleep_for(kPollPause);
        if (now - begun >= kLongestWait) {
            if (!reportedTimeOut_)
                x::LogOutput(u"^1" + name + u": the device does not answer; frames are counted without it\n");
            reportedTimeOut_ = true;
            return;
        }
    }
}

void AbstractPerformanceTest::Print(const std::u16string& line)
{
    if (Program* program = GetProgram())
        program->Log(line, false);
}

void AbstractPerformanceTest::PrintReport()
{
    // A test reported before any timed frame has no rates.
    const float perSecond = timeSum > 0 ? 1.0f / timeSum : 0.0f;
    // Both rates are per second of summed frame time: 250 frames and 4000 repeats in 10 s give 25
    // and 400.
    averageFPS = perSecond * float(frameCount);
    repeatsPerSecond = perSecond * float(repeatSum);
    Print(u"----------------------------------\n");
    Print(name + u" Test: \n");
    Print(x::FormatString(u"    FramesCount: %d\n", frameCount));
    Print(x::FormatString(u"    Time: %f s\n", double(timeSum)));
    Print(x::FormatString(u"    Average Repeat Count: %f\n", double(repeatsPerSecond)));
    Print(x::FormatString(u"    Average FPS: %f\n", double(averageFPS)));
}

} // namespace zo
