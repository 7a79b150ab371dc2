/*
 * Walks the parsed animation tree once and reports each piece to the sink as soon as it is read.
 * Every animation is begun before its frames, and each frame is closed before the next opens.
 */
#include "engine/devices/zoTextureAnimFile.h"

#include "base/xStr.h"
#include "base/xml/xXmlDocument.h"

namespace zo {

void ReadTextureAnimation(const x::xml::Document& document, TextureAnimationSink& sink)
{
    const x::xml::Tag* root = &document.root;
    x::xml::ErrorTagExpected(*root, u"control");

    int32_t autoplay = -1;
    for (const x::xml::Attribute& a : root->attributes) {
        if (a.name == u"autoplay")
            autoplay = x::ToInt(a.value);
        else
            x::xml::ErrorUnknownAttribute(a);
    }
    for (const x::H<x::xml::Tag>& anim : root->children) {
        if (!anim)
            continue;
        x::xml::ErrorTagExpected(*anim, u"anim");
        // Without attributes the animation plays once and holds its last frame. FAnim treats
        // counts 0 and 1 alike, while 2 gives two passes.
        int32_t loops = 0;
        bool infinite = false;
        for (const x::xml::Attribute& a : anim->attributes) {
            if (a.name == u"nLoops")
                loops = x::ToInt(a.value);
            else if (a.name == u"infiniteLoops")
                infinite = x::xml::ReadBoolAttribute(a.value);
            else
                x::xml::ErrorUnknownAttribute(a);
        }
        sink.BeginAnim(loops, infinite);
        for (const x::H<x::xml::Tag>& frame : anim->children) {
            if (!frame)
                continue;
            x::xml::ErrorTagExpected(*frame, u"texture");
            sink.BeginFrame();
            // Source and delay reach the sink in the order the file writes them.
            for (const x::xml::Attribute& a : frame->attributes) {
                if (a.name == u"src")
                    sink.FrameSource(a.value);
                else if (a.name == u"delay")
                    sink.FrameDelay(x::ToFloat(a.value.c_str()));
                else
                    x::xml::ErrorUnknownAttribute(a);
            }
            sink.EndFrame();
        }
    }
    // Reported last, when all animations exist and the index can be checked against their number.
    sink.End(autoplay);
}

} // namespace zo
