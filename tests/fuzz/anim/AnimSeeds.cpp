// Seeds of the animation records: controls of every curve kind for each value type with
// a binary reader, written by the control's writer (the first byte picks the form as the
// harness reads it), and float controls' XML elements.
#include "base/xMemoryStream.h"
#include "engine/anim/zoAnimControl.h"
#include "engine/anim/zoAnimFactory.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/seeds/Seeds.h"

#include <string>

namespace fuzz {

namespace {

// Builds a curve from (time, value) pairs in the order given, without sorting. Other fields of a
// key keep their defaults. PreCalc runs after the loop, when the whole list is in place.
template <class Curve, class T>
x::H<zo::Anim<T>> Keyed(std::initializer_list<std::pair<float, T>> keys)
{
    x::H<Curve> curve(new Curve);
    for (const auto& [time, value] : keys) {
        curve->keys.emplace_back();
        curve->keys.back().time = time;
        curve->keys.back().value = value;
    }
    curve->PreCalc();
    return x::H<zo::Anim<T>>(curve.GetPtr());
}

template <class T>
void Save(zo::AnimControl<T>& control, uint8_t form, const std::string& folder, const std::string& name)
{
    x::mStream stream;
    control.Write(stream);
    // The harness takes this byte modulo 5 and hands the rest to the reader, so 0 to 3 select
    // float, Vector3, Vector4 and Quat. A form that does not match T would feed the record to the
    // wrong reader.
    std::vector<uint8_t> bytes{form};
    bytes.insert(bytes.end(), stream.buffer, stream.buffer + stream.size);
    WriteSeed(folder, name, bytes);
}

template <class T>
void Curves(uint8_t form, T a, T b, const std::string& folder, const std::string& name)
{
    zo::AnimControl<T> control;
    auto sine = new zo::SinAnim<T>;
    // The sine has no keys and so does not go through Keyed; for floats it swings between 1 and 3.
    sine->period = 2;
    sine->low = a;
    sine->high = b;
    // Positions matter below: 0 is linear, 1 is deliberately null so that a gap gets written, 2 is
    // the B-spline, 3 Bezier, 4 sine, 5 bool. SetCycle needs slot 0 filled, and SetRestAnim(2)
    // names the B-spline.
    control.GetAnims() = {Keyed<zo::LinearAnim<T>, T>({{0, a}, {1, b}}), nullptr,
                          Keyed<zo::BSplineAnim<T>, T>({{0, a}, {0.5f, b}, {1, a}}),
                          Keyed<zo::BezierAnim<T>, T>({{0, a}, {2, b}}), x::H<zo::Anim<T>>(sine),
                          Keyed<zo::BoolAnim<T>, T>({{0, a}, {1, b}})};
    control.GetAnims()[0]->SetCycle(true);
    control.SetRestAnim(2);
    control.Play(0);
    Save(control, form, folder, name);
}

// The spellings vary on purpose: a leading space in ' 2', '.5' without its zero, cycle as 'true'
// or '1', attributes left out, and curves with no keys.
const char* const kXml[] = {
    "<c offset=' 2' restAnim='1' autoPlay='0' animCount='2'>"
    "  <anim type='linear' cycle='true'><key time='0' value='1'/><key time='.5' value='3'/></anim>"
    "  <anim type='sin' number='3' updateOffset='1' period='2' low='-1' high='1'/>"
    "</c>",
    "<c><anim type='linear'/><anim type='bool' cycle='1'/><anim type='bezier'>"
    "<key time='0' value='0' out='1'/><key time='1' value='4' in='3'/></anim></c>",
    "<c offset='10' autoPlay='0'><anim type='bspline'>"
    "<key time='0' value='0'/><key time='1' value='6'/><key time='2' value='-6'/></anim></c>",
};

} // namespace

void WriteAnimSeeds(const std::string& folder)
{
    Curves<float>(0, 1.0f, 3.0f, folder, "float.bin");
    Curves<x::Vector3_<float>>(1, {1, 2, 3}, {-1, 0, 4}, folder, "vector3.bin");
    Curves<x::Vector4_<float>>(2, {1, 2, 3, 4}, {0, 0, 0, 1}, folder, "vector4.bin");
    zo::AnimControl<x::Quat> quats;
    // Quaternions get one QuatAnim instead of the set in Curves. With w last, the keys are the
    // identity and a quarter turn about y, both of unit length.
    quats.GetAnims() = {Keyed<zo::QuatAnim, x::Quat>({{0, {0, 0, 0, 1}}, {1, {0, 0.707107f, 0, 0.707107f}}})};
    quats.Play(0);
    Save(quats, 3, folder, "quat.bin");
    int n = 0;
    // The byte 4 leads to the harness's default branch, which reads the rest as XML. The numbering
    // gives control0.xml to control2.xml.
    for (const char* text : kXml)
        WriteSeed(folder, "control" + std::to_string(n++) + ".xml", std::string("\x04") + text);
}

} // namespace fuzz
