// The club scene's settings as the object reader takes them back: a "ClubStateParams"
// element with its eleven values and the flight curve as its child. The class itself
// belongs to the game, so the element is written here by name; the curve is the
// engine's own control, written by the engine's own object writer.
#include "base/xMemoryStream.h"
#include "base/xPropertyText.h"
#include "base/xVector.h"
#include "base/xml/xXmlTag.h"
#include "engine/anim/zoAnimControl.h"
#include "engine/anim/zoLinearAnim.h"
#include "tools/datagen/club_files.h"

#include <numbers>

namespace datagen {

namespace {

// The flight's curve: -pi/2 to pi/2 in a straight line, which the club turns into a
// smooth start and end through (sin v + 1) / 2.
x::H<x::xml::Tag> ClubFlightCurve()
{
    x::H<zo::LinearAnim<float>> line(new zo::LinearAnim<float>);
    line->keys.resize(2);
    line->keys[0].time = 0, line->keys[0].value = -std::numbers::pi_v<float> / 2;
    line->keys[1].time = kClubFlightSeconds, line->keys[1].value = std::numbers::pi_v<float> / 2;
    x::H<zo::AnimControl<float>> control(new zo::AnimControl<float>);
    control->GetAnims().push_back(zo::AnimControl<float>::AnimHandle(line.GetPtr()));
    x::H<x::xml::Tag> tag(new x::xml::Tag);
    control->SaveToTag(*tag);
    // The writer numbers the root it was given; as an embedded child the control has no
    // number of its own.
    std::erase_if(tag->attributes, [](const x::xml::Attribute& a) { return a.name == u"__RefID"; });
    return tag;
}

} // namespace

GeneratedFile MakeClubParams()
{
    x::xml::Tag root(u"ClubStateParams");
    root.AddAttribute(u"sceneName", u"scene\\club\\scene.sff");
    root.AddAttribute(u"texClubBG", kClubSignTexture);
    root.AddAttribute(u"cameraPos", x::ToText(x::Vector3_<float>(0, 1.7f, -4.0f)));
    root.AddAttribute(u"cameraLookAt", x::ToText(x::Vector3_<float>(0, 1.9f, 0)));
    root.AddAttribute(u"FOV", x::ToText(0.75f));
    root.AddAttribute(u"aspect", x::ToText(0.75f));
    root.AddAttribute(u"zNear", x::ToText(0.1f));
    root.AddAttribute(u"zFar", x::ToText(100.0f));
    root.AddAttribute(u"rci", x::ToText(x::Vector4_<int32_t>(0, 0, 640, 480)));
    root.AddAttribute(u"rc", x::ToText(x::Vector4_<float>(0, 0, 640, 160)));
    root.AddAttribute(u"renderAlways", x::ToText(true));
    x::H<x::xml::Tag> curve(new x::xml::Tag(u"cameraPosAnim"));
    curve->AddChild(ClubFlightCurve());
    root.AddChild(curve);

    x::H<x::mStream> stream(new x::mStream);
    root.WriteTo(*stream);
    return {u"scene\\club\\params.xml", std::vector<uint8_t>(stream->buffer, stream->buffer + stream->size)};
}

} // namespace datagen
