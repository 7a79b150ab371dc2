#pragma once
// A picture drawn in code, pixel by pixel, and encoded as a PNG file.
#include "tools/datagen/generated_file.h"

#include <cstdint>
#include <vector>

namespace datagen {

struct Rgb {
    float r, g, b;
};

class Image {
public:
    // channels: 3 for RGB, 4 with alpha.
    Image(int width, int height, int channels)
        : width_(width), height_(height), channels_(channels), pixels_(size_t(width * height * channels))
    {
    }
    // Each value clamped into 0..1.
    void Set(int x, int y, Rgb c, float alpha = 1.0f);
    // The PNG file of the name; the same pixels give the same bytes.
    GeneratedFile Png(const char16_t* name) const;
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_, height_, channels_;
    std::vector<uint8_t> pixels_;
};

} // namespace datagen
