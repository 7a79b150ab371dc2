// Random bytes as a texture animation file ("control" of "anim"s of "texture"s). What
// the reader hands over must come in order (frames only inside an animation), and the
// animations built from it, with whatever delays and loop counts the file claims, must
// play through long and odd frame times and always end their steps.
#include "base/xCodePage.h"
#include "base/xException.h"
#include "base/xml/xXmlDocument.h"
#include "engine/devices/zoTextureAnim.h"
#include "engine/devices/zoTextureAnimFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

class Frame : public x::RefCount, public zo::FAnimItem {};

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

class Builder : public zo::TextureAnimationSink {
public:
    void BeginAnim(int32_t loopCount, bool infiniteLoops) override
    {
        if (inFrame_)
            Fail("an animation began inside a frame");
        anims.emplace_back(new zo::FAnim<Frame>);
        anims.back()->SetLoops(loopCount, infiniteLoops);
    }
    void BeginFrame() override
    {
        if (anims.empty() || inFrame_)
            Fail("a frame outside an animation");
        inFrame_ = true;
        frame_ = new Frame;
    }
    void FrameSource(const std::u16string&) override
    {
        if (!inFrame_)
            Fail("a source outside a frame");
        frame_ = new Frame;   // a loaded frame keeps its own delay
    }
    void FrameDelay(float seconds) override
    {
        if (!inFrame_)
            Fail("a delay outside a frame");
        frame_->SetFrameDelay(seconds);
    }
    void EndFrame() override
    {
        if (!inFrame_)
            Fail("a frame ended twice");
        inFrame_ = false;
        anims.back()->GetFrames().push_back(frame_);
    }
    void End(int32_t) override
    {
        if (inFrame_)
            Fail("the file ended inside a frame");
    }

    std::vector<x::H<zo::FAnim<Frame>>> anims;

private:
    bool inFrame_ = false;
    x::H<Frame> frame_;
};

void Play(zo::FAnim<Frame>& anim)
{
    constexpr float kSteps[] = {0.12f, 0.0f, -1.0f, 1e6f, 1e-7f, std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN(), 0.35f};
    anim.Restart();
    const int32_t count = static_cast<int32_t>(anim.GetFrames().size());
    for (float step : kSteps) {
        anim.Advance(step);
        const int32_t current = anim.GetCurrentIndex();
        if (count > 0 && (current < 0 || current >= count))
            Fail("the current frame left the list");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    x::xml::Document document;
    Builder builder;
    try {
        document.Parse(x::ToWideAnsi(std::string_view(reinterpret_cast<const char*>(data), size)));
        zo::ReadTextureAnimation(document, builder);
    } catch (const x::Exception&) {
        // what was read before the error stays and plays
    }
    for (const x::H<zo::FAnim<Frame>>& anim : builder.anims)
        Play(*anim);
    return 0;
}
