/*
 * Serialises the builder's fields in one fixed order, with Int and String appending low byte first
 * to the same vector. The version decides whether the scale, character count and glyph modes
 * appear, while a flag byte precedes each other optional part.
 */
#include "tests/support/FffBuilder.h"

#include <cstring>

namespace test {

namespace {

void Int(std::vector<uint8_t>& out, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The wide stream string: 0x80 + length up to 126, else 0xFF and a 16-bit length.
void String(std::vector<uint8_t>& out, const std::u16string& text)
{
    // The short form stops at 126 (0xFE) because 0x80 + 127 would be 0xFF, the mark of the long
    // form; 127 characters give FF 7F 00.
    if (text.size() <= 126) {
        out.push_back(static_cast<uint8_t>(0x80 + text.size()));
    } else {
        out.push_back(0xFF);
        out.push_back(static_cast<uint8_t>(text.size()));
        out.push_back(static_cast<uint8_t>(text.size() >> 8));
    }
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
}

} // namespace

std::vector<uint8_t> FffBuilder::Build() const
{
    std::vector<uint8_t> out(magic_.begin(), magic_.end());
    Int(out, version_);
    String(out, texture_);
    out.push_back(hasSecond_ ? 1 : 0);
    if (hasSecond_)
        String(out, second_);
    Int(out, kerning_);
    Int(out, interval_);
    if (version_ == 3) {
        // Copies the float's bit pattern; a cast would round the value instead.
        uint32_t bits = 0;
        std::memcpy(&bits, &scale_, 4);
        Int(out, static_cast<int32_t>(bits));
    }
    out.push_back(hasPair_ ? 1 : 0);
    if (hasPair_) {
        Int(out, pair_[0]);
        Int(out, pair_[1]);
    }
    out.push_back(hasSize_ ? 1 : 0);
    if (hasSize_) {
        Int(out, size_[0]);
        Int(out, size_[1]);
    }
    if (version_ == 2 || version_ == 3)
        Int(out, charCount_);
    // A count set by hand changes only this number; the loop still writes every record held.
    Int(out, hasGlyphCount_ ? glyphCount_ : static_cast<int32_t>(glyphs_.size()));
    for (const Record& r : glyphs_) {
        Int(out, r.code);
        if (version_ == 2 || version_ == 3)
            Int(out, r.mode);
        Int(out, r.left);
        Int(out, r.top);
        Int(out, r.right);
        Int(out, r.bottom);
    }
    return out;
}

} // namespace test
