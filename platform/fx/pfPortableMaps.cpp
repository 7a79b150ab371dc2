/*
 * Reads and writes portable float maps and writes 8-bit PPM files, with float planes on the memory
 * side. Both PFM readers go through one header parser, which also finds the byte order and where
 * the texels start. PFM rows run from bottom to top and are flipped both ways; PPM rows run from
 * the top.
 */
#include "platform/fx/pfPortableMaps.h"

#include "platform/fx/pfImage.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace pf::image {

namespace {

// The header is three text lines; a longer one is not a header.
constexpr size_t kMaxHeaderToken = 64;

bool IsSpace(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The next token after white space; false when the bytes end first.
bool Token(const uint8_t* data, size_t size, size_t& at, std::string& token)
{
    // Stops on the white space after the token without consuming it, which Header relies on to
    // find the start of the data.
    while (at < size && IsSpace(data[at]))
        ++at;
    token.clear();
    while (at < size && !IsSpace(data[at])) {
        if (token.size() == kMaxHeaderToken)
            return false;
        token += char(data[at++]);
    }
    return !token.empty();
}

bool ParseSide(const std::string& token, uint32_t& side)
{
    // Five digits at most keep the sum below 100000, so it can't overflow before the range check.
    // Signs are refused, leading zeros accepted.
    if (token.empty() || token.size() > 5)
        return false;
    side = 0;
    for (char c : token) {
        if (c < '0' || c > '9')
            return false;
        side = side * 10 + uint32_t(c - '0');
    }
    return side >= 1 && side <= kMaxImageSide;
}

bool Header(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height, bool& grey, bool& bigEndian,
            size_t& dataStart, std::string& error)
{
    if (!IsPfm(data, size)) {
        error = "PFM: not a portable float map";
        return false;
    }
    grey = data[1] == 'f';
    size_t at = 2;
    std::string w, h, scale;
    if (!Token(data, size, at, w) || !Token(data, size, at, h) || !Token(data, size, at, scale)) {
        error = "PFM: the header is cut short or malformed";
        return false;
    }
    if (!ParseSide(w, width) || !ParseSide(h, height)) {
        error = "PFM: a side is not a number from 1 to 16384";
        return false;
    }
    char* end = nullptr;
    const double s = std::strtod(scale.c_str(), &end);
    // The whole token must be a number: "1.0x" stops the parse early and is refused.
    if (end != scale.c_str() + scale.size() || !std::isfinite(s) || s == 0.0) {
        error = "PFM: the scale is not a number other than 0";
        return false;
    }
    // Only the sign is used, for the byte order; the size of the scale isn't applied to the
    // texels.
    bigEndian = s > 0;
    // Exactly one white-space byte ends the header.
    if (at >= size) {
        error = "PFM: the file ends after its header";
        return false;
    }
    // Skipping further white space would eat texel bytes that happen to equal a space or line
    // break.
    dataStart = at + 1;
    return true;
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);   // little-endian machine: written as the negative scale says
    out.insert(out.end(), bytes, bytes + 4);
}

void PutText(std::vector<uint8_t>& out, const char* text)
{
    out.insert(out.end(), text, text + std::strlen(text));
}

} // namespace

bool IsPfm(const uint8_t* data, size_t size)
{
    return size >= 3 && data[0] == 'P' && (data[1] == 'F' || data[1] == 'f') && IsSpace(data[2]);
}

bool ReadPfmHeader(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height, bool& grey,
                   std::string& error)
{
    bool bigEndian;
    size_t start;
    return Header(data, size, width, height, grey, bigEndian, start, error);
}

bool ReadPfm(const uint8_t* data, size_t size, Plane& plane, bool& grey, std::string& error)
{
    uint32_t width, height;
    bool bigEndian;
    size_t start;
    if (!Header(data, size, width, height, grey, bigEndian, start, error))
        return false;
    const size_t channels = grey ? 1 : 3;
    const size_t bytes = size_t(width) * height * channels * 4;
    // The header guarantees start <= size, so the subtraction can't wrap. A colour map of 4 by 2
    // needs 4 * 2 * 3 * 4 = 96 bytes; bytes beyond that are ignored.
    if (bytes > size - start) {
        error = "PFM: the file ends before its texel data";
        return false;
    }
    plane = Plane(width, height);
    const uint8_t* in = data + start;
    for (uint32_t row = 0; row < height; ++row) {
        float* t = plane.At(0, height - 1 - row);   // the first row stored is the bottom one
        for (uint32_t x = 0; x < width; ++x, t += 4) {
            for (size_t c = 0; c < channels; ++c, in += 4) {
                // Built from single bytes, so neither the alignment of the data nor the machine's
                // byte order matters.
                uint32_t word = bigEndian ? uint32_t(in[0]) << 24 | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | in[3]
                                          : uint32_t(in[3]) << 24 | uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
                // Copies the bit pattern, so values outside 0 to 1 survive unclamped.
                std::memcpy(&t[c], &word, 4);
            }
            if (grey)
                t[1] = t[2] = t[0];
            t[3] = 1.0f;
        }
    }
    return true;
}

// Always writes the three-channel form, even for a plane read from a grey file; alpha is dropped.
void WritePfm(const Plane& plane, std::vector<uint8_t>& file)
{
    char header[64];
    std::snprintf(header, sizeof header, "PF\n%u %u\n-1.0\n", plane.width, plane.height);
    file.clear();
    PutText(file, header);
    file.reserve(file.size() + size_t(plane.width) * plane.height * 12);
    // Tests before decrementing, so the unsigned row ends after 0, and a height of 0 writes no
    // rows.
    for (uint32_t row = plane.height; row-- > 0;) {
        const float* t = plane.At(0, row);
        for (uint32_t x = 0; x < plane.width; ++x, t += 4)
            for (int c = 0; c < 3; ++c)
                PutFloat(file, t[c]);
    }
}

void WritePpm(const Plane& plane, std::vector<uint8_t>& file)
{
    char header[64];
    std::snprintf(header, sizeof header, "P6\n%u %u\n255\n", plane.width, plane.height);
    file.clear();
    PutText(file, header);
    for (uint32_t y = 0; y < plane.height; ++y) {
        const float* t = plane.At(0, y);
        for (uint32_t x = 0; x < plane.width; ++x, t += 4)
            for (int c = 0; c < 3; ++c) {
                // Written so that NaN fails the first test and becomes 0, since converting it to a
                // byte would be undefined.
                const float v = t[c] >= 0.0f ? (t[c] <= 1.0f ? t[c] : 1.0f) : 0.0f;
                // Adding 0.5 rounds to the nearest step: 0.5 gives 128, and 1 gives 255.
                file.push_back(uint8_t(v * 255.0f + 0.5f));
            }
    }
}

} // namespace pf::image
