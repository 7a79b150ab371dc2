#pragma once
#include "platform/fx/pfImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// DDS files: the header, DXT1-5, the uncompressed formats described by masks or by a
// format number, cube maps, volumes and mip chains. The reader keeps pointers into the
// caller's bytes and checks every size against them.
namespace pf::image {

struct DdsLevel {
    uint32_t width = 0, height = 0, depth = 1;
    const uint8_t* bits = nullptr;   // depth slices one after the other
    size_t sliceBytes = 0;           // one slice, rows packed without padding
};

struct DdsFile {
    ImageInfo info;
    std::vector<std::vector<DdsLevel>> faces;   // [face][level]; one face unless a cube
};

bool IsDds(const uint8_t* data, size_t size);
bool ReadDds(const uint8_t* data, size_t size, DdsFile& file, std::string& error);

// A file of one level of one face, from texels of the format in rows `pitch` bytes apart.
// False for a format the writer cannot describe.
bool WriteDds(D3DFORMAT format, uint32_t width, uint32_t height, const uint8_t* bits, size_t pitch,
              std::vector<uint8_t>& file);

} // namespace pf::image
