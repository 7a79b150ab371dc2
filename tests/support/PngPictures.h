#pragma once
#include <stb_image.h>
#include <stb_image_write.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace test {

// A picture file's pixels as 0xRRGGBB, row by row, with its size; empty when the file
// cannot be read.
inline std::vector<uint32_t> ReadPng(const std::string& path, int& width, int& height)
{
    int channels = 0;
    width = height = 0;
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 3);
    std::vector<uint32_t> pixels;
    if (data)
        for (int i = 0; i < width * height; ++i)
            pixels.push_back(uint32_t(data[3 * i]) << 16 | uint32_t(data[3 * i + 1]) << 8 | data[3 * i + 2]);
    stbi_image_free(data);
    return pixels;
}

// The pixels of a picture that has exactly this size; empty for any other.
inline std::vector<uint32_t> ReadPngOfSize(const std::string& path, int width, int height)
{
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = ReadPng(path, w, h);
    if (w != width || h != height)
        pixels.clear();
    return pixels;
}

// Writes 0xRRGGBB pixels, compressed the most, as committed pictures are kept.
inline bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height)
{
    std::vector<unsigned char> rgb;
    rgb.reserve(pixels.size() * 3);
    for (uint32_t p : pixels)
        rgb.insert(rgb.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                               static_cast<unsigned char>(p)});
    stbi_write_png_compression_level = 9;
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

// A frame against the committed picture at path: pixels with a channel more than
// tolerance off count, and more than allowedPixels of them fail. A run with
// VK_WRITE_REFERENCE_FRAMES=1 writes the picture anew instead (after a change of Mesa,
// FreeType or the data).
inline ::testing::AssertionResult MatchesReferencePicture(const std::string& path, const std::vector<uint32_t>& frame,
                                                          int width, int height, int tolerance = 8,
                                                          int allowedPixels = 0)
{
    if (const char* write = std::getenv("VK_WRITE_REFERENCE_FRAMES"); write && write[0] == '1') {
        if (!WritePng(path, frame, width, height))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "written anew";
    }
    const std::vector<uint32_t> expected = ReadPngOfSize(path, width, height);
    if (expected.empty() || expected.size() != frame.size())
        return ::testing::AssertionFailure() << path << " is missing or of another size than " << width << "x" << height;
    int differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < frame.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((frame[i] >> shift) & 0xFF) - int((expected[i] >> shift) & 0xFF)) > tolerance) {
                if (differing++ == 0)
                    first = i;
                break;
            }
    if (differing > allowedPixels)
        return ::testing::AssertionFailure() << differing << " pixels differ from " << path << ", the first at "
                                             << first % size_t(width) << ", " << first / size_t(width);
    return ::testing::AssertionSuccess();
}

} // namespace test
