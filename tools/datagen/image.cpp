/*
 * Turns colours into rows of 8-bit channels without padding, then has stb_image_write encode them
 * as a PNG held in memory.
 */
#include "tools/datagen/image.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace datagen {

// The caller keeps x and y inside the picture. With three channels alpha is ignored; 0.35 is
// stored as 89 (89.25 rounded).
void Image::Set(int x, int y, Rgb c, float alpha)
{
    uint8_t* p = &pixels_[size_t((y * width_ + x) * channels_)];
    const float values[4] = {c.r, c.g, c.b, alpha};
    for (int i = 0; i < channels_; ++i)
        p[i] = uint8_t(std::lround(std::clamp(values[i], 0.0f, 1.0f) * 255.0f));
}

GeneratedFile Image::Png(const char16_t* name) const
{
    GeneratedFile file{name, {}};
    // The encoder hands its output to this callback, which appends it to the vector passed as
    // context.
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    stbi_write_png_compression_level = 9;
    if (!stbi_write_png_to_func(append, &file.bytes, width_, height_, channels_, pixels_.data(), width_ * channels_))
        throw std::runtime_error("cannot encode a generated texture");
    return file;
}

} // namespace datagen
