// Random bytes as animation records. The first byte picks the form: a control of one
// of the four value types with a binary reader, read from its binary record, or a float
// control read from its XML element in a file. What was read plays over a few frames of
// odd lengths, each curve is evaluated at odd times, and a binary record written from it
// must read back to the same record.
#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "base/xObjectXml.h"
#include "base/xml/xXmlDocument.h"
#include "engine/anim/zoAnimControl.h"
#include "engine/anim/zoAnimFactory.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Controls advance once per frame of the process's program: one program serves every
// input, its per-user folders inside the harness's data folder.
zo::Program& FrameProgram()
{
    static zo::Program* program = [] {
        const std::string home = fuzz::DataFolder() + "home";
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        return new zo::Program(u"AnimFuzz");
    }();
    return *program;
}

using Bytes = std::vector<uint8_t>;

template <class T>
Bytes Written(zo::AnimControl<T>& control)
{
    x::mStream stream;
    control.Write(stream);
    return Bytes(stream.buffer, stream.buffer + stream.size);
}

template <class T>
void Play(zo::AnimControl<T>& control)
{
    constexpr float kTimes[] = {0.0f, -1.0f, 0.25f, 1e-7f, 1e30f, -1e30f, std::numeric_limits<float>::infinity()};
    for (const x::H<zo::Anim<T>>& anim : control.GetAnims()) {
        if (!anim)
            continue;
        for (float time : kTimes) {
            T out{};
            anim->Evaluate(out, time);
            anim->Evaluate(out, anim->GetLength() * 0.5f);
        }
    }
    zo::Program& program = FrameProgram();
    const int32_t count = static_cast<int32_t>(control.GetAnims().size());
    for (int frame = 0; frame < 8; ++frame) {
        ++program.frameCount;
        zo::FrameTime = frame == 3 ? 1e6f : 0.033f * frame;
        if (frame == 2 && count > 0)
            control.Play(count - 1);
        if (frame == 5)
            control.SetCycle(true);
        (void)control.GetValue();
        (void)control.IsPlaying();
    }
    zo::FrameTime = 0;
}

// A written record reads back to a control that writes the same record.
template <class T>
void RoundTrip(zo::AnimControl<T>& control)
{
    const Bytes first = Written(control);
    x::mStream stream(first.data(), static_cast<uint32_t>(first.size()), false);
    zo::AnimControl<T> again;
    try {
        again.Read(stream);
    } catch (const x::Exception&) {
        std::fprintf(stderr, "a written record does not read back\n");
        std::abort();
    }
    if (Written(again) != first) {
        std::fprintf(stderr, "a written record reads back otherwise\n");
        std::abort();
    }
}

template <class T>
void ReadBinary(const uint8_t* data, size_t size)
{
    x::mStream stream(data, static_cast<uint32_t>(size), false);
    zo::AnimControl<T> control;
    try {
        control.Read(stream);
    } catch (const x::Exception&) {
        return;
    }
    RoundTrip(control);
    Play(control);
}

void ReadXml(const uint8_t* data, size_t size)
{
    fuzz::WriteFile("anim/control.xml", data, size);
    x::xml::Document document;
    zo::AnimControl<float> control;
    try {
        x::ReadXmlFile(u"anim\\control.xml", document);
        control.ReadXml(document.root);
    } catch (const x::Exception&) {
        return;
    }
    RoundTrip(control);
    Play(control);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::UseDataPack(), true);
    (void)ready;
    if (size < 1 || size > 1 << 16)
        return 0;
    switch (data[0] % 5) {
    case 0: ReadBinary<float>(data + 1, size - 1); break;
    case 1: ReadBinary<x::Vector3_<float>>(data + 1, size - 1); break;
    case 2: ReadBinary<x::Vector4_<float>>(data + 1, size - 1); break;
    case 3: ReadBinary<x::Quat>(data + 1, size - 1); break;
    default: ReadXml(data + 1, size - 1); break;
    }
    return 0;
}
