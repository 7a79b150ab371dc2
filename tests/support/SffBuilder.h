#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace test {

// Writes scene files byte by byte, so that tests can build what no writer of the engine
// would write: any magic and version, chunk ids, fields, both string forms, raw bytes,
// and references to labelled chunk starts (the position of the label, absolute, header
// included; a label may stand after its reference).
class SffBuilder {
public:
    SffBuilder& Magic(std::string magic);    // "sff" unless told
    SffBuilder& Version(int32_t version);    // 100 unless told

    SffBuilder& Id(uint16_t id);             // a chunk id, or any 16-bit field
    SffBuilder& Close() { return Id(50); }
    // Names the position of what comes next.
    SffBuilder& Label(const std::string& name);
    // 20 and the label's position.
    SffBuilder& Reference(const std::string& label);
    // 20 and the position as given.
    SffBuilder& ReferenceTo(int32_t position);

    SffBuilder& Byte(uint8_t value);
    SffBuilder& Int32(int32_t value);
    SffBuilder& Float(float value);
    SffBuilder& Floats(std::initializer_list<float> values);
    SffBuilder& Vector(float x, float y, float z) { return Floats({x, y, z}); }
    SffBuilder& PackedCount(uint32_t value);
    SffBuilder& WideString(const std::u16string& text);   // 0x80 + length or the longer prefixes, UTF-16LE
    SffBuilder& AnsiString(const std::string& text);      // the one-byte form, bit 7 clear
    SffBuilder& Raw(const std::vector<uint8_t>& bytes);

    // The absolute position of the next byte.
    int32_t Position() const;
    std::vector<uint8_t> Build() const;

private:
    std::string magic_ = "sff";
    int32_t version_ = 100;
    std::vector<uint8_t> body_;
    std::vector<std::pair<std::string, size_t>> labels_;    // name, body offset
    std::vector<std::pair<std::string, size_t>> fixups_;    // label, body offset of the position field
};

} // namespace test
