/*
 * Collects the body of a file in one buffer while the magic and version stay apart, and joins them
 * only in Build. Labels and references are kept as body offsets, so the header's length matters
 * only when the absolute positions are worked out.
 */
#include "tests/support/SffBuilder.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace test {

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes that must already be there; it does not grow the buffer.
void Patch32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

SffBuilder& SffBuilder::Magic(std::string magic)
{
    magic_ = std::move(magic);
    return *this;
}

SffBuilder& SffBuilder::Version(int32_t version)
{
    version_ = version;
    return *this;
}

SffBuilder& SffBuilder::Id(uint16_t id)
{
    Put16(body_, id);
    return *this;
}

SffBuilder& SffBuilder::Label(const std::string& name)
{
    // When a name is used twice, Build takes the first.
    labels_.emplace_back(name, body_.size());
    return *this;
}

SffBuilder& SffBuilder::Reference(const std::string& label)
{
    Id(20);
    fixups_.emplace_back(label, body_.size());
    // A placeholder that keeps later offsets right until Build knows the label's place.
    Put32(body_, 0);
    return *this;
}

SffBuilder& SffBuilder::ReferenceTo(int32_t position)
{
    Id(20);
    return Int32(position);
}

SffBuilder& SffBuilder::Byte(uint8_t value)
{
    body_.push_back(value);
    return *this;
}

SffBuilder& SffBuilder::Int32(int32_t value)
{
    Put32(body_, static_cast<uint32_t>(value));
    return *this;
}

SffBuilder& SffBuilder::Float(float value)
{
    Put32(body_, std::bit_cast<uint32_t>(value));
    return *this;
}

SffBuilder& SffBuilder::Floats(std::initializer_list<float> values)
{
    for (float v : values)
        Float(v);
    return *this;
}

// Each escape is the value the shorter form leaves out: 254 is FE, 255 is FF FF 00, and 65535 is
// FF FF FF followed by FF FF 00 00.
SffBuilder& SffBuilder::PackedCount(uint32_t value)
{
    if (value <= 254) {
        Byte(static_cast<uint8_t>(value));
    } else if (value <= 65534) {
        Byte(0xFF);
        Put16(body_, static_cast<uint16_t>(value));
    } else {
        Byte(0xFF);
        Put16(body_, 0xFFFF);
        Put32(body_, value);
    }
    return *this;
}

SffBuilder& SffBuilder::WideString(const std::u16string& text)
{
    const size_t n = text.size();
    // Stops at 126 because 0x80 + 127 would be FF, the escape: 127 units are written as FF 7F 00.
    // The count is in UTF-16 units, not characters.
    if (n <= 126) {
        Byte(static_cast<uint8_t>(0x80 + n));
    } else if (n <= 65534) {
        Byte(0xFF);
        Put16(body_, static_cast<uint16_t>(n));
    } else {
        Byte(0xFF);
        Put16(body_, 0xFFFF);
        Put32(body_, static_cast<uint32_t>(n));
    }
    for (char16_t c : text)
        Put16(body_, c);
    return *this;
}

SffBuilder& SffBuilder::AnsiString(const std::string& text)
{
    const size_t n = text.size();
    // Here 7F is the escape, so 126 bytes take the prefix 7E and 127 take 7F 7F 00.
    if (n < 0x7F) {
        Byte(static_cast<uint8_t>(n));
    } else if (n <= 65534) {
        Byte(0x7F);
        Put16(body_, static_cast<uint16_t>(n));
    } else {
        Byte(0x7F);
        Put16(body_, 0xFFFF);
        Put32(body_, static_cast<uint32_t>(n));
    }
    body_.insert(body_.end(), text.begin(), text.end());
    return *this;
}

SffBuilder& SffBuilder::Raw(const std::vector<uint8_t>& bytes)
{
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    return *this;
}

int32_t SffBuilder::Position() const
{
    // The 4 is the version field. With the default magic an empty builder stands at 7; a later
    // Magic of another length shifts positions already read.
    return static_cast<int32_t>(magic_.size() + 4 + body_.size());
}

std::vector<uint8_t> SffBuilder::Build() const
{
    std::vector<uint8_t> out(magic_.begin(), magic_.end());
    Put32(out, static_cast<uint32_t>(version_));
    const size_t header = out.size();
    out.insert(out.end(), body_.begin(), body_.end());
    // Patches the copy, so Build can be called again after more is added. With a 7-byte header, a
    // label at body offset 10 is written as 17. A reference without its label throws.
    for (const auto& fixup : fixups_) {
        const auto found = std::find_if(labels_.begin(), labels_.end(),
                                        [&](const auto& label) { return label.first == fixup.first; });
        if (found == labels_.end())
            throw std::logic_error("SffBuilder: no label " + fixup.first);
        Patch32(out, header + fixup.second, static_cast<uint32_t>(header + found->second));
    }
    return out;
}

} // namespace test
