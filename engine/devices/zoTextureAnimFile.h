#pragma once
#include <cstdint>
#include <string>

namespace x::xml {
class Document;
}

namespace zo {

// What an animation file ("control" of "anim"s of "texture"s) says, handed over in
// document order as it is read, so that what came before an error stays with the user.
class TextureAnimationSink {
public:
    virtual ~TextureAnimationSink() = default;
    virtual void BeginAnim(int32_t loopCount, bool infiniteLoops) = 0;
    virtual void BeginFrame() = 0;
    virtual void FrameSource(const std::u16string& src) = 0;   // as written in the file
    virtual void FrameDelay(float seconds) = 0;
    virtual void EndFrame() = 0;
    virtual void End(int32_t autoplay) = 0;   // -1: none
};

// Walks a parsed document; the reader's errors ("'x' : unknown attribute", "'anim' tag
// expected") leave it as the XML reader raises them.
void ReadTextureAnimation(const x::xml::Document& document, TextureAnimationSink& sink);

} // namespace zo
