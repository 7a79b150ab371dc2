#pragma once
#include "platform/fx/pfDds.h"
#include "platform/fx/pfImage.h"
#include "platform/fx/pfImagePlane.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Image files as a whole: which format a file is, what it holds, its texels as planes,
// and planes written as files. BMP, DIB, JPG, PNG, TGA, PPM and HDR go through stb; DDS
// and PFM through our own code.
namespace pf::image {

// The most texels a file may decode to: a compressed file can claim far more than its
// bytes hold, and the largest texture the engine asks for is well below this.
constexpr uint64_t kMaxTexels = uint64_t(1) << 24;

bool ReadInfo(const uint8_t* data, size_t size, ImageInfo& info, std::string& error);

// A file read for texture creation. A DDS file keeps its levels as stored (dds); any
// other file gives one plane.
struct SourceImage {
    ImageInfo info;
    DdsFile dds;
    Plane plane;

    bool IsDds() const { return info.ImageFileFormat == D3DXIFF_DDS; }
    uint32_t FaceCount() const { return IsDds() ? uint32_t(dds.faces.size()) : 1; }
    // The texels of one level of one face (the first slice of a volume), and every slice
    // of a level.
    Plane Level(uint32_t face, uint32_t level) const;
    std::vector<Plane> Slices(uint32_t level) const;
};
bool ReadImage(const uint8_t* data, size_t size, SourceImage& image, std::string& error);

// A plane written in a file format other than DDS; alpha says whether the file keeps it.
bool WriteImage(const Plane& plane, D3DXIMAGE_FILEFORMAT format, bool alpha, std::vector<uint8_t>& file,
                std::string& error);

} // namespace pf::image
