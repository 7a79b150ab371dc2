/*
 * Saves the canvas's pixels as a PNG file.
 */
#include "tools/uiimages/canvas.h"

#include <stb_image_write.h>

#include <filesystem>

namespace uiimages {

bool Canvas::WritePng(const std::string& file) const
{
    std::error_code error;
    // This overload reports failure without throwing; a missing folder then fails the write.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    stbi_write_png_compression_level = 9;
    return stbi_write_png(file.c_str(), width_, height_, 4, pixels_.data(), width_ * 4) != 0;
}

} // namespace uiimages
