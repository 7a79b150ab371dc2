/*
 * Reads, writes and logs message fields through one visitor interface, so a single list of fields
 * can serve all three jobs. Field is the entry point: it calls the subclass's Visit and applies
 * the missing-field rule when that returns false. Each Visit switches on the field's kind and
 * casts its untyped pointer to match, so kind and pointed-to type must agree. Reader and writer
 * must also agree on the layout of each kind.
 */
#include "game/protocol/fields.h"

#include "base/xException.h"
#include "base/xFormat.h"

#include <cmath>

namespace snMsg {

// With kThrow a failed field raises an exception. Otherwise it sets stopped_, and later fields are
// skipped without reaching Visit, so they keep the values they had.
void FieldVisitor::Field(const FieldRef& field, Missing missing)
{
    if (stopped_)
        return;
    if (Visit(field))
        return;
    if (missing == kThrow)
        throw x::LightException(u"cannot read");
    stopped_ = true;
}

// Taking the remaining size as the baseline lets a reader start in mid-stream: with 100 bytes left
// then and 88 now, Consumed gives 12.
FieldReader::FieldReader(x::Stream& stream) : stream_(stream), start_(stream.Remaining()) {}

uint64_t FieldReader::Consumed() const
{
    return start_ - stream_.Remaining();
}

bool FieldReader::Visit(const FieldRef& field)
{
    x::Stream& s = stream_;
    switch (field.kind) {
    case FieldKind::Int32: return ReadFixed(s, *static_cast<int32_t*>(field.value));
    case FieldKind::Int16: return ReadFixed(s, *static_cast<int16_t*>(field.value));
    case FieldKind::Byte: return ReadFixed(s, *static_cast<uint8_t*>(field.value));
    case FieldKind::SignedByte: return ReadFixed(s, *static_cast<int8_t*>(field.value));
    case FieldKind::Float32: return ReadFixed(s, *static_cast<float*>(field.value));
    case FieldKind::FiniteFloat32: {
        float& value = *static_cast<float*>(field.value);
        // The test runs on the value already read into the field, so a NaN or infinity stays there
        // although the field counts as missing.
        return ReadFixed(s, value) && std::isfinite(value);
    }
    case FieldKind::Fixed: return ReadFixed(s, static_cast<g::Fixed*>(field.value)->raw);
    case FieldKind::Double64: return ReadFixed(s, *static_cast<double*>(field.value));
    case FieldKind::Packed:
        // ReadPackedCount returns the count itself and not a success flag, so an exhausted stream
        // is detected beforehand.
        if (s.Remaining() == 0)
            return false;
        *static_cast<uint32_t*>(field.value) = s.ReadPackedCount();
        return true;
    case FieldKind::Text: return ReadText(s, *static_cast<std::u16string*>(field.value));
    case FieldKind::StreamString: return ReadStreamString(s, *static_cast<std::u16string*>(field.value));
    case FieldKind::Triple: return ReadTriple(s, *static_cast<g::FixedVector*>(field.value));
    case FieldKind::DateTime: return ReadDateTime(s, *static_cast<SystemTime*>(field.value));
    case FieldKind::Block: {
        int32_t length = 0;
        return ReadBlock(s, *static_cast<std::vector<uint8_t>*>(field.value), length);
    }
    }
    return false;
}

// Finiteness is tested only on reading, so both float kinds are written alike. The result is true
// for every kind, so Field never throws or stops on a writer's account.
bool FieldWriter::Visit(const FieldRef& field)
{
    x::Stream& s = stream_;
    switch (field.kind) {
    case FieldKind::Int32: s << *static_cast<int32_t*>(field.value); break;
    case FieldKind::Int16: s << *static_cast<int16_t*>(field.value); break;
    case FieldKind::Byte: s << *static_cast<uint8_t*>(field.value); break;
    case FieldKind::SignedByte: s << *static_cast<int8_t*>(field.value); break;
    case FieldKind::Float32:
    case FieldKind::FiniteFloat32: s << *static_cast<float*>(field.value); break;
    case FieldKind::Fixed: s << static_cast<g::Fixed*>(field.value)->raw; break;
    case FieldKind::Double64: s << *static_cast<double*>(field.value); break;
    case FieldKind::Packed: s.WritePackedCount(*static_cast<uint32_t*>(field.value)); break;
    case FieldKind::Text: WriteText(s, *static_cast<std::u16string*>(field.value)); break;
    case FieldKind::StreamString: s.WriteString(*static_cast<std::u16string*>(field.value)); break;
    case FieldKind::Triple: WriteTriple(s, *static_cast<g::FixedVector*>(field.value)); break;
    case FieldKind::DateTime: WriteDateTime(s, *static_cast<SystemTime*>(field.value)); break;
    case FieldKind::Block: {
        const auto& data = *static_cast<std::vector<uint8_t>*>(field.value);
        WriteBlock(s, data.data(), static_cast<int32_t>(data.size()));
        break;
    }
    }
    return true;
}

std::u16string FieldLogger::ValueText(const FieldRef& field)
{
    switch (field.kind) {
    case FieldKind::Int32: return x::FormatString(u"%d", *static_cast<int32_t*>(field.value));
    case FieldKind::Int16: return x::FormatString(u"%d", int32_t(*static_cast<int16_t*>(field.value)));
    case FieldKind::Byte: return x::FormatString(u"%u", uint32_t(*static_cast<uint8_t*>(field.value)));
    case FieldKind::SignedByte: return x::FormatString(u"%d", int32_t(*static_cast<int8_t*>(field.value)));
    case FieldKind::Float32:
    case FieldKind::FiniteFloat32: return x::FormatString(u"%g", double(*static_cast<float*>(field.value)));
    // Fixed values are logged as their raw integers, here and in Triple, so they match what is on
    // the wire and not the scaled quantity.
    case FieldKind::Fixed: return x::FormatString(u"%d", static_cast<g::Fixed*>(field.value)->raw);
    case FieldKind::Double64: return x::FormatString(u"%f", *static_cast<double*>(field.value));
    case FieldKind::Packed: return x::FormatString(u"%u", *static_cast<uint32_t*>(field.value));
    case FieldKind::Text:
    case FieldKind::StreamString: return *static_cast<std::u16string*>(field.value);
    case FieldKind::Triple: {
        const auto& v = *static_cast<g::FixedVector*>(field.value);
        return x::FormatString(u"(%d %d %d)", v.x.raw, v.y.raw, v.z.raw);
    }
    case FieldKind::DateTime: {
        const auto& t = *static_cast<SystemTime*>(field.value);
        // Padding keeps the parts at a fixed width: 45 milliseconds print as .045. The number in
        // parentheses is the stored day of the week.
        return x::FormatString(u"%04u-%02u-%02u %02u:%02u:%02u.%03u (%u)", t.year, t.month, t.day, t.hour, t.minute,
                               t.second, t.milliseconds, t.dayOfWeek);
    }
    case FieldKind::Block:
        return x::FormatString(u"%u bytes", uint32_t(static_cast<std::vector<uint8_t>*>(field.value)->size()));
    }
    return {};
}

bool FieldLogger::Visit(const FieldRef& field)
{
    // A secret field leaves no line at all, not even its name; returning true lets the fields
    // after it still be logged.
    if (!field.secret)
        lines_.push_back({Label(field.name), ValueText(field)});
    return true;
}

void FieldLogger::Enter(const char16_t* name, int32_t index)
{
    std::u16string part = name;
    // A negative index means no subscript: the name players with index 2 becomes players[2], with
    // -1 just players.
    if (index >= 0)
        part += x::FormatString(u"[%d]", index);
    prefix_.push_back(std::move(part));
}

void FieldLogger::Leave()
{
    // Each Leave must match an earlier Enter, since pop_back on an empty vector is undefined.
    prefix_.pop_back();
}

std::u16string FieldLogger::Label(const char16_t* name) const
{
    std::u16string label;
    for (const std::u16string& part : prefix_) {
        if (!label.empty())
            label += u'.';
        label += part;
    }
    // An empty name stands for the entered element itself: inside table and players[2], the name x
    // gives table.players[2].x, and an empty one gives table.players[2] without a trailing dot.
    if (*name) {
        if (!label.empty())
            label += u'.';
        label += name;
    }
    return label;
}

} // namespace snMsg
