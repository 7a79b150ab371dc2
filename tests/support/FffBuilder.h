#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace test {

// Writes glyph files (fff/irf) byte by byte: every field and flag of each version, with
// a changed magic, a glyph count that differs from the records and records of any mode
// for the broken files. Optional fields are written when set.
class FffBuilder {
public:
    FffBuilder& Magic(const std::string& three) { magic_ = three; return *this; }
    FffBuilder& Version(int32_t version) { version_ = version; return *this; }
    FffBuilder& Texture(const std::u16string& name) { texture_ = name; return *this; }
    FffBuilder& SecondName(const std::u16string& name) { hasSecond_ = true; second_ = name; return *this; }
    FffBuilder& Kerning(int32_t kerning) { kerning_ = kerning; return *this; }
    FffBuilder& LineInterval(int32_t interval) { interval_ = interval; return *this; }
    FffBuilder& Scale(float scale) { scale_ = scale; return *this; }   // written in version 3
    FffBuilder& Pair(int32_t a, int32_t b) { hasPair_ = true; pair_[0] = a; pair_[1] = b; return *this; }
    FffBuilder& TextureSize(int32_t w, int32_t h) { hasSize_ = true; size_[0] = w; size_[1] = h; return *this; }
    FffBuilder& CharCount(int32_t count) { charCount_ = count; return *this; }   // versions 2 and 3
    // The count written before the records; the number of records unless set.
    FffBuilder& GlyphCount(int32_t count) { glyphCount_ = count; hasGlyphCount_ = true; return *this; }
    FffBuilder& Glyph(int32_t code, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t mode = 0)
    {
        glyphs_.push_back({code, mode, left, top, right, bottom});
        return *this;
    }

    std::vector<uint8_t> Build() const;

private:
    struct Record {
        int32_t code, mode, left, top, right, bottom;
    };

    std::string magic_ = "fff";
    int32_t version_ = 3;
    std::u16string texture_ = u"glyphs.png";
    bool hasSecond_ = false;
    std::u16string second_;
    int32_t kerning_ = 0, interval_ = 0;
    float scale_ = 1;
    bool hasPair_ = false;
    int32_t pair_[2] = {0, 0};
    bool hasSize_ = false;
    int32_t size_[2] = {256, 256};
    int32_t charCount_ = 0;
    bool hasGlyphCount_ = false;
    int32_t glyphCount_ = 0;
    std::vector<Record> glyphs_;
};

} // namespace test
