#pragma once
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdint>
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

} // namespace test
