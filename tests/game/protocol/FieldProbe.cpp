/*
 * Fills, dumps, writes and reads messages for the protocol tests without knowing their concrete
 * types. Fill and Dump send a visitor through Message::Fields, which hands over each field as a
 * kind and an untyped pointer. Readable turns a message into plain bytes and Body shortens them,
 * while ReadInto goes the other way and reduces the result to an Outcome.
 */
#include "tests/game/protocol/FieldProbe.h"

#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "game/protocol/wire.h"

namespace test {

bool FieldFiller::Visit(const snMsg::FieldRef& field)
{
    using snMsg::FieldKind;
    // Consumed() reports this same number, so it has to grow with each visit.
    const uint32_t n = ++n_;
    switch (field.kind) {
    // Stays within 1 to 3 because list counts come through here: the fourth field gets 4 % 3 + 1 =
    // 2.
    case FieldKind::Int32: *static_cast<int32_t*>(field.value) = static_cast<int32_t>(n % 3 + 1); break;
    case FieldKind::Int16: *static_cast<int16_t*>(field.value) = static_cast<int16_t>(n + 1000); break;
    case FieldKind::Byte: *static_cast<uint8_t*>(field.value) = static_cast<uint8_t>(n % 200 + 1); break;
    // Runs from -2 down to -101, so the value is neither 0 nor -1.
    case FieldKind::SignedByte: *static_cast<int8_t*>(field.value) = static_cast<int8_t>(-int(n % 100) - 2); break;
    case FieldKind::Float32:
    case FieldKind::FiniteFloat32: *static_cast<float*>(field.value) = static_cast<float>(n) + 0.25f; break;
    case FieldKind::Fixed: static_cast<g::Fixed*>(field.value)->raw = static_cast<int32_t>(n * 65536 + 7); break;
    case FieldKind::Double64: *static_cast<double*>(field.value) = n + 0.5; break;
    case FieldKind::Packed: *static_cast<uint32_t*>(field.value) = 300 + n; break;
    case FieldKind::Text:
    case FieldKind::StreamString: *static_cast<std::u16string*>(field.value) = u"t" + std::u16string(1, char16_t(u'a' + n % 26)); break;
    case FieldKind::Triple: *static_cast<g::FixedVector*>(field.value) = {int32_t(n), int32_t(-n), int32_t(n * 3)}; break;
    case FieldKind::DateTime: {
        auto& t = *static_cast<snMsg::SystemTime*>(field.value);
        t = {uint16_t(2000 + n), 3, 2, 15, 14, 5, 9, uint16_t(n)};
        break;
    }
    case FieldKind::Block: *static_cast<std::vector<uint8_t>*>(field.value) = {uint8_t(n), 2, 3}; break;
    }
    return true;
}

bool FieldDump::Visit(const snMsg::FieldRef& field)
{
    // The flag is cleared on a copy, so the caller's field keeps its secret mark.
    snMsg::FieldRef shown = field;
    shown.secret = false;
    return FieldLogger::Visit(shown);
}

void Fill(snMsg::Message& message)
{
    FieldFiller filler;
    message.Fields(filler);
}

std::vector<snMsg::FieldLine> Dump(snMsg::Message& message)
{
    FieldDump dump;
    message.Fields(dump);
    return dump.Lines();
}

std::vector<uint8_t> Readable(snMsg::Message& message)
{
    x::mStream s;
    message.Write(s);
    // Write leaves the stream scrambled, so the packed id can be read only after this step.
    snMsg::UnscrambleStream(s);
    s.ReadPackedCount();
    return {s.buffer + s.position, s.buffer + s.size};
}

std::vector<uint8_t> Body(snMsg::Message& message)
{
    std::vector<uint8_t> bytes = Readable(message);
    // The target state takes the first four bytes, so Readable must have returned at least that
    // many.
    bytes.erase(bytes.begin(), bytes.begin() + 4);
    return bytes;
}

Outcome ReadInto(snMsg::Message& message, const std::vector<uint8_t>& bytes)
{
    x::mStream s(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    try {
        return message.Read(s) ? Outcome::Ok : Outcome::Quiet;
    } catch (const x::LightException& e) {
        // Only this text counts as an expected read failure; another LightException goes on to the
        // test.
        if (e.GetText() != u"cannot read")
            throw;
        return Outcome::Throws;
    }
}

const char* OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Ok: return "ok";
    case Outcome::Quiet: return "quiet";
    case Outcome::Throws: return "throws";
    }
    return "?";
}

} // namespace test
